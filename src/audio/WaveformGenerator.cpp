/*
 * Produces the 400-point waveform of an audio file, from its cache file when one is valid and
 * otherwise by decoding with ffmpeg. generatePeaks lets callers of one Extractions table share a
 * running extraction and runs extractPeaks on a pool. extractPeaks resolves the path, tries
 * loadCache, decodes, reduces the bytes with peaksFromSamples and stores the result with
 * saveCache. Every failure returns zeros() before saveCache is reached.
 */
#include "audio/WaveformGenerator.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "core/WorkPool.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

#include <cmath>

using namespace std::chrono_literals;

namespace WaveformGenerator {

namespace {

constexpr auto kDecodeTimeLimit = 10min;
// 200 bytes a second: this holds about 90 hours of audio.
constexpr qsizetype kMaxDecodedBytes = 64 * 1024 * 1024;

QList<float> zeros()
{
    return QList<float>(kPointCount, 0.0f);
}

std::optional<QList<float>> loadCache(const QString &resolvedPath)
{
    QFile file(cacheFilePath(resolvedPath));
    if (!AtomicFile::openRegular(file))
        return std::nullopt;
    // Reads one byte more than an entry holds, so a longer file yields 401 bytes and
    // decodeCacheEntry rejects it rather than taking its first 400.
    return decodeCacheEntry(file.read(kPointCount + 1));
}

void saveCache(const QString &resolvedPath, const QList<float> &peaks)
{
    (void)AtomicFile::write(cacheFilePath(resolvedPath),
                            encodeCacheEntry(peaks)); // a cache: failure is a later miss
}

} // namespace

QCoro::Task<QList<float>> generatePeaks(Extractions extractions, QString filePath, QThreadPool *pool)
{
    // Every window asks for the playing file's waveform.
    Extractions::Turn turn = extractions.take(filePath);
    if (turn.joined()) {
        // Awaited as the asker's own extraction would be: an asker whose event loop has stopped is not
        // woken. An extraction that ended without values gives the values of a failure.
        co_await QFuture<void>(turn.future());
        co_return Extractions::resultOf(turn.future(), zeros());
    }
    const QList<float> peaks = co_await QtConcurrent::run(pool ? pool : workPool(), extractPeaks, filePath);
    turn.finish(peaks);
    co_return peaks;
}

QList<float> extractPeaks(const QString &filePath)
{
    // canonicalFilePath resolves symlinks and is empty for a path that does not exist, so a
    // missing file or a directory gives zeros before any cache lookup or decode.
    const QString resolved = QFileInfo(filePath).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return zeros();
    if (auto cached = loadCache(resolved))
        return *cached;
    const std::optional<QString> ffmpeg = ProgramFinder::ffmpegPath();
    if (!ffmpeg)
        return zeros();

    QByteArray samples;
    // -ac 1 mixes down to one channel, -f u8 with pcm_u8 writes raw unsigned bytes and -ar 200
    // gives 200 per second, so each byte on pipe:1 is one sample.
    const auto run = ProcessRunner::capture(
        *ffmpeg,
        {QStringLiteral("-i"), resolved, QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"),
         QStringLiteral("u8"), QStringLiteral("-acodec"), QStringLiteral("pcm_u8"), QStringLiteral("-ar"),
         QStringLiteral("200"), QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-y"),
         QStringLiteral("pipe:1")},
        &samples, kDecodeTimeLimit, kMaxDecodedBytes);
    // Zeros returned here never reach saveCache, so the next request decodes the file again.
    if (!run.succeeded() || samples.isEmpty())
        return zeros();

    const QList<float> peaks = peaksFromSamples(samples);
    saveCache(resolved, peaks);
    return peaks;
}

QList<float> peaksFromSamples(QByteArrayView samples)
{
    QList<float> peaks = zeros();
    const qsizetype n = samples.size();
    // With n = 1,000 perPoint is 2 and the points cover bytes 0..799; with n = 150 perPoint is 1,
    // and points 150..399 get empty ranges because end is clamped to n.
    const qsizetype perPoint = n >= kPointCount ? n / kPointCount : 1;
    float loudest = 0;
    for (qsizetype i = 0; i < kPointCount; ++i) {
        const qsizetype start = i * perPoint;
        const qsizetype end = qMin(start + perPoint, n);
        float peak = 0;
        for (qsizetype j = start; j < end; ++j) {
            // Byte 0 gives 1.0, byte 128 gives 0 and byte 255 gives 127/128; the quint8 cast keeps
            // a high byte from turning negative.
            const float value = float(std::abs(int(quint8(samples[j])) - 128)) / 128.0f;
            if (value > peak)
                peak = value;
        }
        peaks[i] = peak;
        loudest = qMax(loudest, peak);
    }
    // All-silent input skips the division, avoiding division by zero; otherwise the loudest point
    // becomes exactly 1.
    if (loudest > 0) {
        for (float &peak : peaks)
            peak /= loudest;
    }
    return peaks;
}

QString cacheFilePath(const QString &resolvedPath)
{
    // The name is a hash of the resolved path, so a file reached through a symlink shares its
    // target's entry.
    return AppPaths::subDir(QStringLiteral("waveforms")) + QLatin1Char('/') + CacheKey::hash(resolvedPath) +
           QStringLiteral(".wf");
}

QByteArray encodeCacheEntry(const QList<float> &peaks)
{
    // Starts all zero, so a list shorter than 400 leaves its missing points at 0, and values
    // beyond 400 are ignored.
    QByteArray bytes(kPointCount, '\0');
    for (int i = 0; i < kPointCount && i < peaks.size(); ++i) {
        // For example 0.5 scales to 127.5, is stored as 127 and reads back as 127/255, about
        // 0.498.
        const float scaled = peaks[i] * 255.0f;
        // Truncated toward zero and held within 0..255; a NaN fails the comparison and gives 0.
        bytes[i] = char(quint8(scaled > 0 ? (scaled < 255.0f ? int(scaled) : 255) : 0));
    }
    return bytes;
}

std::optional<QList<float>> decodeCacheEntry(const QByteArray &bytes)
{
    // Any size but 400 is a miss, including an empty file and the 401 bytes loadCache reads from a
    // longer one.
    if (bytes.size() != kPointCount)
        return std::nullopt;
    QList<float> peaks(kPointCount);
    for (int i = 0; i < kPointCount; ++i)
        peaks[i] = float(quint8(bytes[i])) / 255.0f;
    return peaks;
}

} // namespace WaveformGenerator
