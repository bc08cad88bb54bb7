#pragma once

#include <QString>

#include <functional>

// Diagnostic lines: one line per event on standard output, each starting with a bracketed component
// tag ("[SampleRate] 44.1 kHz → 96 kHz"). Safe to call from any thread.
namespace Diagnostics {

void write(const QString &line);

// Receives every line instead of standard output while set (tests read the lines back); an empty
// function restores standard output.
void setSink(std::function<void(const QString &)> sink);

} // namespace Diagnostics
