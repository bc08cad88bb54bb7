#pragma once

#include "core/Album.h"

#include <QHash>
#include <QList>
#include <QString>

// A track's version key to the number of *other* tracks of the library with the same key: 0 for a track
// found once; a key that occurs nowhere has no entry.
using VersionIndex = QHash<QString, qint64>;

// Which tracks of the library are versions of one another (the same song on several editions).
//
// Pure functions, safe on any thread.
namespace TrackVersions {

// Where a track lies in a list of albums: the album's index in the list and the track's in its tracks.
struct TrackPlace {
    qsizetype album = 0;
    qsizetype track = 0;

    bool operator==(const TrackPlace &) const = default;
};

// The tracks of a library by their track-title key (Text::trackTitleKey): for each key, the places of the
// tracks whose title has it, in library order (album by album, each album's tracks in order). It keeps
// the albums it was built from, so its places always point into `albums`; a caller that holds another
// list of albums checks `indexes()` before trusting it.
struct TitleIndex {
    QList<Album> albums;
    QHash<QString, QList<TrackPlace>> places;

    // True when the index was built from this very list (or an unchanged copy that shares its data).
    bool indexes(const QList<Album> &library) const;
};

// The version key of a track: its artist and its title, both lower-cased and diacritic-folded, joined by
// "|". The title then loses its trailing parenthesised groups, then its trailing bracketed groups, then one
// remaster suffix ("Héllo (Live) [Remastered]" by "Björk" -> "bjork|hello (live)"). Neither part is
// trimmed, so two titles that differ only in trailing spaces are different songs.
QString key(const QString &title, const QString &artist);

// The version index of every track of the albums, keyed by the track's own artist (not the album's).
// The albums are keyed side by side on the thread pool: folding and matching every title of a large
// library is the bulk of the work.
VersionIndex indexOf(const QList<Album> &albums);

// The title index of the albums, built in the calling thread; call it off the GUI thread for a large
// library.
TitleIndex titleIndexOf(const QList<Album> &albums);

// The version index from counts of how often each key occurs, summed over the given parts of a library.
VersionIndex indexFromCounts(const QList<VersionIndex> &keyCounts);

} // namespace TrackVersions
