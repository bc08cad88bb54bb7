// The play history file, read whole as at start-up, and read from its end back to a time as the play counts
// are checked against it. The lines read back to a time are checked against those the whole file reads as:
// they are the last of its lines from that time on, in file order, at least all of those after its last line
// before that time, and all of them when the file stands in time order.
//
// Each input is read as the file, and again as a larger file that holds the input twice, with a line too long
// to read between the two: so long that the end is read back piece by piece, and the second piece begins
// inside the first copy of the input, at a place the input chooses.

#include "FuzzTarget.h"

#include "core/AppPaths.h"
#include "core/PlayHistory.h"

#include <QHash>

#include <algorithm>

QUENLARK_FUZZ_SET_UP

namespace {

// The size of the pieces the end of the file is read back in.
constexpr qsizetype kPiece = 64 * 1024;

void check(bool condition)
{
    if (!condition)
        abort();
}

bool inTimeOrder(const QList<PlayHistory::Entry> &entries)
{
    return std::is_sorted(
        entries.cbegin(), entries.cend(),
        [](const PlayHistory::Entry &a, const PlayHistory::Entry &b) { return a.timestamp < b.timestamp; });
}

// Reads the file whole and from its end back to the time of one of its lines, chosen by `choice`.
void readFile(const QByteArray &contents, size_t choice)
{
    fuzz::writeFile(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"), contents);
    const QList<PlayHistory::Entry> all = PlayHistory::loadAll();
    const QDateTime from = all.isEmpty() ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC)
                                         : all.at(qsizetype(choice % all.size())).timestamp;
    QList<PlayHistory::Entry> later; // the lines from `from` on
    qsizetype afterLastEarlier = 0;  // how many of them follow the last line before `from`
    for (const PlayHistory::Entry &entry : all) {
        if (entry.timestamp < from) {
            afterLastEarlier = 0;
        } else {
            later.append(entry);
            ++afterLastEarlier;
        }
    }
    const QList<PlayHistory::Entry> since = PlayHistory::loadSince(from);
    check(since.size() >= afterLastEarlier && since.size() <= later.size());
    check(std::equal(since.cbegin(), since.cend(), later.cend() - since.size()));
    check(!inTimeOrder(all) || since == later);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const size_t choice = qHash(input, 0);
    readFile(input, choice);
    if (input.isEmpty())
        return 0;
    const qsizetype secondPieceAt = qsizetype(choice % size); // where it begins in the first copy
    const qsizetype filler = 2 * kPiece + secondPieceAt - 2 * input.size() - 2;
    readFile(input + '\n' + QByteArray(std::max<qsizetype>(0, filler), 'x') + '\n' + input, choice);
    return 0;
}
