#pragma once

#include "core/Album.h"
#include "core/PlayHistory.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

// The rows of the home page, worked out from the library and the play history: the albums played most
// recently, one row for each of the most-listened genres, and a random sample of albums never played.
//
// An entry of the history belongs to the album grouped under its file's folder (LibraryModel::folderKey,
// so the tracks of a cue sheet count for the album that holds the sheet). Genres are weighed by the
// seconds played of the albums that carry them; a genre is keyed by its text trimmed of spaces and tabs
// and lower-cased, so spellings that differ only in case or end spaces weigh as one genre, titled by the
// first spelling met. When two albums share a folder (never in a grouped library) the first one counts.
struct HomeSections {
    struct GenreSection {
        QString genre;       // as first met, trimmed
        QList<Album> albums; // 2 to kRowAlbums, most played first, then in library order

        bool operator==(const GenreSection &) const = default;
    };

    static constexpr qsizetype kRecentAlbums = 20;
    static constexpr qsizetype kGenreRows = 8;
    static constexpr qsizetype kRowAlbums = 12;
    static constexpr qsizetype kUnplayedAlbums = 12;

    QList<Album> recentAlbums;         // newest play first, each album once
    QList<GenreSection> genreSections; // heaviest genre first; equal weights by their key
    QList<Album> unplayedAlbums;       // shuffled by `random`

    // Pure: reads only its arguments (and draws from `random`); any thread. `entries` oldest first.
    static HomeSections build(const QList<Album> &albums, const QList<PlayHistory::Entry> &entries,
                              QRandomGenerator &random);

    // The key a genre text is weighed and matched by: trimmed of spaces and tabs, lower-cased; empty
    // for a text of white space only.
    static QString genreKey(const QString &genre);
};
