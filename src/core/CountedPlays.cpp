#include "core/CountedPlays.h"

#include "core/PlayHistory.h"

#include <algorithm>

namespace {

// The second this run of the program began in: when the program was loaded.
const qint64 kRunStart = QDateTime::currentSecsSinceEpoch();

// Whether a play's time, in whole seconds as the history and the pending plays hold it, is an earlier run's.
// A play counted in the second this run began is taken for its own.
bool beforeThisRun(const QDateTime &time)
{
    return time.toSecsSinceEpoch() < kRunStart;
}

} // namespace

namespace CountedPlays {

bool countedByAnEarlierRun(const QString &file, const std::function<bool(const QString &)> &onServer,
                           const QDateTime &start, const QList<PendingPlayCounts::Play> &pending)
{
    const bool isPending =
        std::any_of(pending.cbegin(), pending.cend(), [&](const PendingPlayCounts::Play &play) {
            return play.file == file && (play.server.isEmpty() || onServer(play.server)) &&
                   play.entry.timestamp >= start && beforeThisRun(play.entry.timestamp);
        });
    if (isPending)
        return true;
    const QString historyFile = PlayHistory::fieldOf(file);
    const QList<PlayHistory::Entry> lines = PlayHistory::loadSince(start);
    return std::any_of(lines.cbegin(), lines.cend(), [&](const PlayHistory::Entry &line) {
        return line.file == historyFile && beforeThisRun(line.timestamp);
    });
}

} // namespace CountedPlays
