#include "audio/DR14Analyzer.h"

#include "audio/DR14Meter.h"
#include "audio/FloatWavHeader.h"
#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "core/WorkPool.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <charconv>
#include <vector>

using namespace std::chrono_literals;

namespace DR14Analyzer {

namespace {

// Long enough for hours of high-rate audio; a decoder stuck on an unreachable file is ended.
constexpr auto kDecodeTimeLimit = 10min;
// The WAV header ffmpeg writes is under a hundred bytes; a stream whose header runs longer is not one.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// The first line of a cache entry; entries without it were measured the earlier way, mixed down to
// one channel, and are measured again.
constexpr QByteArrayView kCacheVersionLine = "v2\n";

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
    if (!AtomicFile::openRegular(file) || file.size() > kMaxEntryBytes)
        return std::nullopt;
    return parseCacheEntry(file.read(kMaxEntryBytes));
}

void saveCache(const QString &resolvedPath, const Result &result)
{
    (void)AtomicFile::write(cacheFilePath(resolvedPath),
                            formatCacheEntry(result)); // a cache: failure is a later miss
}

// Turns the decoder's WAV stream into samples for the meter: the header, which may arrive in pieces,
// gives the rate and channel count; a float split across two chunks waits in `carry`.
class SampleStream {
public:
    // False once the stream cannot be measured: the decode is then stopped.
    bool add(QByteArrayView bytes)
    {
        if (m_meter) {
            feed(bytes);
            return true;
        }
        m_head.append(bytes);
        FloatWavHeader header;
        switch (FloatWavHeader::read(m_head, &header)) {
        case FloatWavHeader::Reading::Incomplete:
            return m_head.size() <= kMaxHeaderBytes;
        case FloatWavHeader::Reading::Invalid:
            return false;
        case FloatWavHeader::Reading::Complete:
            break;
        }
        m_meter.emplace(header.sampleRate, header.channels);
        if (!m_meter->isValid())
            return false;
        const QByteArray head = std::exchange(m_head, QByteArray());
        feed(QByteArrayView(head).sliced(header.dataOffset));
        return true;
    }

    // After the decode ended: the result of what arrived.
    std::optional<Result> finish() const
    {
        if (!m_meter)
            return std::nullopt;
        return m_meter->result();
    }

private:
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
        if (count == 0)
            return; // nothing to copy (and no buffer to copy into)
        // The decoder writes floats in this machine's order: aligned, they are measured where they are.
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
            reinterpret_cast<quintptr>(bytes.data()) % alignof(float) == 0) {
            m_meter->addSamples(std::span(reinterpret_cast<const float *>(bytes.data()), size_t(count)));
            return;
        }
        m_samples.resize(size_t(count));
        qFromLittleEndian<float>(bytes.data(), count, m_samples.data());
        m_meter->addSamples(m_samples);
    }

    QByteArray m_head;
    std::optional<DR14Meter> m_meter;
    QByteArray m_carry;
    std::vector<float> m_samples;
};

// How many threads the decoder of a measurement may take.
enum class Decoder {
    OneThread, // other measurements run beside it
    Threaded,  // it runs alone: ffmpeg's own threads use the cores the others would
};

std::optional<Result> measure(const QString &resolvedPath, Decoder decoder)
{
    const std::optional<QString> ffmpeg = ProgramFinder::ffmpegPath();
    if (!ffmpeg)
        return std::nullopt;

    // The first audio stream at its own rate and channel count, as WAV: its header says the layout of
    // the samples that follow. The file's tags are left out of it. Beside other measurements the decoder
    // runs on one thread: album scans run side by side on a pool sized to the cores they may use, and
    // ffmpeg's own frame threads would take the rest of the machine (and cost a third more processor time
    // for FLAC). A file measured alone (the playing one) is decoded with ffmpeg's own choice of threads.
    SampleStream stream;
    const QStringList arguments{QStringLiteral("-threads"),
                                decoder == Decoder::OneThread ? QStringLiteral("1") : QStringLiteral("0"),
                                QStringLiteral("-i"),
                                resolvedPath,
                                QStringLiteral("-map"),
                                QStringLiteral("0:a:0"),
                                QStringLiteral("-map_metadata"),
                                QStringLiteral("-1"),
                                QStringLiteral("-f"),
                                QStringLiteral("wav"),
                                QStringLiteral("-acodec"),
                                QStringLiteral("pcm_f32le"),
                                QStringLiteral("-v"),
                                QStringLiteral("quiet"),
                                QStringLiteral("-y"),
                                QStringLiteral("pipe:1")};
    const auto run = ProcessRunner::run(
        *ffmpeg, arguments, [&](QByteArrayView chunk) { return stream.add(chunk); }, kDecodeTimeLimit);
    if (!run.succeeded())
        return std::nullopt;
    return stream.finish();
}

using Measurement = QFuture<std::optional<Result>>;

// What one ask comes to without waiting: a result, or the measurement of the same file that another
// asker is running.
struct Answer {
    std::optional<Result> result;
    std::optional<Measurement> elsewhere;
};

Answer answer(const Measurements &measurements, const QString &filePath)
{
    const QString resolved = QFileInfo(filePath).canonicalFilePath();
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return {};
    if (auto cached = loadCache(resolved))
        return {cached, {}};
    Measurements::Turn turn = measurements.take(resolved);
    if (turn.joined())
        return {{}, turn.future()};
    // A measurement may have ended between the cache read and the turn.
    std::optional<Result> result = loadCache(resolved);
    if (!result) {
        const bool alone = measurements.count() == 1;
        result = measure(resolved, alone ? Decoder::Threaded : Decoder::OneThread);
        if (result)
            saveCache(resolved, *result);
    }
    turn.finish(result);
    return {result, {}};
}

} // namespace

QCoro::Task<std::optional<Result>> analyze(Measurements measurements, QString filePath, QThreadPool *pool)
{
    QFuture<Answer> asked = QtConcurrent::run(pool ? pool : workPool(), answer, measurements, filePath);
    const Answer first = co_await asked;
    if (!first.elsewhere)
        co_return first.result;
    Measurement running = *first.elsewhere;
    co_return co_await running;
}

std::optional<Result> cachedResult(const QString &filePath)
{
    const QString resolved = QFileInfo(filePath).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    return loadCache(resolved);
}

std::optional<Result> analyzeBlocking(const Measurements &measurements, const QString &filePath)
{
    const Answer first = answer(measurements, filePath);
    if (!first.elsewhere)
        return first.result;
    // A measurement that ended without its result reads as no result.
    return Measurements::resultOf(*first.elsewhere, std::nullopt);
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
    return int((2 * sum + count) / (2 * count)); // sum / count rounded, halves up
}

std::optional<Result> computeDR14(std::span<const float> samples, int sampleRate, int channels)
{
    DR14Meter meter(sampleRate, channels);
    meter.addSamples(samples);
    return meter.result();
}

QString cacheFilePath(const QString &resolvedPath)
{
    return AppPaths::subDir(QStringLiteral("dr14")) + QLatin1Char('/') + CacheKey::hash(resolvedPath) +
           QStringLiteral(".dr14");
}

QByteArray formatCacheEntry(const Result &result)
{
    return kCacheVersionLine.toByteArray() + QByteArray::number(result.dr) + ',' + formatFloat(result.peak) +
           ',' + formatFloat(result.rms);
}

std::optional<Result> parseCacheEntry(const QByteArray &text)
{
    if (!text.startsWith(kCacheVersionLine))
        return std::nullopt;
    const QList<QByteArray> fields = text.sliced(kCacheVersionLine.size()).split(',');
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
    // A value the meter cannot give (a DR outside 0 to 99, a level that is not a number) is no value.
    if (!dr || *dr < 0 || *dr > 99 || !peak || !rms || !std::isfinite(*peak) || !std::isfinite(*rms))
        return std::nullopt;
    return Result{int(*dr), *peak, *rms};
}

} // namespace DR14Analyzer
