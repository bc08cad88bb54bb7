#pragma once

#include <optional>

// The sample rate of the PipeWire graph. PipeWire runs every device it drives at one graph rate;
// forcing that rate (the "clock.force-rate" setting of its "settings" metadata) makes the hardware
// run at the music's rate instead of resampling it. Changed through the pw-metadata tool (ProcessRunner), each run
// bounded to a few seconds. Safe to call from any thread; the calls block while pw-metadata runs.
namespace PipeWireClock {

// True when a PipeWire server's socket is present and pw-metadata is installed.
bool isRunning();

// Forces the graph to run at rate Hz. status receives pw-metadata's exit code, or -1 when it could not
// be run or did not finish in time.
bool forceRate(int rate, int *status = nullptr);

// Lets PipeWire choose the graph rate again.
bool release();

// The forced rate now in effect (0 when none is forced); none when PipeWire cannot be asked.
std::optional<int> forcedRate();

} // namespace PipeWireClock
