#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace test {

// The metadata cache's files under the test's private home folder, for checking what a look-up stored.

// The file of `key` (whether or not it exists).
QString metadataCacheFile(const QString &key);
// The entry's bytes as stored, whatever its age; none when there is no file.
std::optional<QByteArray> metadataCacheEntry(const QString &key);
// Writes an entry directly, bypassing the cache, `ageSeconds` old (negative: in the future).
void writeMetadataCacheEntry(const QString &key, const QByteArray &bytes, qint64 ageSeconds = 0);
// Removes every entry (the folder stays).
void clearMetadataCache();
// How many entries there are.
int metadataCacheEntryCount();

} // namespace test
