#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The on-disk cache of what the web services fetched, so that the same question asked again within
// 30 days needs no network.
//
// Folder: ~/.quenlark/metadata. One file per key, named by CacheKey::hash(key) + ".cache", holding the
// entry's bytes and nothing else; the file's modification time is the entry's time. An entry is fresh
// while now − mtime ≤ ttl (a time in the future counts as fresh). Entries are
//  - raw bodies: a service's answer exactly as received (JSON), parsed again on every hit;
//  - pointers: UTF-8 text naming a search's choice (an id, a title, a slug), or "(none)";
//  - lists: items joined by a line feed, or "(empty)".
// Keys are plain text: a service prefix ("mb_", "wiki_", "discogs_", "lfm_") and the look-up's parts
// joined by "_".
//
// Stale entries are not deleted, only ignored and later replaced. Entries are written whole through a
// temporary file and a rename, so a reader never sees half an entry; one written or cut short from
// outside fails to parse and counts as a miss. Failures to read or write are misses and are ignored.
// No lock and no memory state: any thread may read and write; the last writer of a key wins.
namespace MetadataCache {

// The age limit every reader passes: 30 days, in seconds.
inline constexpr double kTtl = 2592000;
// The pointer entry of a search that found nothing, and the entry of an empty list.
inline constexpr char kNone[] = "(none)";
inline constexpr char kEmpty[] = "(empty)";

// The key's bytes when its file exists, has a known modification time and is fresh; none otherwise.
// Never creates, touches or deletes a file.
std::optional<QByteArray> get(const QString &key, double ttl);
// Writes `data` as the key's entry, replacing any earlier one; its time becomes now.
void set(const QString &key, const QByteArray &data);

// A fresh entry read as UTF-8 text (pointer and list entries); none also when it is not valid UTF-8.
std::optional<QString> getText(const QString &key, double ttl = kTtl);
void setText(const QString &key, const QString &text);

// A fresh raw-body entry whose JSON root is an object; none also when it does not parse.
std::optional<QJsonObject> getObject(const QString &key, double ttl = kTtl);

} // namespace MetadataCache
