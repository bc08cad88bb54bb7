#pragma once

#include "core/Album.h"

#include <QList>
#include <QString>

#include <optional>

// The filter of the Albums tab: albums of one genre, label, country or format, or the albums of one row
// of the label browser. Comparisons are whole-text and case-insensitive (locale-independent Unicode case
// mapping), except the format, which matches as a substring so a FLAC filter finds "DSF / FLAC" albums,
// and the label row, which groups as the label browser does.
struct AlbumFilter {
    enum class Kind { Genre, Label, Country, Format, LabelRow };

    Kind kind = Kind::Genre;
    QString value;

    static AlbumFilter genre(const QString &value) { return {Kind::Genre, value}; }
    static AlbumFilter label(const QString &value) { return {Kind::Label, value}; }
    static AlbumFilter country(const QString &value) { return {Kind::Country, value}; }
    static AlbumFilter format(const QString &value) { return {Kind::Format, value}; }
    // The albums the label browser lists under the row of that name.
    static AlbumFilter labelRow(const QString &name) { return {Kind::LabelRow, name}; }

    // Genre: one of the album's genres. Label: the album's label or one of its tracks' labels.
    // Country: one of its tracks' countries (the album's own is not consulted). Format: part of the
    // album's format text. Label row: the album's label (or "Unknown" for none) has the row name's
    // grouping key (Text::foldKey), so accent and case variants of a label pass and the "Unknown" row
    // passes the albums without a label; the tracks' labels are not consulted.
    bool matches(const Album &album) const;

    // The filter chip of the tab bar: its symbol, and its text (genre and format upper-cased).
    QString chipSymbol() const;
    QString chipText() const;

    friend bool operator==(const AlbumFilter &, const AlbumFilter &) = default;
};

namespace AlbumFilters {

// The albums that pass the filter, in library order; all of them without a filter.
QList<Album> filtered(const QList<Album> &albums, const std::optional<AlbumFilter> &filter);

} // namespace AlbumFilters
