#pragma once

#include "core/Album.h"

#include <QHash>
#include <QList>
#include <QString>

// A track's version key to the number of *other* tracks of the library with the same key. Only keys that
// several tracks share have an entry: a track found once, like a key that occurs nowhere, has none (a large
// library's keys are mostly of songs it holds once).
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
//
// A track costs the index 16 bytes: its place, found by the hash of its key; the tracks a hash finds are
// checked against the key, so that two keys of one hash never mix.
struct TitleIndex {
    // A track's place and the hash of its title key.
    struct KeyedPlace {
        size_t hash = 0;
        quint32 album = 0;
        quint32 track = 0;

        bool operator==(const KeyedPlace &) const = default;
    };

    QList<Album> albums;
    QList<KeyedPlace> places; // by hash, then in library order

    // True when the index was built from this very list (or an unchanged copy that shares its data).
    bool indexes(const QList<Album> &library) const;
    // The places of the tracks whose title key is `key`, in library order.
    QList<TrackPlace> placesOf(const QString &key) const;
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
// The version index from how often each key occurs in the whole library.
VersionIndex indexFromCounts(const VersionIndex &keyCounts);

} // namespace TrackVersions
