#pragma once

#include "core/PendingPlayCounts.h"
#include "core/PlayHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// What the counted plays tell of a play that the program finds under way when it starts: whether an earlier
// run of the program counted that play already.
namespace CountedPlays {

// Whether an earlier run counted the play of `file` on the server that `onServer` accepts (it is handed a
// pending play's server text) that started at `start` (the time now less the play's elapsed time): a
// pending play of the file on that server (or kept without a server), or a line of the play history for the
// file, written at or after `start`, that this run did not count. The history does not name servers, so any
// line of the file is taken for this server's. A run knows the plays it counted itself (countedHere),
// whatever the second they fall in, so a play on another server of this run is never taken for this one,
// and a play an earlier run counted within the second this run began is still that run's. Reads the end
// of the history file.
bool countedByAnEarlierRun(const QString &file, const std::function<bool(const QString &)> &onServer,
                           const QDateTime &start, const QList<PendingPlayCounts::Play> &pending);

// Notes a play this run counts, as its history line holds it (PlayHistory::entryNow), before its line is
// written. Safe from any thread.
void countedHere(const PlayHistory::Entry &play);

} // namespace CountedPlays
