#pragma once

#include <QList>
#include <QString>

#include <optional>

// The columns the track list sorts by, in the order of the sort menu. The raw value is the menu's text.
enum class TrackSortKey {
    Title,
    Artist,
    Album,
    Label,
    Composer,
    Duration,
};

namespace TrackSortKeys {

// Every key, in menu order.
QList<TrackSortKey> all();
// "Title", "Artist", "Album", "Label", "Composer", "Duration".
QString rawValue(TrackSortKey key);
// The key of a raw value; none for any other text.
std::optional<TrackSortKey> fromRawValue(const QString &text);
// The column header's text: the raw value, except "Dur." for Duration.
QString headerText(TrackSortKey key);

} // namespace TrackSortKeys
