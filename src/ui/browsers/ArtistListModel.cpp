#include "ui/browsers/ArtistListModel.h"

#include "core/LibraryModel.h"
#include "ui/browsers/BrowserFilter.h"

ArtistListModel::Rows ArtistListModel::build(const QList<Album> &albums)
{
    Rows rows;
    rows.artists = LibraryModel::allArtists(albums);
    rows.keys = BrowserFilter::keysOf(rows.artists);
    return rows;
}

void ArtistListModel::setRows(Rows rows)
{
    replaceRows(std::move(rows.keys), [&] { m_artists = std::move(rows.artists); });
}
