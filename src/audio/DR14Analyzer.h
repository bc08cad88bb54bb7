#pragma once

#include "core/RunningJobs.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <span>

class QThreadPool;

// Measures the dynamic range (DR) of one audio file and keeps each result in a cache file.
//
// Measuring: ffmpeg decodes the file's first audio stream (on one thread while other files are being
// measured, with its own threads when the file is measured alone), at its own rate and channel
// count, to a WAV stream of interleaved 32-bit floats in a pipe; its header gives the rate and channel count,
// and the samples are measured as they arrive (DR14Meter: each channel on its own, the file's DR the mean of
// its channels'), so memory stays small whatever the file's length. ffprobe is not needed.
//
// One measurement of a file at a time across the program: whoever asks for a file that is being
// measured (the playing file, an album scan, a second scan of the same album) waits for that
// measurement's result instead of decoding the file again. The measurements running are kept in a table
// (Measurements) that the program makes once and hands to every asker.
//
// Cache: "~/.quenlark/dr14/<key>.dr14", where key is CacheKey::hash of the symlink-resolved absolute
// path. The file holds UTF-8 text of two lines and no final line end: "v2", then three fields joined by
// "," with no spaces: the DR as a decimal integer, then the peak and the RMS in dBFS, each in the
// shortest form that reads back to the same float, a whole value keeping one decimal
// ("v2\n12,-0.35,-14.8", "v2\n0,-3.0,-3.0"). Anything else, the bare three fields of the earlier mixed-down
// measure included, is a miss and is replaced by the next successful analysis; writes replace the file
// atomically. Entries are never expired.
//
// Nothing here reports an error: a missing file, a missing ffmpeg, a failed run, no audio,
// less than one 3-second block, digital silence or non-finite samples all give no result, and no
// result is ever cached.
namespace DR14Analyzer {

struct Result {
    int dr = 0;     // 0..99
    float peak = 0; // dBFS of the loudest channel's second-highest block peak
    float rms = 0;  // dBFS of the loudest channel's RMS over its loudest fifth of the blocks
    friend bool operator==(const Result &, const Result &) = default;
};

// The measurements running, by resolved path. The measurer writes the cache before it ends the
// measurement, so an asker that finds no running measurement finds the cache entry instead (or the file
// had no result, and is measured again).
using Measurements = RunningJobs<std::optional<Result>>;

// Runs analyzeBlocking on the pool (the work pool when none is given) and resumes the caller on its
// own thread with the result. When the file is already being measured, the caller awaits that
// measurement without holding a pool thread.
QCoro::Task<std::optional<Result>> analyze(Measurements measurements, QString filePath,
                                           QThreadPool *pool = nullptr);

// The analysis itself; filePath is absolute. Answers from the cache when it can, waits for the
// measurement of the same file when one is running, and otherwise measures and stores the result.
std::optional<Result> analyzeBlocking(const Measurements &measurements, const QString &filePath);

// The file's result as the cache holds it, without measuring; none when the cache has no valid entry
// for it (or the file is gone). Reads one small file: any thread.
std::optional<Result> cachedResult(const QString &filePath);

// The album's DR: the mean of the track values above 0, rounded to the nearest integer (halves up);
// none when there are none.
std::optional<int> albumDR(const QList<int> &trackDRs);

// The measurement of interleaved samples already in memory (see DR14Meter).
std::optional<Result> computeDR14(std::span<const float> samples, int sampleRate, int channels = 1);

// The cache file of an already resolved path, and its text.
QString cacheFilePath(const QString &resolvedPath);
QByteArray formatCacheEntry(const Result &result);
std::optional<Result> parseCacheEntry(const QByteArray &text);

} // namespace DR14Analyzer
