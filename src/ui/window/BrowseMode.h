#pragma once

#include <QList>
#include <QString>

#include <optional>

// The browse modes of the main window, in tab-bar order. A mode's raw value is also its tab title.
enum class BrowseMode {
    Home,
    Albums,
    Artists,
    Labels,
    Tracks,
    Composers,
    Producers,
    Smart,
    Stats,
};

namespace BrowseModes {

// "Home", "Albums", "Artists", "Labels", "Tracks", "Composers", "Producers", "Smart", "Stats".
QString rawValue(BrowseMode mode);

// The mode whose raw value equals `raw` exactly (case-sensitive), if any.
std::optional<BrowseMode> fromRawValue(const QString &raw);

// All nine modes in declaration order.
const QList<BrowseMode> &allCases();

} // namespace BrowseModes
