#pragma once

#include <QString>

// The name of every cache file: the djb2 hash (start 5381, then h * 33 + byte over the UTF-8 bytes,
// wrapping at 64 bits) written in lower-case hexadecimal without leading zeros.
namespace CacheKey {

QString hash(const QString &text);
QString hash(const QByteArray &utf8);

// The key of an album's files in the cover and genre caches: the hash of "artist|album" lower-cased.
QString albumHash(const QString &artist, const QString &album);

} // namespace CacheKey
