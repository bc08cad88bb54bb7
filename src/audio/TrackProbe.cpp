#include "audio/TrackProbe.h"

#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "core/WorkPool.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace TrackProbe {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// ffprobe prints 0 for a rate, duration or bit rate it could not determine (a file it only guessed by
// its extension, for one); that is no measurement, so it is left unknown rather than shown as a fact.
QString measured(const QString &value)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    return isNumber && number == 0 ? QString() : value;
}

// A JSON number that is a whole number in int's range; none otherwise.
std::optional<int> integer(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QJsonObject> parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An object whose values are all texts, as a map; none when any value is something else.
std::optional<QMap<QString, QString>> textMap(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

// The first stream whose codec type is audio. A "streams" value with anything but objects in it is
// not a stream list at all.
std::optional<QJsonObject> firstAudioStream(const QJsonValue &streams)
{
    if (!streams.isArray())
        return std::nullopt;
    const QJsonArray list = streams.toArray();
    if (!std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return std::nullopt;
    for (const QJsonValue &value : list) {
        const QJsonObject stream = value.toObject();
        if (!stream.isEmpty() && stream.value(QLatin1String("codec_type")) == QLatin1String("audio"))
            return stream;
    }
    return std::nullopt;
}

// FLAC and most PCM codecs state their depth in "bits_per_raw_sample"; WAV's PCM in "bits_per_sample";
// lossy codecs in neither (0), which leaves the depth unknown.
QString bitDepth(const QJsonObject &stream)
{
    const QString raw = text(stream, "bits_per_raw_sample");
    if (!raw.isEmpty() && raw != QLatin1String("0"))
        return raw;
    const std::optional<int> bits = integer(stream, "bits_per_sample");
    if (bits && *bits >= 1)
        return QString::number(*bits);
    return {};
}

void readStream(const QJsonObject &stream, TrackMetadata &metadata)
{
    metadata.codec = text(stream, "codec_name");
    metadata.codecLong = text(stream, "codec_long_name");
    metadata.sampleRate = measured(text(stream, "sample_rate"));
    metadata.channels = integer(stream, "channels").value_or(0);
    metadata.channelLayout = text(stream, "channel_layout");
    metadata.sampleFormat = text(stream, "sample_fmt");
    metadata.bitDepth = bitDepth(stream);
    metadata.duration = measured(text(stream, "duration"));
}

void readFormat(const QJsonObject &format, TrackMetadata &metadata)
{
    metadata.formatName = format.value(QLatin1String("format_long_name")).isString()
                              ? text(format, "format_long_name")
                              : text(format, "format_name");
    metadata.fileSize = text(format, "size");
    metadata.bitrate = measured(text(format, "bit_rate"));
    if (metadata.duration.isEmpty())
        metadata.duration = measured(text(format, "duration"));
    metadata.tags = textMap(format.value(QLatin1String("tags"))).value_or(QMap<QString, QString>());
}

// Symbolic links resolved; a path that does not exist is kept as given (ffprobe then finds nothing).
// Always absolute, so that ffprobe can never read the path as an option or a protocol URL.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// ffprobe reads a file's headers in a fraction of a second; the limit only matters for a file on a
// stalled network mount.
constexpr std::chrono::seconds probeTimeLimit{30};

// ffprobe's standard output once it has ended, whatever its exit status: it prints what it could read
// even when it then fails. None when it could not start, hit the time limit or printed too much.
std::optional<QByteArray> runFfprobe(const QStringList &arguments)
{
    const std::optional<QString> ffprobe = ProgramFinder::ffprobePath();
    if (!ffprobe)
        return std::nullopt;
    QByteArray output;
    const ProcessRunner::Result result = ProcessRunner::capture(*ffprobe, arguments, &output, probeTimeLimit);
    const bool ended =
        result.status == ProcessRunner::Status::Exited || result.status == ProcessRunner::Status::Crashed;
    return ended ? std::optional(output) : std::nullopt;
}

} // namespace

QStringList probeArguments(const QString &resolvedPath)
{
    return {QStringLiteral("-v"),
            QStringLiteral("quiet"),
            QStringLiteral("-print_format"),
            QStringLiteral("json"),
            QStringLiteral("-show_format"),
            QStringLiteral("-show_streams"),
            resolvedPath};
}

QStringList tagArguments(const QString &resolvedPath)
{
    return {QStringLiteral("-v"),
            QStringLiteral("quiet"),
            QStringLiteral("-print_format"),
            QStringLiteral("json"),
            QStringLiteral("-show_entries"),
            QStringLiteral("format_tags"),
            resolvedPath};
}

TrackMetadata parseProbeOutput(const QByteArray &json)
{
    TrackMetadata metadata;
    const std::optional<QJsonObject> top = parseObject(json);
    if (!top)
        return metadata;
    if (const std::optional<QJsonObject> stream = firstAudioStream(top->value(QLatin1String("streams"))))
        readStream(*stream, metadata);
    const QJsonValue format = top->value(QLatin1String("format"));
    if (format.isObject())
        readFormat(format.toObject(), metadata);
    return metadata;
}

QMap<QString, QString> parseTagsOutput(const QByteArray &json)
{
    const std::optional<QJsonObject> top = parseObject(json);
    if (!top)
        return {};
    const QJsonValue format = top->value(QLatin1String("format"));
    const std::optional<QMap<QString, QString>> tags =
        textMap(format.toObject().value(QLatin1String("tags")));
    if (!format.isObject() || !tags)
        return {};
    // The map iterates in code-point order, so the first of several keys that upper-case alike is kept.
    QMap<QString, QString> upper;
    for (auto it = tags->cbegin(); it != tags->cend(); ++it) {
        const QString key = it.key().toUpper();
        if (!upper.contains(key))
            upper.insert(key, it.value());
    }
    return upper;
}

TrackMetadata runProbe(const QString &path)
{
    const std::optional<QByteArray> output = runFfprobe(probeArguments(resolvedPath(path)));
    return output ? parseProbeOutput(*output) : TrackMetadata();
}

QMap<QString, QString> runReadTags(const QString &path)
{
    const std::optional<QByteArray> output = runFfprobe(tagArguments(resolvedPath(path)));
    return output ? parseTagsOutput(*output) : QMap<QString, QString>();
}

QCoro::Task<TrackMetadata> probe(QString path)
{
    co_return co_await QtConcurrent::run(workPool(), &runProbe, path);
}

QCoro::Task<QMap<QString, QString>> readFileTags(QString path)
{
    co_return co_await QtConcurrent::run(workPool(), &runReadTags, path);
}

} // namespace TrackProbe
