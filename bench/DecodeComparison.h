#pragma once

// Shared by the analysis benchmarks: each times one analysis of a file against a bare ffmpeg decode of
// the same file to raw 32-bit float samples written to /dev/null (mixed down to one channel, or at the
// file's own channel count, as the analysis decodes), both in the same run, and prints the ratio of the
// two medians.

#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

struct Timing {
    double ms = 0;       // median of the analysis
    double decodeMs = 0; // median of the bare decode
    double ratio() const { return ms / decodeMs; }
};

// The absolute path of the one FILE argument, with HOME pointed at a private folder for the life of
// the program so that no cache of the user's is read or written. None (after a usage line) otherwise.
inline std::optional<QString> fileArgument(int argc, char *argv[], const char *name)
{
    static std::unique_ptr<QTemporaryDir> home;
    if (argc != 2 || !ProgramFinder::ffmpegPath() || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        std::fprintf(stderr, "usage: %s FILE (an audio file; needs ffmpeg)\n", name);
        return std::nullopt;
    }
    home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(home->path()));
    return QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
}

inline double elapsedMs(const std::function<bool()> &work)
{
    QElapsedTimer clock;
    clock.start();
    return work() ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

enum class Channels { MixedDown, AsInTheFile };

// Runs the bare decode and `analysis` alternately, five times each after one warm-up decode.
// `analysis` must miss every cache (remove its cache file first).
inline Timing compareWithBareDecode(const QString &path, const std::function<void()> &analysis,
                                    Channels channels = Channels::MixedDown)
{
    using namespace std::chrono_literals;
    QStringList arguments{"-v", "quiet", "-i", path, "-map", "0:a:0"};
    if (channels == Channels::MixedDown)
        arguments << "-ac"
                  << "1";
    arguments << "-f"
              << "f32le"
              << "-acodec"
              << "pcm_f32le"
              << "-y"
              << "/dev/null";
    const auto decode = [&] {
        return ProcessRunner::run(
                   *ProgramFinder::ffmpegPath(), arguments, [](QByteArrayView) { return true; }, 10min)
            .succeeded();
    };
    decode(); // fills the page cache
    std::vector<double> analysisMs, decodeMs;
    for (int i = 0; i < 5; ++i) {
        decodeMs.push_back(elapsedMs(decode));
        analysisMs.push_back(elapsedMs([&] {
            analysis();
            return true;
        }));
    }
    return Timing{median(analysisMs), median(decodeMs)};
}

} // namespace bench
