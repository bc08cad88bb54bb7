#pragma once

#include <optional>

// The sample rate of the PipeWire graph. PipeWire runs every device it drives at one graph rate;
// forcing that rate (the "clock.force-rate" setting of its "settings" metadata) makes the hardware
// run at the music's rate instead of resampling it. Changed through the pw-metadata tool
// (ProcessRunner), each run bounded to a few seconds.
//
// The setting outlives the program and is shared with every other program of the session, so the
// process remembers the rate it forced and hands it back: at release(), and by itself when the
// application quits (QCoreApplication::aboutToQuit). A rate forced by someone else is left as it is.
//
// Safe to call from any thread; the calls block while pw-metadata runs, one at a time.
namespace PipeWireClock {

// True when a PipeWire server's socket is present and pw-metadata is installed.
bool isRunning();

// Forces the graph to run at rate Hz. The rate forced until then (another program's, or none) is
// noted so that release() can put it back. status receives pw-metadata's exit code, or -1 when it
// could not be run or did not finish in time.
bool forceRate(int rate, int *status = nullptr);

// Hands back the rate this process forced, if it is still the one in effect: the rate forced before
// it is put back (none, for most sessions, so PipeWire chooses again). Touches nothing when this
// process forced no rate or someone has forced another since. False only when PipeWire could not be
// asked or did not take the change.
bool release();

// The forced rate now in effect (0 when none is forced); none when PipeWire cannot be asked.
std::optional<int> forcedRate();

} // namespace PipeWireClock
