#pragma once

#include "ui/browsers/AlbumGroupListModel.h"

// The rows of the artist list: the library's album artists.
class ArtistListModel : public AlbumGroupListModel<ArtistInfo> {
public:
    // The rows of a library's albums with their keys. Pure; runs on any thread.
    static Rows build(const QList<Album> &albums);

    using AlbumGroupListModel::AlbumGroupListModel;

    const ArtistInfo &artist(int row) const { return group(row); }
};
