#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "core/MPDRecord.h"
#include "core/Track.h"

#include <QByteArrayView>
#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Turns MPD's song records into tracks and albums, and the albums into the rows of the browsers.
//
// Every function is pure: it keeps nothing, never fails and may run on any thread. Missing tags take
// their documented fallbacks; a record without "file" takes no part in the grouping.
namespace LibraryModel {

// Songs of one folder that a library listing names one after the other, read (readSongs) and made into the
// album they would form by themselves: the album's own texts from the first of them, their tracks numbered
// from 0, their genres and composers, and the sort key of the album's title. Grouping joins the runs of
// each folder.
struct FolderRun {
    Album album;
    std::optional<QCollatorSortKey> titleKey;
};

// One song record as a track. Each text field takes its tag ("Title", "Artist", "AlbumArtist", "Album",
// "file", "Genre", "Date", "Track", "Disc", "Composer", "Performer", "Conductor", "Label",
// "OriginalDate", "MUSICBRAINZ_TRACKID", "MUSICBRAINZ_ALBUMID", "RELEASECOUNTRY") or the empty text;
// the title falls back to "file", then to "?". The duration is "duration", or "Time" when the record has
// no "duration"; see readDuration.
Track makeTrack(const TrackId &id, qint64 pos, const MPDRecord &record);

// The title a track made from the record gets.
QString trackTitle(const MPDRecord &record);

// The songs of a listing's raw reply (MPDClient::sendRaw): the records that have a "file", read as
// MPDClient::parsePlaylist reads the same reply's lines, in runs of one folder. The values songs repeat are
// SharedTexts, so equal values share one text whatever part of the listing they come from, and so are the
// directories of the paths. Each run's track list holds no unused room.
QList<FolderRun> readSongs(QByteArrayView listing);

// The seconds of a duration tag: the whole text must be a number as the C library reads it in the C
// locale; anything else, and a negative, non-finite or absurdly long duration, reads as 0.
double readDuration(const QString &text);
double readDuration(QByteArrayView text);

// The entries of a "playlistinfo" reply, in MPD's order. An entry takes part when its "Pos" is a decimal
// integer (optional sign, digits, nothing else); its id is that text and its pos that number. Its songId is
// MPD's "Id" when that is a whole number of at least 0.
QList<Track> parseTracks(const QList<MPDRecord> &records);

// The folder an album is grouped under for a song file: the path without its last component, and for a
// track listed inside a cue sheet ("dir/album.cue/track0001") the folder that holds the sheet.
QString folderKey(const QString &file);

// Groups a library listing into one album per folder, sorted by title in title order (albums with equal
// titles by folder). An album's own fields come from the first record of its folder; its tracks keep the
// order of the listing and get the ids folder + "-" + n and the positions n, from 0.
QList<Album> groupIntoAlbums(const QList<MPDRecord> &records);
// The same for a listing read in parts (readSongs), the parts in listing order; their tracks move into the
// albums. Runs of one folder are joined in time linear in their tracks, however the folders take turns.
QList<Album> groupIntoAlbums(QList<QList<FolderRun>> parts);

// groupIntoAlbums for parts that come one after the other: each part is grouped as it comes, so that only
// the joining of split folders and the sort are left once the last one has come.
class AlbumGrouping {
public:
    // Adds the next part of the listing; its tracks move into the albums.
    void add(QList<FolderRun> part);
    // The albums of the parts added, as groupIntoAlbums gives them; the grouping is empty afterwards.
    QList<Album> take();

private:
    QHash<QString, qsizetype> m_albumOfFolder;
    QList<Album> m_albums;
    std::vector<QCollatorSortKey> m_titleKeys;
    // The later runs of each folder whose songs the listing does not name one after the other, by album.
    QHash<qsizetype, QList<Album>> m_laterRuns;
    // The albums' lists of genres and of composers, one of each: most albums share theirs with others.
    QSet<QStringList> m_lists;
};

// Splits a genre tag into genre names at " / ", ", ", "/" and ";" (in that order), trims each name of
// white space and asterisks, drops empty ones and upper-cases the first letter of each word
// ("rock; post-punk / new wave" -> Rock, Post-punk, New Wave). Repeats are kept.
QStringList parseGenres(const QString &tag);

// The browsers group names by Text::foldKey, so names that differ only in case or accents share a row.

// The name an album is listed under in the label browser: its label, "Unknown" when it has none.
QString labelGroupName(const Album &album);

// The label browser's rows: albums grouped by the key of labelGroupName, sorted by name in title order.
// A group is named by its first album.
QList<LabelInfo> allLabels(const QList<Album> &albums);

// The artist browser's rows: albums grouped by their artist; albums without one form a row with the
// empty name.
QList<ArtistInfo> allArtists(const QList<Album> &albums);

// The composer browser's rows: tracks grouped by composer (tracks without one are left out), each row
// with its track count and the tracks' whole genre tags.
QList<ComposerInfo> allComposers(const QList<Album> &albums);
// The same rows together with where each composer's tracks lie, so that a composer's tracks are read
// without going through the library again.
ComposerIndex composerIndex(const QList<Album> &albums);
// Whether the composer browser would list anyone: some track carries a composer.
bool hasComposers(const QList<Album> &albums);

// Every album's tracks, one album after the other.
QList<Track> allTracks(const QList<Album> &albums);

} // namespace LibraryModel

// Every member moves by a plain copy of its bytes.
Q_DECLARE_TYPEINFO(LibraryModel::FolderRun, Q_RELOCATABLE_TYPE);
