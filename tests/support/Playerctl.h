#pragma once

#include <QByteArray>
#include <QStringList>

namespace test {

// What one playerctl run gave: its exit code (-1 when it did not start, end in time or ended by a signal),
// its standard output trimmed, and its standard error.
struct PlayerctlRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs playerctl on Quenlark's player ("--player=quenlark" and the arguments). The event loop keeps turning
// meanwhile, so that a player in this process can answer it.
PlayerctlRun playerctl(const QStringList &arguments);

} // namespace test
