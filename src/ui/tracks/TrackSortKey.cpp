/*
 * Maps each sort key to its text and back. The switch in rawValue is the one place the strings
 * live, and fromRawValue and headerText both derive from it. A new key needs a case there and an
 * entry in all(), or the reverse lookup will never find it.
 */
#include "ui/tracks/TrackSortKey.h"

namespace TrackSortKeys {

QList<TrackSortKey> all()
{
    return {TrackSortKey::Title, TrackSortKey::Artist,   TrackSortKey::Album,
            TrackSortKey::Label, TrackSortKey::Composer, TrackSortKey::Duration};
}

QString rawValue(TrackSortKey key)
{
    switch (key) {
    case TrackSortKey::Title:
        return QStringLiteral("Title");
    case TrackSortKey::Artist:
        return QStringLiteral("Artist");
    case TrackSortKey::Album:
        return QStringLiteral("Album");
    case TrackSortKey::Label:
        return QStringLiteral("Label");
    case TrackSortKey::Composer:
        return QStringLiteral("Composer");
    case TrackSortKey::Duration:
        return QStringLiteral("Duration");
    }
    // Reached only when key holds a value outside the enumerators. The empty text that results
    // matches no key in fromRawValue.
    return {};
}

std::optional<TrackSortKey> fromRawValue(const QString &text)
{
    // A linear scan over the keys of all(). "Album" finds the third key, while "album" finds none
    // because QString equality is case-sensitive.
    for (const TrackSortKey key : all()) {
        if (rawValue(key) == text)
            return key;
    }
    return std::nullopt;
}

QString headerText(TrackSortKey key)
{
    return key == TrackSortKey::Duration ? QStringLiteral("Dur.") : rawValue(key);
}

} // namespace TrackSortKeys
