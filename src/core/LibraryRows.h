#pragma once

#include "core/Album.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the label, artist and composer browsers, computed from the library's albums by
// LibraryModel::allLabels, allArtists and allComposers. Each row's `id` is its folded grouping key
// (Text::foldKey of the name): names that differ only in case or accents share one row.

// A name (a label or an artist) with the albums grouped under it.
struct AlbumGroupInfo {
    QString id;
    QString name;
    qint64 albumCount = 0;
    qint64 trackCount = 0;
    QList<Album> albums; // in library order

    bool operator==(const AlbumGroupInfo &) const = default;
};

// One record label with the albums that carry it.
struct LabelInfo : AlbumGroupInfo {};

// One album artist with their albums.
struct ArtistInfo : AlbumGroupInfo {};

// One composer with the number of their tracks and the genre tags of those tracks.
struct ComposerInfo {
    QString id;
    QString name;
    qint64 trackCount = 0;
    QStringList genres; // whole tags, each once, in code-point order

    bool operator==(const ComposerInfo &) const = default;
};

// Where a track lies in a list of albums: the album's position, then the track's within the album.
struct TrackPosition {
    int album = 0;
    int track = 0;
};

// The composer rows with the tracks of each: the positions of its tracks by ComposerInfo::id, in
// library order.
struct ComposerIndex {
    QList<ComposerInfo> composers;
    QHash<QString, QList<TrackPosition>> tracks;
};
