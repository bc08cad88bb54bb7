/*
 * Converts a certified pressing to and from the JSON text of the album's pressing file, and reads
 * or writes that file in an album folder. toJson and fromJson handle the "info" object, while
 * encode and decode wrap it in the root object with version, certification date and certifier.
 * read resolves the folder, opens the file and decodes it. write fills a Sidecar with the given
 * pressing and date, encodes it and replaces the file in one step.
 */
#include "services/PressingCertification.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace PressingCertification {

namespace {

// Whole seconds in UTC with a "Z", or a numeric offset; nothing else (fractions included) is read.
const QRegularExpression
    kInternetDate(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));

// The six keys that fromJson requires to be strings; "discogsId" and "formats" are checked
// separately because they are a number and an array.
const char *const kRequiredText[] = {"catalogNumber", "label", "country", "year", "masteringEngineer", "url"};

// The pattern alone decides the accepted forms; Qt's ISO parser then rejects impossible values
// such as month 13. A date with an offset is moved to UTC, so "2024-05-01T14:34:56+02:00" gives
// 12:34:56 UTC.
std::optional<QDateTime> parseDate(const QJsonValue &value)
{
    if (!value.isString() || !kInternetDate.match(value.toString()).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

// A key that is missing or holds a non-string gives an empty string instead of failing the whole
// pressing.
QString optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

QJsonObject toJson(const PressingInfo &info)
{
    return QJsonObject{
        {QStringLiteral("discogsId"), info.discogsId},
        {QStringLiteral("catalogNumber"), info.catalogNumber},
        {QStringLiteral("label"), info.label},
        {QStringLiteral("country"), info.country},
        {QStringLiteral("year"), info.year},
        {QStringLiteral("formats"), QJsonArray::fromStringList(info.formats)},
        {QStringLiteral("masteringEngineer"), info.masteringEngineer},
        {QStringLiteral("url"), info.url},
        {QStringLiteral("cutBy"), info.cutBy},
        {QStringLiteral("pressedAt"), info.pressedAt},
        {QStringLiteral("recordedAt"), info.recordedAt},
        {QStringLiteral("mixedAt"), info.mixedAt},
        {QStringLiteral("matrixRunout"), info.matrixRunout},
    };
}

std::optional<PressingInfo> fromJson(const QJsonObject &json)
{
    PressingInfo info;
    // A whole number that fits 64 bits; the two fall-backs differ, so neither can pass for a real id.
    const QJsonValue id = json.value(QLatin1String("discogsId"));
    // For 1.5, toInteger(0) gives 0 and toInteger(1) gives 1, so the pressing is rejected. For 0,
    // both give 0, so it is accepted as id 0.
    info.discogsId = id.toInteger(0);
    if (!id.isDouble() || (info.discogsId == 0 && id.toInteger(1) != 0))
        return std::nullopt;
    // Every required key is checked before any field is filled, so a failure returns none without
    // keeping a partly built record.
    for (const char *key : kRequiredText) {
        if (!json.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    info.catalogNumber = json.value(QLatin1String("catalogNumber")).toString();
    info.label = json.value(QLatin1String("label")).toString();
    info.country = json.value(QLatin1String("country")).toString();
    info.year = json.value(QLatin1String("year")).toString();
    info.masteringEngineer = json.value(QLatin1String("masteringEngineer")).toString();
    info.url = json.value(QLatin1String("url")).toString();

    const QJsonValue formats = json.value(QLatin1String("formats"));
    if (!formats.isArray())
        return std::nullopt;
    // One non-string entry rejects the whole pressing, not just that entry.
    for (const QJsonValue &format : formats.toArray()) {
        if (!format.isString())
            return std::nullopt;
        info.formats << format.toString();
    }

    info.cutBy = optionalText(json, "cutBy");
    info.pressedAt = optionalText(json, "pressedAt");
    info.recordedAt = optionalText(json, "recordedAt");
    info.mixedAt = optionalText(json, "mixedAt");
    info.matrixRunout = optionalText(json, "matrixRunout");
    return info;
}

QByteArray encode(const Sidecar &sidecar)
{
    const QJsonObject root{
        {QStringLiteral("version"), sidecar.version},
        {QStringLiteral("certifiedAt"),
         sidecar.certifiedAt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"))},
        {QStringLiteral("certifiedBy"), sidecar.certifiedBy},
        {QStringLiteral("info"), toJson(sidecar.info)},
    };
    // QJsonObject keeps its keys sorted. A "/" can only stand inside a string, and a line break
    // never does, so both rewrites below touch nothing but the layout and the slashes.
    QString text = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // Qt's indented output spreads an empty array over two lines. This rewrite joins it back to
    // "[]", so an empty "formats" looks like the documented layout.
    static const QRegularExpression emptyArray(QStringLiteral("\\[\\n\\s*\\]"));
    text.replace(emptyArray, QStringLiteral("[]"));
    text.replace(QLatin1Char('/'), QLatin1String("\\/"));
    return text.toUtf8();
}

std::optional<Sidecar> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    Sidecar sidecar;
    const QJsonValue version = root.value(QLatin1String("version"));
    const std::optional<QDateTime> certifiedAt = parseDate(root.value(QLatin1String("certifiedAt")));
    const QJsonValue certifiedBy = root.value(QLatin1String("certifiedBy"));
    const QJsonValue info = root.value(QLatin1String("info"));
    // Non-whole versions are rejected the same way as ids. For 2.5, toInteger(-1) gives -1 and
    // toInteger(0) gives 0, so they differ; for 2, both give 2.
    if (!version.isDouble() || version.toInteger(-1) != version.toInteger(0) || !certifiedAt ||
        !certifiedBy.isString() || !info.isObject())
        return std::nullopt;
    const std::optional<PressingInfo> pressing = fromJson(info.toObject());
    if (!pressing)
        return std::nullopt;
    sidecar.version = int(version.toInteger());
    sidecar.certifiedAt = *certifiedAt;
    sidecar.certifiedBy = certifiedBy.toString();
    sidecar.info = *pressing;
    return sidecar;
}

QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. The fallback still removes "."
    // and ".." segments, so "music/../a" becomes "<current folder>/a".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::optional<PressingInfo> read(const QString &albumFullPath)
{
    const QString path = resolvedPath(albumFullPath) + QLatin1Char('/') + QLatin1String(kFileName);
    // Only a regular file is opened: a pipe or device in its place would block or never end.
    QFile file(path);
    if (!AtomicFile::openRegular(file))
        return std::nullopt;
    // A pressing file is a few hundred bytes; anything far larger is not one.
    const QByteArray bytes = file.read(1024 * 1024);
    const std::optional<Sidecar> sidecar = decode(bytes);
    if (!sidecar)
        return std::nullopt;
    return sidecar->info;
}

Result<void> write(const QString &albumFullPath, const PressingInfo &info, const QDateTime &certifiedAt)
{
    // The version and certifier keep the Sidecar defaults; only the date and the pressing come
    // from the caller.
    Sidecar sidecar;
    sidecar.certifiedAt = certifiedAt;
    sidecar.info = info;
    return AtomicFile::replaceInFolder(resolvedPath(albumFullPath), QLatin1String(kFileName),
                                       encode(sidecar));
}

} // namespace PressingCertification
