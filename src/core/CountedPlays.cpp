#include "core/CountedPlays.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// The lines of the plays this run counted, each with the number of times it counted one so written.
QMutex ownMutex;
QHash<QByteArray, qsizetype> ownLines;

QHash<QByteArray, qsizetype> countedInThisRun()
{
    const QMutexLocker lock(&ownMutex);
    return ownLines;
}

} // namespace

namespace CountedPlays {

void countedHere(const PlayHistory::Entry &play)
{
    const QMutexLocker lock(&ownMutex);
    ++ownLines[PlayHistory::lineOf(play)];
}

bool countedByAnEarlierRun(const QString &file, const std::function<bool(const QString &)> &onServer,
                           const QDateTime &start, const QList<PendingPlayCounts::Play> &pending)
{
    QHash<QByteArray, qsizetype> own = countedInThisRun();
    const bool isPending =
        std::any_of(pending.cbegin(), pending.cend(), [&](const PendingPlayCounts::Play &play) {
            return play.file == file && (play.server.isEmpty() || onServer(play.server)) &&
                   play.entry.timestamp >= start && !own.contains(PlayHistory::lineOf(play.entry));
        });
    if (isPending)
        return true;
    const QString historyFile = PlayHistory::fieldOf(file);
    const QList<PlayHistory::Entry> lines = PlayHistory::loadSince(start);
    // A line is this run's while it has written more of the same than those already passed.
    return std::any_of(lines.cbegin(), lines.cend(), [&](const PlayHistory::Entry &line) {
        if (line.file != historyFile)
            return false;
        const auto mine = own.find(PlayHistory::lineOf(line));
        if (mine == own.end() || *mine == 0)
            return true;
        --*mine;
        return false;
    });
}

} // namespace CountedPlays
