/*
 * Decodes a whole library file into memory as mono float samples by running ffmpeg, then cuts
 * windows from that buffer by playback time. prepare() holds the lock only to check and flag a
 * decode and to publish its result, and never while ffmpeg runs, so update() and the readers keep
 * using the previous buffer during a decode of several seconds. update() writes m_window, and
 * samples(), readWindowInto() and accumulatedSamples() copy it out under the same lock.
 */
#include "audio/FileAudioReader.h"

#include "core/AppSettings.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Decoding a long file takes seconds; a run far past that is stuck.
constexpr std::chrono::minutes kDecodeTimeLimit{5};

} // namespace

void FileAudioReader::prepare(const QString &file)
{
    if (file.isEmpty())
        return;
    const QString path =
        QFileInfo(AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + file).canonicalFilePath();
    if (path.isEmpty())
        return;
    {
        QMutexLocker locker(&m_lock);
        // A request arriving while m_decoding is set returns at once, even for another path. The
        // same path is decoded again only if its earlier decode gave no samples.
        if (m_decoding || (path == m_decodedFile && !m_decodedBuffer.isEmpty()))
            return;
        m_decoding = true;
    }
    // Runs unlocked so that windows can still be cut and read while ffmpeg works.
    std::optional<QList<float>> decoded = decode(path);
    QMutexLocker locker(&m_lock);
    // Cleared before the result is checked, so a failed decode does not block later requests.
    m_decoding = false;
    if (!decoded)
        return;
    m_decodedBuffer = std::move(*decoded);
    m_decodedFile = path;
}

std::optional<QList<float>> FileAudioReader::decode(const QString &path)
{
    const std::optional<QString> ffmpeg = ProgramFinder::ffmpegPath();
    if (!ffmpeg)
        return std::nullopt;
    const QTemporaryDir folder; // made readable by the user only, removed with its contents
    if (!folder.isValid())
        return std::nullopt;
    const QString raw = folder.filePath(QStringLiteral("quenlark_viz.raw"));
    // -y overwrites without asking. -ac 1 and -ar 44100 give the mono rate that sampleRate
    // assumes. f32le is the float layout read back below.
    const QStringList arguments = {
        QStringLiteral("-y"),      QStringLiteral("-i"),        path,
        QStringLiteral("-ac"),     QStringLiteral("1"),         QStringLiteral("-ar"),
        QStringLiteral("44100"),   QStringLiteral("-f"),        QStringLiteral("f32le"),
        QStringLiteral("-acodec"), QStringLiteral("pcm_f32le"), raw};
    const ProcessRunner::Result run = ProcessRunner::run(
        *ffmpeg, arguments, [](QByteArrayView) { return true; }, kDecodeTimeLimit);
    if (!run.succeeded())
        return std::nullopt;
    QFile output(raw);
    if (!output.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size is rounded down to whole floats: a 10-byte file gives 2 samples and 8 bytes read.
    QList<float> samples(output.size() / qint64(sizeof(float)));
    const qint64 bytes = qint64(samples.size()) * qint64(sizeof(float));
    if (output.read(reinterpret_cast<char *>(samples.data()), bytes) != bytes)
        return std::nullopt;
    return samples; // ffmpeg wrote little-endian floats, the machine's own order here
}

void FileAudioReader::update(double elapsed)
{
    QMutexLocker locker(&m_lock);
    if (m_decodedBuffer.isEmpty())
        return;
    // For example, 1.5 s gives sample 66,150, so the window covers samples 66,150 … 68,197, or
    // fewer if under 2,048 remain. A NaN elapsed fails every comparison and so clears the window.
    const double first = std::floor(elapsed * sampleRate);
    if (!(first >= 0 && first < double(m_decodedBuffer.size()))) {
        m_window.clear();
        return;
    }
    const qsizetype start = qsizetype(first);
    // Resizing a list that is not shared keeps its allocated room.
    m_window.resize(std::min(fftSize, m_decodedBuffer.size() - start));
    std::copy_n(m_decodedBuffer.cbegin() + start, m_window.size(), m_window.begin());
}

QList<float> FileAudioReader::samples() const
{
    QList<float> copy;
    readWindowInto(copy);
    return copy;
}

void FileAudioReader::readWindowInto(QList<float> &into) const
{
    QMutexLocker locker(&m_lock);
    into.resize(m_window.size());
    std::copy(m_window.cbegin(), m_window.cend(), into.begin());
}

QList<float> FileAudioReader::accumulatedSamples() const
{
    return samples();
}

QString FileAudioReader::decodedFile() const
{
    QMutexLocker locker(&m_lock);
    return m_decodedFile;
}
