#pragma once

#include "core/RunningJobs.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QThreadPool;

// Turns an audio file into a waveform: exactly 400 amplitudes in 0..1, normalised so that the loudest
// is 1 (a silent file stays all 0). ffmpeg decodes the file to one channel of unsigned 8-bit samples at
// 200 per second (12,000 bytes a minute) into a pipe; the file is cut into 400 equal stretches and each
// gives its largest deviation from the centre value 128. A failure of any kind gives 400 zeros, which
// is not cached.
//
// Cache: "~/.quenlark/waveforms/<key>.wf", key = CacheKey::hash of the symlink-resolved absolute path.
// Exactly 400 bytes, byte i = value i * 255 truncated (read back as b / 255). A file of any other size
// is a miss and is replaced by the next extraction. Entries are never expired.
namespace WaveformGenerator {

constexpr int kPointCount = 400;

// The extractions running, by the path asked for; the program makes one table and hands it to every
// asker.
using Extractions = RunningJobs<QList<float>>;

// Runs extractPeaks on the pool (the program's work pool when none is given); always 400 values. A file
// whose extraction another caller of the same table started and that is still running is not decoded
// again: the caller waits for that extraction's values.
QCoro::Task<QList<float>> generatePeaks(Extractions extractions, QString filePath,
                                        QThreadPool *pool = nullptr);

// The blocking extraction; filePath is absolute.
QList<float> extractPeaks(const QString &filePath);

// The 400 normalised peaks of a decoded stream of unsigned 8-bit samples. With fewer than 400 samples
// each point takes one sample and the points beyond them are 0; otherwise each point takes n / 400
// samples and the last n % 400 are not looked at.
QList<float> peaksFromSamples(QByteArrayView samples);

// The cache file of an already resolved path, and its bytes.
QString cacheFilePath(const QString &resolvedPath);
QByteArray encodeCacheEntry(const QList<float> &peaks);
std::optional<QList<float>> decodeCacheEntry(const QByteArray &bytes);

} // namespace WaveformGenerator
