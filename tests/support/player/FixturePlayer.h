#pragma once

#include "core/Album.h"

#include <QString>

#include <memory>

class PlayerViewModel;

namespace test {

// A player state for window tests over the MPD the shared settings point at, with its library read: a
// stand-in genre look-up, a short wait for MPD's rescans and a 100 ms tick. It does not poll. Fails the
// calling test (and returns the player as it is) when the library cannot be read.
std::unique_ptr<PlayerViewModel> loadedPlayer();

// The album of the player state's library with that id; an empty album when it holds none.
Album albumWithId(const PlayerViewModel &player, const QString &id);

} // namespace test
