// Wall time of an album's DR scan: the player state's scan of an album of 8 FLAC files (measured side by
// side on the album-scan pool) against the same files measured one at a time, in the same run, on files
// this program makes with ffmpeg: stereo, 44.1 kHz, 16 bits, pink noise under two tones with a slow
// swell, about 1 Mbit/s as FLAC, so that decoding costs what a real album's does. Every measurement
// starts from an empty DR cache. Rounds alternate the two ways; the figures are their medians.
// Usage: dr_album [SECONDS_PER_FILE (default 300)] [ROUNDS (default 3)]
// Prints per round: serial_ms, pool_ms, the processor time of each (the decoders', and this program's
// reading and measuring), and whether the results match; then the goal line:
//   files=8 serial_ms=<median> pool_ms=<median> ratio=<pool / serial> identical=<yes|no>  (goal: ratio <=
//   0.50)
#include "PrivateHome.h"
#include "audio/DR14Analyzer.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "core/WorkPool.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kFiles = 8;
constexpr double kGoalRatio = 0.5;

// One file: pink noise of its own seed on each channel, two tones, and a swell of a few seconds.
bool makeTrack(const QString &ffmpeg, const QString &path, int index, int seconds)
{
    const QString duration = QString::number(seconds);
    const auto noise = [&](int seed) {
        return QStringLiteral("anoisesrc=color=pink:amplitude=0.25:seed=%1:duration=%2")
            .arg(seed)
            .arg(duration);
    };
    const auto tone = [&](double hz) {
        return QStringLiteral("sine=frequency=%1:duration=%2").arg(hz).arg(duration);
    };
    const QString mix =
        QStringLiteral("[2][3]amix=inputs=2[t];[t]asplit[t1][t2];[0][t1]amix=inputs=2:normalize=0[l];"
                       "[1][t2]amix=inputs=2:normalize=0[r];[l][r]join=inputs=2:channel_layout=stereo,"
                       "volume='0.6+0.35*sin(2*PI*t/%1)*sin(2*PI*t/1.7)':eval=frame,aresample=44100")
            .arg(7 + index);
    const QStringList arguments{"-v",
                                "error",
                                "-y",
                                "-f",
                                "lavfi",
                                "-i",
                                noise(2 * index + 1),
                                "-f",
                                "lavfi",
                                "-i",
                                noise(2 * index + 2),
                                "-f",
                                "lavfi",
                                "-i",
                                tone(110.0 * (index + 2)),
                                "-f",
                                "lavfi",
                                "-i",
                                tone(165.0 * (index + 2)),
                                "-filter_complex",
                                mix,
                                "-sample_fmt",
                                "s16",
                                "-c:a",
                                "flac",
                                path};
    return ProcessRunner::run(
               ffmpeg, arguments, [](QByteArrayView) { return true; }, 10min)
        .succeeded();
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                          : QStringLiteral("?");
}

void clearCache()
{
    QDir(AppPaths::subDir(QStringLiteral("dr14"))).removeRecursively();
}

// What a way of measuring left: each file's cache entry (DR, peak and RMS) and the album's DR.
struct Outcome {
    QList<QByteArray> entries;
    std::optional<int> albumDR;
    bool operator==(const Outcome &) const = default;
};

Outcome cached(const QStringList &paths, std::optional<int> albumDR)
{
    Outcome outcome{{}, albumDR};
    for (const QString &path : paths) {
        QFile file(DR14Analyzer::cacheFilePath(QFileInfo(path).canonicalFilePath()));
        outcome.entries << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return outcome;
}

struct Timed {
    double ms = 0;
    double childCpu = 0; // the decoders'
    double selfCpu = 0;  // this program's: reading the decoders' output and measuring it
    Outcome outcome;
};

template <typename Work> Timed timed(const QStringList &paths, Work work)
{
    clearCache();
    const double childStart = cpuSeconds(RUSAGE_CHILDREN);
    const double selfStart = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    const std::optional<int> albumDR = work();
    Timed t;
    t.ms = double(clock.nsecsElapsed()) / 1e6;
    t.childCpu = cpuSeconds(RUSAGE_CHILDREN) - childStart;
    t.selfCpu = cpuSeconds(RUSAGE_SELF) - selfStart;
    t.outcome = cached(paths, albumDR);
    return t;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString describe(const Outcome &outcome)
{
    QStringList drs;
    for (const QByteArray &entry : outcome.entries) {
        const auto result = DR14Analyzer::parseCacheEntry(entry);
        drs << (result ? QString::number(result->dr) : QStringLiteral("-"));
    }
    return drs.join(QLatin1Char(',')) + QStringLiteral(" album=") +
           (outcome.albumDR ? QString::number(*outcome.albumDR) : QStringLiteral("-"));
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int seconds = argc > 1 ? std::max(4, atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const std::optional<QString> ffmpeg = ProgramFinder::ffmpegPath();
    if (!ffmpeg) {
        std::fprintf(stderr, "dr_album needs ffmpeg\n");
        return 2;
    }

    const QString library = home.filePath(QStringLiteral("music"));
    QDir().mkpath(library + QStringLiteral("/Album"));
    AppSettings::shared()->setMusicLibraryPath(library);
    Album album;
    album.id = album.folder = QStringLiteral("Album");
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        Track track;
        track.file = QStringLiteral("Album/%1.flac").arg(i + 1, 2, 10, QLatin1Char('0'));
        album.tracks << track;
        paths << library + QLatin1Char('/') + track.file;
    }
    std::printf("making %d files of %d s ...\n", kFiles, seconds);
    std::fflush(stdout);
    QList<QFuture<bool>> making;
    for (int i = 0; i < kFiles; ++i)
        making << QtConcurrent::run(workPool(), [&, i] { return makeTrack(*ffmpeg, paths[i], i, seconds); });
    for (QFuture<bool> &made : making) {
        if (!made.result()) {
            std::fprintf(stderr, "ffmpeg could not make the test files\n");
            return 2;
        }
    }

    const auto oneAtATime = [&] {
        QList<int> drs;
        for (const QString &path : paths) {
            if (const auto result = DR14Analyzer::analyzeBlocking(DR14Analyzer::Measurements(), path))
                drs << result->dr;
        }
        return DR14Analyzer::albumDR(drs);
    };
    const auto albumScan = [&] {
        // A player state that is not started: it holds the library the scan reads and writes.
        PlayerViewModel player;
        player.library()->setAlbums({album});
        QCoro::waitFor(player.analysis()->scanDR14ForAlbum(0));
        const Album scanned = player.library()->albums().at(0);
        return scanned.avgDR ? std::optional<int>(int(*scanned.avgDR)) : std::nullopt;
    };

    std::printf("pool threads=%d cores=%d\n", PlayerAnalysis::albumScanPool()->maxThreadCount(),
                QThread::idealThreadCount());
    std::vector<double> serialMs, poolMs;
    bool identical = true;
    for (int round = 1; round <= rounds; ++round) {
        const Timed serial = timed(paths, oneAtATime);
        const Timed pool = timed(paths, albumScan);
        const bool same = serial.outcome == pool.outcome && serial.outcome.albumDR.has_value();
        identical = identical && same;
        serialMs.push_back(serial.ms);
        poolMs.push_back(pool.ms);
        std::printf(
            "round %d: serial_ms=%.0f (cpu_s decoders=%.2f self=%.2f) pool_ms=%.0f (cpu_s decoders=%.2f "
            "self=%.2f) ratio=%.2f match=%s load=%s\n",
            round, serial.ms, serial.childCpu, serial.selfCpu, pool.ms, pool.childCpu, pool.selfCpu,
            pool.ms / serial.ms, same ? "yes" : "no", qPrintable(loadAverage()));
        std::printf("  serial: %s\n  pool:   %s\n", qPrintable(describe(serial.outcome)),
                    qPrintable(describe(pool.outcome)));
    }
    const double ratio = median(poolMs) / median(serialMs);
    std::printf(
        "files=%d serial_ms=%.0f pool_ms=%.0f ratio=%.2f identical=%s (goal: ratio <= %.2f) load=%s\n",
        kFiles, median(serialMs), median(poolMs), ratio, identical ? "yes" : "no", kGoalRatio,
        qPrintable(loadAverage()));
    return identical ? 0 : 1;
}
