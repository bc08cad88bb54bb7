#pragma once

#include "core/Album.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace test {

// A small music library of generated 10-second tones with full tags, made once per build tree with ffmpeg
// and reused by every test (see musicLibrary()). Paths are relative to the library folder, as MPD reports
// them in "file:" lines. Its exact contents, which tests may rely on:
//
// "Aurora Fields/Northern Lights/" FLAC 44.1 kHz/16-bit, album "Northern Lights", album artist and artist
//     "Aurora Fields", date "2015-03-02", original date "2015", genre "Rock / Pop", composer "Ada Fields",
//     performer "Aurora Fields", label "Polar Records", disc 1/1:
//       01 Morning Frost.flac, 02 Harbour Lights.flac, 03 Slow Thaw (Live).flac  (tracks 1-3 of 3)
// "Aurora Fields/Northern Lights (2021 Remaster)/" FLAC 96 kHz/24-bit, the same album, artists, titles and
//     tracks as above (a second edition), date "2021-05-07", original date "2015", label "Polar Records"
// "The Quiet Hours/Night Transit/" MP3 192 kbit/s, album artist and artist "The Quiet Hours", date "2009",
//     original date "2009", genre "Electronic; Ambient", composer "Jon Halden", label "Driftwood", two discs:
//       1-01 Departure Board.mp3 (disc 1/2, track 1/2), 1-02 Sodium Glow.mp3 (disc 1/2, track 2/2),
//       2-01 Last Train Home.mp3 (disc 2/2, track 1/1)
//     MPD reads no performer from ID3 tags, so these tracks have none.
// "Various Artists/Café Sessions/" FLAC 44.1 kHz/16-bit, album artist "Various Artists", date "1998",
//     original date "1996", genre "Jazz, Soul", label "Rue Verte", disc 1/1:
//       01 Été indien.flac (artist and performer "Zoë Martin", composer "Joe Dassin")
//       02 Naïve Song.flac (artist and performer "Björn Ødegaard", composer "Björn Ødegaard")
//
// Every album has its own MusicBrainz album id and every track its own MusicBrainz track id (see tracks()).
struct LibraryTrack {
    QString file;
    QString title;
    QString artist;
    QString albumArtist;
    QString album;
    QString date;
    QString originalDate;
    int track = 0;
    int trackTotal = 0;
    int disc = 0;
    int discTotal = 0;
    QString genre;
    QString composer;
    QString performer; // empty for the MP3 album
    QString label;
    QString musicBrainzAlbumId;
    QString musicBrainzTrackId;
    QString format; // MPD's "Format:" of the decoded source, e.g. "96000:24:2"
};

// Every track of the library, in the order of the listing above.
const QList<LibraryTrack> &libraryTracks();

// The album of one folder of the library (e.g. "Aurora Fields/Northern Lights"), as a library load groups
// it: id and folder set, and the folder's tracks in listing order with their file, title, artist, album
// artist and album. Other fields keep their defaults.
Album libraryAlbum(const QString &folder);

// The library folder, generated on first use (in a temporary folder that is then renamed into place, so
// test processes running side by side never see half a library). Fails the calling test when ffmpeg fails.
QString musicLibrary();

// The files of the tracks, in order.
QStringList filesOf(const QList<Track> &tracks);

// Copies every file below `from` to the same place below `to`, making folders as needed (e.g. a copy of
// musicLibrary() that a test may add songs or images to). False when a folder or a file could not be made.
bool copyFolder(const QString &from, const QString &to);

} // namespace test
