/*
 * Decides whether an album passes a filter by switching on the kind, and filters a list with it
 * while keeping the input order. Genre and Label compare Text::lower forms, Country and Format
 * compare toUpper forms, and LabelRow compares Text::foldKey of the label browser's group name.
 */
#include "ui/window/AlbumFilter.h"

#include "core/LibraryModel.h"
#include "core/Text.h"

#include <algorithm>
#include <functional>

namespace {

// Shared by the Label and Country cases; an album without tracks yields false.
bool anyTrack(const Album &album, const std::function<bool(const Track &)> &test)
{
    return std::any_of(album.tracks.cbegin(), album.tracks.cend(), test);
}

} // namespace

bool AlbumFilter::matches(const Album &album) const
{
    switch (kind) {
    case Kind::Genre: {
        // The wanted text is lowered once here rather than for every genre compared.
        const QString wanted = Text::lower(value);
        return std::any_of(album.genres.cbegin(), album.genres.cend(),
                           [&](const QString &genre) { return Text::lower(genre) == wanted; });
    }
    case Kind::Label: {
        const QString wanted = Text::lower(value);
        return Text::lower(album.label) == wanted ||
               anyTrack(album, [&](const Track &track) { return Text::lower(track.label) == wanted; });
    }
    case Kind::Country: {
        // Only track countries are tested; e.g. a filter "de" passes an album with any track whose
        // country text upper-cases to "DE".
        const QString wanted = value.toUpper();
        return anyTrack(album, [&](const Track &track) { return track.country.text().toUpper() == wanted; });
    }
    case Kind::Format:
        // Substring test on upper-cased text, so a "flac" filter passes "DSF / FLAC".
        return album.format().toUpper().contains(value.toUpper());
    case Kind::LabelRow:
        return Text::foldKey(LibraryModel::labelGroupName(album)) == Text::foldKey(value);
    }
    // Reached only for a kind outside the enumerators; such a filter passes no album.
    return false;
}

QString AlbumFilter::chipSymbol() const
{
    switch (kind) {
    case Kind::Genre:
        return QStringLiteral("tag.fill");
    case Kind::Label:
    case Kind::LabelRow:
        return QStringLiteral("building.2");
    case Kind::Country:
        return QStringLiteral("globe");
    case Kind::Format:
        return QStringLiteral("waveform");
    }
    return {};
}

QString AlbumFilter::chipText() const
{
    // e.g. a genre "jazz" chip reads "JAZZ", while label and country values keep their own case.
    return (kind == Kind::Genre || kind == Kind::Format) ? value.toUpper() : value;
}

namespace AlbumFilters {

QList<Album> filtered(const QList<Album> &albums, const std::optional<AlbumFilter> &filter)
{
    // Without a filter the input list is returned unchanged.
    if (!filter)
        return albums;
    QList<Album> result;
    std::copy_if(albums.cbegin(), albums.cend(), std::back_inserter(result),
                 [&](const Album &album) { return filter->matches(album); });
    return result;
}

} // namespace AlbumFilters
