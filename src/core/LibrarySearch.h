#pragma once

#include "core/Album.h"
#include "core/SearchResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The search of the library's artists, albums and tracks, over an index of their texts made once per
// library. Immutable once built: build it on any thread and search it from any number of threads.
//
// A query is the text trimmed of spaces and tabs at both ends, lower-cased and in canonical composed
// form (NFC); one of fewer than two characters (graphemes) finds nothing. A text matches when its
// lower-cased canonical form contains the query: precomposed and decomposed accents match each other,
// and nothing else is folded. Searched: album titles, album artists and each genre text of an album;
// track titles and track artists. An album matches through its title, artist or a genre; a track
// through its title or artist.
//
// Artists: an album that matches through its artist counts for that artist with all of its tracks; a
// matching track counts for its credited artist (its own, else the album's) when that name matches,
// unless it was already counted through its album's artist under the same name. Names are exact texts,
// so spellings that differ in case are two artists.
//
// Cost: the index holds each distinct text once, as UTF-8, in one block, so a search is one scan of that
// block plus one pass over the albums and tracks; a track costs it 8 bytes besides its texts.
class LibrarySearch {
public:
    explicit LibrarySearch(QList<Album> albums = {});

    const QList<Album> &albums() const { return m_albums; }
    // The same index over another value of the same albums: the same albums in the same order, with the
    // same texts and tracks, and other analysis values (DR, ratings) that results carry. Nothing is indexed
    // or copied again: the two share their index.
    LibrarySearch withAlbums(QList<Album> albums) const;

    SearchResult search(const QString &text) const;

    // The query of a text as described above; empty when it is too short to search.
    static QString queryOf(const QString &text);
    // The form texts and queries are compared in: lower-cased, canonical composition.
    static QString comparable(const QString &text);

private:
    struct AlbumTexts {
        int title = 0;
        int artist = 0;
        qsizetype firstGenre = 0; // in m_genreTexts
        qsizetype genreCount = 0;
        qsizetype firstTrack = 0; // in m_trackTexts
    };
    struct TrackTexts {
        int title = 0;
        int artist = 0;
    };

    // The distinct texts that contain the query, as flags by text number.
    std::vector<char> matchingTexts(const QString &query) const;

    // The texts of the albums, shared by every value of the same albums (withAlbums).
    struct Index {
        QByteArray texts;            // every distinct comparable text in UTF-8, each followed by a separator
        std::vector<quint32> starts; // where text n starts in texts; one more entry for the end
        std::vector<AlbumTexts> albumTexts;
        std::vector<int> genreTexts;
        std::vector<TrackTexts> trackTexts;
    };

    QList<Album> m_albums;
    std::shared_ptr<const Index> m_index;
};
