#pragma once

#include <chrono>

class PlayerViewModel;

namespace test {

// Waits until the player has finished `count` refreshes from now (a refresh that runs at the call counts
// when it ends), so that a tick has surely read MPD after the call; false when that takes longer than
// the bound.
bool passTicks(PlayerViewModel &model, int count = 2, int boundMs = 30000);

// Starts the player's polling, a refresh every `tick`, and waits until it has connected to MPD.
void startConnected(PlayerViewModel &model, std::chrono::milliseconds tick);

} // namespace test
