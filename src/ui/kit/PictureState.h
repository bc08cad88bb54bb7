#pragma once

// What a picture loader knows of one picture right now.
enum class PictureState {
    Unknown, // not known yet: the placeholder shows until the loader announces the look-up's end
    Missing, // known to have no picture: the placeholder
    Loaded,
};
