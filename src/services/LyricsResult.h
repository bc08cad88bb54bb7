#pragma once

#include <QString>

#include <optional>

// What the lyrics service holds for one track. Any field may be empty; the displays decide what to
// show.
struct LyricsResult {
    std::optional<QString> plainLyrics;
    std::optional<QString> syncedLyrics; // LRC text: lines led by "[mm:ss.xx]" time tags
    bool instrumental = false;

    bool operator==(const LyricsResult &) const = default;
};
