#pragma once

namespace test {

// How long a test waits for a step of a real process, in milliseconds: an MPD starting, answering or playing,
// ffmpeg making a file, the program starting or ending, a window manager showing a window, playerctl
// answering. Such a step takes a second or two on a quiet machine, and has taken over twenty on two cores
// with every core busy. A test ends its wait as soon as the step is done, so the bound costs time only when
// the step never comes. Where the program bounds the step itself (MPD started through the set-up: 30 s for
// mpd to detach, then 10 s for it to answer), this is longer, so that the test sees the program's own
// outcome.
inline constexpr int kProcessWait = 60000;

} // namespace test
