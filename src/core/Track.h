#pragma once

#include "core/MusicBrainzId.h"
#include "core/SharedText.h"
#include "core/SongPath.h"
#include "core/TrackId.h"

#include <QList>
#include <QString>

#include <optional>

// One song: a song of the library or an entry of MPD's queue, as MPD describes it in a reply record.
// A plain value; lists identify their tracks by `id`.
//
// Texts are the tags exactly as MPD reports them (an absent tag is the empty text). The texts songs repeat
// are SharedTexts, so that the songs of a library share them; a song's own texts, its title, its file and its
// MusicBrainz id, go with the song. `trackNumber` and `disc` keep any total after a slash and are never
// parsed. `duration` is in seconds, never negative nor infinite.
struct Track {
    // In the library: the album's folder key, "-" and the track's index within the album.
    // In the queue: the entry's "Pos" text.
    TrackId id;
    QString title; // the file path when the song has no title tag
    SharedText artist;
    SharedText albumArtist;
    SharedText album;
    SongPath file;  // relative to MPD's music folder
    qint64 pos = 0; // queue position, or the index within the album (from 0)
    // MPD's "Id" of a queue entry: it names the entry for as long as it stays queued, wherever it moves.
    // None for library tracks.
    std::optional<qint64> songId;
    double duration = 0;
    SharedText genre; // the whole tag, not split
    SharedText date;
    SharedText trackNumber;
    SharedText disc;
    SharedText composer;
    SharedText performer;
    SharedText conductor;
    SharedText label;
    SharedText originalDate;
    MusicBrainzId musicbrainzTrackId;
    SharedText musicbrainzAlbumId;
    SharedText country;
    qint64 rating = 0; // 0 to 5
    std::optional<qint64> dr;

    bool operator==(const Track &) const = default;
};

// Every member moves by a plain copy of its bytes.
Q_DECLARE_TYPEINFO(Track, Q_RELOCATABLE_TYPE);
