/*
 * Builds the artist rows and their search keys from the library's album artists.
 */
#include "ui/browsers/ArtistListModel.h"

#include "core/LibraryModel.h"

ArtistListModel::Rows ArtistListModel::build(const QList<Album> &albums)
{
    return rowsOf(LibraryModel::allArtists(albums));
}
