#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <QList>
#include <QString>

// The other copies of one track in the library, as the track detail page lists them: the same song on
// other editions or albums, and other tracks of the same album whose titles give the same key.
//
// Pure functions, safe on any thread. A pass walks every track of the library, so callers with a large
// library run it on the thread pool.
namespace OtherVersions {

// One copy of the track.
struct TrackVersion {
    QString id;     // the copy's file (its MPD path)
    Track track;    // the copy
    Album album;    // the album that holds it
    QString format; // that album's format ("FLAC / MP3")
};

// Two folded artist names (Text::foldKey) name the same performer: they are equal, either is empty, or
// the shorter stands in the longer as whole words ("quartet" in "the quartet", not "a" in "abba").
bool artistsMatch(const QString &a, const QString &b);

// Every other track of allAlbums (a file other than the track's) whose title has the track's title key
// (Text::trackTitleKey) and whose artist matches the track's (artistsMatch), sorted by format, then by
// album title, in plain code-point order; equal ones keep library order.
QList<TrackVersion> findOtherVersions(const Track &track, const QList<Album> &allAlbums);

} // namespace OtherVersions
