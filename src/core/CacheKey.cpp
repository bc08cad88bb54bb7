/*
 * Derives cache file names from text; the string and album forms reduce to UTF-8 bytes and share
 * the byte hash.
 */
#include "core/CacheKey.h"

#include "core/Text.h"

#include <cstdint>

namespace CacheKey {

QString hash(const QByteArray &utf8)
{
    std::uint64_t h = 5381;
    for (const char c : utf8)
        h = h * 33 + static_cast<unsigned char>(c);
    return QString::number(h, 16);
}

QString hash(const QString &text)
{
    return hash(text.toUtf8());
}

QString albumHash(const QString &artist, const QString &album)
{
    return hash(Text::lower(artist + QLatin1Char('|') + album));
}

} // namespace CacheKey
