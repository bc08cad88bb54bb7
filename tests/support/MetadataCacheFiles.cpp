/*
 * Reads, writes, lists and empties the metadata cache folder's files directly, naming each entry
 * file by the CacheKey hash of its key plus ".cache". The generic writer can set a file's
 * modification time, so a test can make an entry look fresh, old or future-dated. The release and
 * release-search writers build their keys from fixed prefixes and pass them to that writer.
 */
#include "support/MetadataCacheFiles.h"

#include "core/AppPaths.h"
#include "core/CacheKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace test {

namespace {

QString folder()
{
    return AppPaths::subDir(QStringLiteral("metadata"));
}

} // namespace

QString metadataCacheFile(const QString &key)
{
    // The key is hashed, so the name reveals nothing of it; two keys differing in any character
    // get separate names only as far as the hash separates them.
    return folder() + QLatin1Char('/') + CacheKey::hash(key) + QStringLiteral(".cache");
}

std::optional<QByteArray> metadataCacheEntry(const QString &key)
{
    QFile file(metadataCacheFile(key));
    // Returns none both for a missing file and one that cannot be opened, so an empty but present
    // entry still yields an empty byte array.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeMetadataCacheEntry(const QString &key, const QByteArray &bytes, qint64 ageSeconds)
{
    QFile file(metadataCacheFile(key));
    // A write failure ends the whole test program, since every later check would read a wrong
    // cache.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(bytes);
    file.flush(); // before the time is set: a later flush would make it "now" again
    // An ageSeconds of 3600 makes the file look written an hour ago; -60 makes it look a minute in
    // the future.
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

QByteArray releaseWithCredits(const QList<std::pair<QString, QString>> &nameAndRole)
{
    QJsonArray relations;
    for (const auto &[name, role] : nameAndRole) {
        relations.append(
            QJsonObject{{QStringLiteral("type"), role},
                        {QStringLiteral("target-type"), QStringLiteral("artist")},
                        {QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), name}}}});
    }
    // The title is always "Generated" and the relations keep the given order; an empty list gives
    // an empty relations array.
    return QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("Generated")},
                                     {QStringLiteral("relations"), relations}})
        .toJson(QJsonDocument::Compact);
}

void writeCachedRelease(const QString &id, const QByteArray &json, qint64 ageSeconds)
{
    writeMetadataCacheEntry(QStringLiteral("mb_release_") + id, json, ageSeconds);
}

void writeReleaseSearch(const QString &artist, const QString &title, const QString &id)
{
    // Artist and title are lowercased, so ("Abba", "Gold") and ("ABBA", "gold") write the same
    // entry; the stored bytes are just the id, aged zero.
    writeMetadataCacheEntry(QStringLiteral("mb_search_release_") + artist.toLower() + QLatin1Char('_') +
                                title.toLower(),
                            id.toUtf8());
}

void clearMetadataCache()
{
    QDir dir(folder());
    // Hidden is included so dot-named files go too; subfolders are left in place.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

int metadataCacheEntryCount()
{
    // Hidden files are not counted here, although clearMetadataCache removes them.
    return int(QDir(folder()).entryList(QDir::Files).size());
}

} // namespace test
