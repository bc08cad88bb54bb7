#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <span>

class QThreadPool;

// Measures the dynamic range (DR) of one audio file and keeps each result in a cache file.
//
// Measuring: ffprobe reads the sample rate of the file's first audio stream while ffmpeg decodes that
// stream, mixed down to one channel of 32-bit floats at its own rate, into a pipe; the samples are
// measured as they arrive (DR14Meter), so memory stays small whatever the file's length.
//
// Cache: "~/.quenlark/dr14/<key>.dr14", where key is CacheKey::hash of the symlink-resolved absolute
// path. The file holds UTF-8 text of three fields joined by "," with no spaces and no line end: the DR
// as a decimal integer, then the peak and the RMS in dBFS, each in the shortest form that reads back
// to the same float, a whole value keeping one decimal ("12,-0.35,-14.8", "0,-3.0,-3.0"). Anything
// else is a miss and is replaced by the next successful analysis; writes replace the file atomically.
// Entries are never expired.
//
// Nothing here reports an error: a missing file, a missing ffprobe or ffmpeg, a failed run, no audio,
// less than one 3-second block, digital silence or non-finite samples all give no result, and no
// result is ever cached.
namespace DR14Analyzer {

struct Result {
    int dr = 0;     // 0..99
    float peak = 0; // dBFS of the second-highest block peak
    float rms = 0;  // dBFS of the mean RMS of the loudest fifth of the blocks
    friend bool operator==(const Result &, const Result &) = default;
};

// Runs analyzeBlocking on the pool (the global pool when none is given) and resumes the caller on its
// own thread with the result.
QCoro::Task<std::optional<Result>> analyze(QString filePath, QThreadPool *pool = nullptr);

// The analysis itself; filePath is absolute. Answers from the cache when it can, otherwise measures
// and stores the result.
std::optional<Result> analyzeBlocking(const QString &filePath);

// The album's DR: the integer mean of the track values above 0; none when there are none.
std::optional<int> albumDR(const QList<int> &trackDRs);

// The measurement of samples already in memory (see DR14Meter).
std::optional<Result> computeDR14(std::span<const float> samples, int sampleRate);

// Rate in Hz of the first audio stream, as ffprobe reports it; none without ffprobe or audio.
std::optional<int> probeSampleRate(const QString &resolvedPath);

// The cache file of an already resolved path, and its text.
QString cacheFilePath(const QString &resolvedPath);
QByteArray formatCacheEntry(const Result &result);
std::optional<Result> parseCacheEntry(const QByteArray &text);

} // namespace DR14Analyzer
