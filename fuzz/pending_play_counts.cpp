// The file of plays whose counts MPD may not hold yet, read as at start-up. Every play read is one a writer
// could have made: a time from 1970 to the year 9999, a length of 0 to a day, a target of 1 or more or none,
// a file that is not empty and is the history's file but for tabs and line breaks, a server that is empty
// or ends in a port, and a history line the history takes; and no more plays than the input has lines. The
// plays read are stored and read again, and then read the same at every store.

#include "FuzzTarget.h"

#include "core/AppPaths.h"
#include "core/PendingPlayCounts.h"

QUENLARK_FUZZ_SET_UP

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

bool endsInPort(const QString &server)
{
    const qsizetype colon = server.lastIndexOf(u':');
    bool ok = false;
    const uint port = colon > 0 ? QStringView(server).sliced(colon + 1).toUInt(&ok) : 0;
    return ok && port >= 1 && port <= 65535 && server.at(colon + 1).isDigit();
}

void checkRead(const PendingPlayCounts::Play &play)
{
    const qint64 time = play.entry.timestamp.toSecsSinceEpoch();
    check(play.entry.timestamp.isValid() && time >= 0 && time <= 253402300799);
    check(play.entry.duration >= 0 && play.entry.duration <= PlayHistory::kLongestPlay);
    check(!play.target || *play.target >= 1);
    check(!play.file.isEmpty() && PlayHistory::fieldOf(play.file) == play.entry.file);
    check(play.server.isEmpty() || endsInPort(play.server));
    check(PlayHistory::lineOf(play.entry).size() <= PlayHistory::kLongestLine);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::writeFile(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv"), input);
    const QList<PendingPlayCounts::Play> read = PendingPlayCounts::load();
    check(read.size() <= input.count('\n') + 1);
    for (const PendingPlayCounts::Play &play : read)
        checkRead(play);
    PendingPlayCounts::save(read);
    const QList<PendingPlayCounts::Play> stored = PendingPlayCounts::load();
    check(stored.size() == read.size());
    PendingPlayCounts::save(stored);
    check(PendingPlayCounts::load() == stored);
    return 0;
}
