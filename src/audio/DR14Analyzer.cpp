#include "audio/DR14Analyzer.h"

#include "audio/DR14Meter.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/ProcessRunner.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <charconv>
#include <future>
#include <vector>

using namespace std::chrono_literals;

namespace DR14Analyzer {

namespace {

constexpr auto kProbeTimeLimit = 30s;
// Long enough for hours of high-rate audio; a decoder stuck on an unreachable file is ended.
constexpr auto kDecodeTimeLimit = 10min;
// Samples that arrive before the rate is known are held up to this size; beyond it the decode waits
// for the probe (the pipe fills and ffmpeg pauses).
constexpr qsizetype kMaxPendingBytes = 8 * 1024 * 1024;

// A decimal integer: an optional sign, then digits only.
std::optional<qint64> parseDecimal(QByteArrayView text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString string = QString::fromLatin1(text);
    if (!pattern.match(string).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = string.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<float> parseFloat(QByteArrayView text)
{
    if (text.startsWith('+'))
        text = text.sliced(1);
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.isEmpty())
        return std::nullopt;
    return value;
}

QByteArray formatFloat(float value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    QByteArray text(buffer, end - buffer);
    if (std::isfinite(value) && !text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

std::optional<Result> loadCache(const QString &resolvedPath)
{
    // A valid entry is a few dozen bytes; anything much longer is not read.
    constexpr qint64 kMaxEntryBytes = 256;
    QFile file(cacheFilePath(resolvedPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    return parseCacheEntry(file.read(kMaxEntryBytes));
}

void saveCache(const QString &resolvedPath, const Result &result)
{
    (void)AtomicFile::write(cacheFilePath(resolvedPath), formatCacheEntry(result)); // a cache: failure is a later miss
}

// Turns the decoder's byte stream into samples for the meter. Bytes that arrive before the sample
// rate is known wait in `pending`; a float split across two chunks waits in `carry`.
class SampleStream {
public:
    explicit SampleStream(std::future<std::optional<int>> rate) : m_rate(std::move(rate)) {}

    bool add(QByteArrayView bytes)
    {
        if (!m_meter) {
            m_pending.append(bytes);
            const bool rateReady = m_rate.wait_for(0s) == std::future_status::ready;
            if (!rateReady && m_pending.size() < kMaxPendingBytes)
                return true;
            return startMeter();
        }
        feed(bytes);
        return true;
    }

    // After the decode ended: measures what is still pending and gives the result.
    std::optional<Result> finish()
    {
        if (!m_meter)
            startMeter();
        if (!m_meter || !m_meter->isValid())
            return std::nullopt;
        return m_meter->result();
    }

private:
    bool startMeter()
    {
        if (!m_rateTaken) {
            m_rateValue = m_rate.get();
            m_rateTaken = true;
        }
        if (m_meter || !m_rateValue || *m_rateValue <= 0)
            return false;
        m_meter.emplace(*m_rateValue);
        if (!m_meter->isValid())
            return false;
        feed(m_pending);
        m_pending = QByteArray();
        return true;
    }

    void feed(QByteArrayView bytes)
    {
        if (!m_carry.isEmpty()) {
            const qsizetype missing = qMin<qsizetype>(4 - m_carry.size(), bytes.size());
            m_carry.append(bytes.first(missing));
            bytes = bytes.sliced(missing);
            if (m_carry.size() < 4)
                return;
            convert(m_carry);
            m_carry.clear();
        }
        const qsizetype whole = bytes.size() / 4 * 4;
        convert(bytes.first(whole));
        m_carry.append(bytes.sliced(whole));
    }

    void convert(QByteArrayView bytes)
    {
        const qsizetype count = bytes.size() / 4;
        m_samples.resize(size_t(count));
        qFromLittleEndian<float>(bytes.data(), count, m_samples.data());
        m_meter->addSamples(m_samples);
    }

    std::future<std::optional<int>> m_rate;
    bool m_rateTaken = false;
    std::optional<int> m_rateValue;
    std::optional<DR14Meter> m_meter;
    QByteArray m_pending;
    QByteArray m_carry;
    std::vector<float> m_samples;
};

std::optional<Result> measure(const QString &resolvedPath)
{
    const std::optional<QString> ffprobe = AppSettings::ffprobePath();
    const std::optional<QString> ffmpeg = AppSettings::ffmpegPath();
    if (!ffprobe || !ffmpeg)
        return std::nullopt;

    // The probe runs beside the decode to save its start-up time. The decode takes the first audio
    // stream (the one probed) at its own rate, so the probed rate is the rate of the samples.
    SampleStream stream(std::async(std::launch::async, probeSampleRate, resolvedPath));
    const QStringList arguments{QStringLiteral("-i"),      resolvedPath,           QStringLiteral("-map"),
                                QStringLiteral("0:a:0"),   QStringLiteral("-ac"),  QStringLiteral("1"),
                                QStringLiteral("-f"),      QStringLiteral("f32le"), QStringLiteral("-acodec"),
                                QStringLiteral("pcm_f32le"), QStringLiteral("-v"), QStringLiteral("quiet"),
                                QStringLiteral("-y"),      QStringLiteral("pipe:1")};
    const auto run = ProcessRunner::run(
        *ffmpeg, arguments, [&](QByteArrayView chunk) { return stream.add(chunk); }, kDecodeTimeLimit);
    if (!run.succeeded())
        return std::nullopt;
    return stream.finish();
}

} // namespace

QCoro::Task<std::optional<Result>> analyze(QString filePath, QThreadPool *pool)
{
    co_return co_await QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), analyzeBlocking, filePath);
}

std::optional<Result> analyzeBlocking(const QString &filePath)
{
    const QString resolved = QFileInfo(filePath).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return std::nullopt;
    if (const auto cached = loadCache(resolved))
        return cached;
    const std::optional<Result> result = measure(resolved);
    if (result)
        saveCache(resolved, *result);
    return result;
}

std::optional<int> albumDR(const QList<int> &trackDRs)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int dr : trackDRs) {
        if (dr > 0) {
            sum += dr;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return int(sum / count);
}

std::optional<Result> computeDR14(std::span<const float> samples, int sampleRate)
{
    DR14Meter meter(sampleRate);
    meter.addSamples(samples);
    return meter.result();
}

std::optional<int> probeSampleRate(const QString &resolvedPath)
{
    const std::optional<QString> ffprobe = AppSettings::ffprobePath();
    if (!ffprobe)
        return std::nullopt;
    QByteArray output;
    const auto run = ProcessRunner::capture(*ffprobe,
                                            {QStringLiteral("-v"), QStringLiteral("quiet"),
                                             QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                                             QStringLiteral("-show_entries"), QStringLiteral("stream=sample_rate"),
                                             QStringLiteral("-of"),
                                             QStringLiteral("default=noprint_wrappers=1:nokey=1"), resolvedPath},
                                            &output, kProbeTimeLimit, 4096);
    if (!run.succeeded())
        return std::nullopt;
    const std::optional<qint64> rate = parseDecimal(output.trimmed());
    if (!rate || *rate > std::numeric_limits<int>::max() || *rate < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(*rate);
}

QString cacheFilePath(const QString &resolvedPath)
{
    return AppPaths::subDir(QStringLiteral("dr14")) + QLatin1Char('/') + CacheKey::hash(resolvedPath)
           + QStringLiteral(".dr14");
}

QByteArray formatCacheEntry(const Result &result)
{
    return QByteArray::number(result.dr) + ',' + formatFloat(result.peak) + ',' + formatFloat(result.rms);
}

std::optional<Result> parseCacheEntry(const QByteArray &text)
{
    const QList<QByteArray> fields = text.split(',');
    QList<QByteArray> pieces;
    for (const QByteArray &field : fields) {
        if (!field.isEmpty())
            pieces << field;
    }
    if (pieces.size() != 3)
        return std::nullopt;
    const auto dr = parseDecimal(pieces[0]);
    const auto peak = parseFloat(pieces[1]);
    const auto rms = parseFloat(pieces[2]);
    if (!dr || *dr > std::numeric_limits<int>::max() || *dr < std::numeric_limits<int>::min() || !peak || !rms)
        return std::nullopt;
    return Result{int(*dr), *peak, *rms};
}

} // namespace DR14Analyzer
