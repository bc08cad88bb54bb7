#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <QList>
#include <QString>

// What a search of the library found: matching albums, artists and tracks. The albums and tracks are
// positions in the searched list, which the result shares, so a result of many thousand tracks costs
// no copies of them.
struct SearchResult {
    struct Artist {
        QString name; // exactly as tagged, letter case included
        qint64 albumCount = 0;
        qint64 trackCount = 0;

        bool operator==(const Artist &) const = default;
    };
    struct TrackAt {
        qsizetype album = 0; // position in `searched`
        qsizetype track = 0; // position in that album's tracks
    };

    QList<Album> searched;   // the list that was searched
    QList<qsizetype> albums; // in the order of `searched`
    QList<Artist> artists;   // most tracks first; equal counts in the order met
    QList<TrackAt> tracks;   // in album order, then in each album's track order

    bool isEmpty() const { return albums.isEmpty() && artists.isEmpty() && tracks.isEmpty(); }
    const Album &album(qsizetype n) const { return searched[albums[n]]; }
    const Track &track(qsizetype n) const
    {
        const TrackAt &at = tracks[n];
        return searched[at.album].tracks[at.track];
    }
};
