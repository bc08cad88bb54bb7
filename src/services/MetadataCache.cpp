/*
 * Stores and reads cache entries, one file per hashed key under the application's data folder. get
 * checks that the file exists, judges freshness by its modification time and reads the bytes. set
 * writes the bytes through AtomicFile. getText and getObject decode a read entry as UTF-8 or as a
 * JSON object, and setText encodes text to UTF-8 before writing it.
 */
#include "services/MetadataCache.h"

#include "core/AppPaths.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/JsonFields.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace MetadataCache {

namespace {

const QString kFolderName = QStringLiteral("metadata");

QString folder()
{
    return AppPaths::dataDir() + QLatin1Char('/') + kFolderName;
}

QString fileFor(const QString &key)
{
    // The key is hashed rather than used as the file name.
    return folder() + QLatin1Char('/') + CacheKey::hash(key) + QStringLiteral(".cache");
}

} // namespace

std::optional<QByteArray> get(const QString &key, double ttl)
{
    const QFileInfo info(fileFor(key));
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    // Age in seconds. Example: a file modified 31 days ago is 2678400 s old, past the 2592000 s
    // limit, and misses. A time in the future gives a negative age and passes.
    const double age = double(modified.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
    if (age > ttl)
        return std::nullopt;
    QFile file(info.filePath());
    // A file that cannot be opened by AtomicFile::openRegular is a miss, like a missing one.
    if (!AtomicFile::openRegular(file))
        return std::nullopt;
    return file.readAll();
}

void set(const QString &key, const QByteArray &data)
{
    // The folder is made again when it went missing (a purge of the cache may remove it).
    const QString where = AppPaths::subDir(kFolderName);
    // A failed write is a later miss.
    (void)AtomicFile::replaceInFolder(where, QFileInfo(fileFor(key)).fileName(), data);
}

std::optional<QString> getText(const QString &key, double ttl)
{
    const std::optional<QByteArray> bytes = get(key, ttl);
    if (!bytes)
        return std::nullopt;
    // The whole entry is decoded in one go. Any invalid byte sets the error flag and rejects the
    // entry instead of handing back text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void setText(const QString &key, const QString &text)
{
    set(key, text.toUtf8());
}

std::optional<QJsonObject> getObject(const QString &key, double ttl)
{
    const std::optional<QByteArray> bytes = get(key, ttl);
    if (!bytes)
        return std::nullopt;
    // A fresh entry that does not parse as an object gives none, the same as a miss.
    return JsonFields::parseObject(*bytes);
}

} // namespace MetadataCache
