#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace test {

// The metadata cache's files under the test's private home folder, for checking what a look-up stored.

// The file of `key` (whether or not it exists).
QString metadataCacheFile(const QString &key);
// The entry's bytes as stored, whatever its age; none when there is no file.
std::optional<QByteArray> metadataCacheEntry(const QString &key);
// Writes an entry directly, bypassing the cache, `ageSeconds` old (negative: in the future).
void writeMetadataCacheEntry(const QString &key, const QByteArray &bytes, qint64 ageSeconds = 0);
// A release look-up answer (JSON) with one release-level relation per credit, in order: the role as
// the relation's type, without attributes.
QByteArray releaseWithCredits(const QList<std::pair<QString, QString>> &nameAndRole);
// Stores a release answer as the entry of the release with this id, `ageSeconds` old.
void writeCachedRelease(const QString &id, const QByteArray &json, qint64 ageSeconds = 0);
// Stores the pointer an earlier release search for this artist and title left behind.
void writeReleaseSearch(const QString &artist, const QString &title, const QString &id);
// Removes every entry (the folder stays).
void clearMetadataCache();
// How many entries there are.
int metadataCacheEntryCount();

} // namespace test
