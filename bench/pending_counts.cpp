// Counting plays with a large file of pending plays: 15 MB of plays left for another server (about 90,000
// lines), which the program keeps and rewrites whole at each change. Prints the longest stall of the GUI
// thread (a 1 ms timer's longest gap, and the GUI thread's processor time in it) from the making of the
// player state until its first count has reached MPD (the file read at start), then during each of five
// further counts (the file written twice per count); goal: under 16 ms each, whatever the size of the file.
// A scripted MPD answers; HOME points at a temporary folder for the run.
//
//   pending_counts [megabytes]

#include "PrivateHome.h"
#include "StallMeter.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr int kCounts = 5;
constexpr qint64 kWaitMs = 120000;

bool writePending(qint64 bytes)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 time = QDateTime::currentSecsSinceEpoch() - 86400;
    for (qint64 index = 0, written = 0; written < bytes; ++index) {
        const QByteArray name = "Artist " + QByteArray::number(index % 500) + "/Album " +
                                QByteArray::number(index % 40) + "/" + QByteArray::number(index) +
                                " Song.flac";
        const QByteArray line = QByteArray::number(time + index % 86400) + '\t' + name +
                                "\tArtist\tAlbum\tSong\t245\t" + name.toPercentEncoding() +
                                "\telsewhere.example%3A6600\t\n";
        written += file.write(line);
    }
    return file.error() == QFile::NoError;
}

// Waits, turning the event loop, until the condition holds; false after the bound.
template <typename Condition> bool waitFor(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    // Looked at every 20 ms, so that the looking holds the GUI thread as little as it can.
    while (!condition()) {
        if (waited.elapsed() > kWaitMs)
            return false;
        QElapsedTimer turn;
        turn.start();
        while (turn.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

QByteArray song(int index)
{
    return "file: s" + QByteArray::number(index) +
           ".flac\nTitle: S\nTime: 10\nduration: 10.000\nPos: 0\nId: " + QByteArray::number(index + 1) +
           "\nOK\n";
}

} // namespace

int main(int argc, char *argv[])
{
    bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 15;
    if (!writePending(megabytes * 1000 * 1000)) {
        std::fprintf(stderr, "could not write the pending plays\n");
        return 1;
    }
    test::FakeMpd fake;
    AppSettings::shared()->setMpdHost(fake.host());
    AppSettings::shared()->setMpdPort(fake.port());
    const auto play = [&](int index) {
        fake.setReply(QStringLiteral("status"),
                      "state: play\nplaylist: 4\nsongid: " + QByteArray::number(index + 1) +
                          "\nelapsed: 6.000\nduration: 10.000\nOK\n");
        fake.setReply(QStringLiteral("currentsong"), song(index));
        fake.setReply(QStringLiteral("playlistinfo"), song(index));
    };
    // A count has reached MPD once its song's time is set, the last step of a count.
    const auto counted = [&](int index) {
        const QString stamp = QStringLiteral("sticker set song \"s%1.flac\" \"last_played\"").arg(index);
        const QStringList lines = fake.allLines();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString &line) { return line.startsWith(stamp); });
    };

    StallMeter meter;
    meter.start();
    meter.beginPhase(QStringLiteral("start and first count"));
    play(0);
    PlayerViewModel model;
    model.setTickInterval(100ms);
    model.start();
    bool ok = waitFor([&] { return counted(0); });
    for (int index = 1; ok && index <= kCounts; ++index) {
        meter.beginPhase(QStringLiteral("count %1").arg(index));
        play(index);
        ok = waitFor([&] { return counted(index); });
    }
    meter.stop();
    std::printf("pending_mb=%lld\n", megabytes);
    for (const StallMeter::Phase &phase : meter.phases())
        std::printf("%-22s longest_gap_ms=%.1f gui_cpu_in_it_ms=%.1f\n", qPrintable(phase.name),
                    phase.longestMs, phase.cpuInLongestMs);
    if (!ok) {
        std::fprintf(stderr, "a count did not reach MPD in time\n");
        return 1;
    }
    return 0;
}
