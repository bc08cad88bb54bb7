// Reading the play history when it holds one damaged line of 191 MiB among 10,000 plays (a file that some
// other program wrote into, or a disk's garbage): prints the plays read, the time and the process's
// resident memory at its peak, above what it held before the read (goal: a few MB, what the plays take,
// whatever the size of the damaged line). HOME points at a temporary folder for the run.
//
//   history_read [megabytes of the damaged line]

#include "PrivateHome.h"
#include "ProcessMemory.h"

#include "core/AppPaths.h"
#include "core/PlayHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kPlays = 10000;

QByteArray play(int index)
{
    return QByteArray::number(1700000000 + index) + "\tArtist " + QByteArray::number(index % 50) + "/Album/" +
           QByteArray::number(index % 12) + " Song.flac\tArtist\tAlbum\tSong " + QByteArray::number(index) +
           "\t245\n";
}

// Writes the history a block at a time, so that making it does not raise the peak measured afterwards.
bool writeHistory(qint64 damagedBytes)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int index = 0; index < kPlays / 2; ++index)
        file.write(play(index));
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = damagedBytes; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    file.write("\n");
    for (int index = kPlays / 2; index < kPlays; ++index)
        file.write(play(index));
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 191;
    if (!writeHistory(megabytes << 20)) {
        std::fprintf(stderr, "could not write the history\n");
        return 1;
    }
    // The peak so far is the writing's; from here on only the read's counts.
    const qint64 beforeKiB = bench::restartPeak();

    QElapsedTimer timer;
    timer.start();
    const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
    const qint64 ms = timer.elapsed();
    std::printf("plays=%lld damaged_line_mb=%lld read_ms=%lld peak_above_start_mb=%.1f\n",
                qint64(entries.size()), megabytes, ms, double(bench::statusKiB("VmHWM:") - beforeKiB) / 1024);
    return entries.size() == kPlays ? 0 : 1;
}
