/*
 * Maps each browse mode to its raw value and back. fromRawValue tries every mode in allCases
 * against rawValue, so a new enumerator needs both a case in the switch and a place in the list
 * before it can be found.
 */
#include "ui/window/BrowseMode.h"

namespace BrowseModes {

QString rawValue(BrowseMode mode)
{
    switch (mode) {
    case BrowseMode::Home:
        return QStringLiteral("Home");
    case BrowseMode::Albums:
        return QStringLiteral("Albums");
    case BrowseMode::Artists:
        return QStringLiteral("Artists");
    case BrowseMode::Labels:
        return QStringLiteral("Labels");
    case BrowseMode::Tracks:
        return QStringLiteral("Tracks");
    case BrowseMode::Composers:
        return QStringLiteral("Composers");
    case BrowseMode::Producers:
        return QStringLiteral("Producers");
    case BrowseMode::Smart:
        return QStringLiteral("Smart");
    case BrowseMode::Stats:
        return QStringLiteral("Stats");
    }
    // Reached only by a value that is none of the nine enumerators, which then has an empty raw
    // value.
    return {};
}

std::optional<BrowseMode> fromRawValue(const QString &raw)
{
    // A linear search over the nine modes: "albums", differing only in case, matches none and
    // gives nullopt.
    for (BrowseMode mode : allCases()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

const QList<BrowseMode> &allCases()
{
    static const QList<BrowseMode> modes = {
        BrowseMode::Home,      BrowseMode::Albums, BrowseMode::Artists,
        BrowseMode::Labels,    BrowseMode::Tracks, BrowseMode::Composers,
        BrowseMode::Producers, BrowseMode::Smart,  BrowseMode::Stats,
    };
    return modes;
}

} // namespace BrowseModes
