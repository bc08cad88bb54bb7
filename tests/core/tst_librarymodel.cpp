/*
 * Tests the library model's static helpers against small, hand-made MPD replies. These cover
 * building one track from a record, reading durations and positions, folder keys, genre splitting,
 * grouping records into sorted albums, the byte reader that cuts a listing into folder runs, and
 * the label, artist, composer and track lists built from albums. Helpers in the anonymous
 * namespace turn "key: value" lines into records and albums or rows into one-line outlines, so
 * each case compares a few strings. Two free functions read one listing two ways, as bytes in
 * parts and as decoded lines, and several tests require both to give equal albums.
 */
#include "core/LibraryModel.h"

#include "core/MPDClient.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace {

// The records of a reply, split the way MPD's replies are read: "key: value" lines, a new record at
// every "file" line, lines before the first "file" line forming a record of their own.
QList<MPDRecord> records(const QStringList &lines)
{
    QList<MPDRecord> result;
    MPDRecord current;
    for (const QString &line : lines) {
        // indexOf gives -1 when a line has no colon. left(-1) then yields the whole line as the
        // key, and mid(0) yields the whole line as the value. For "Title:" the key is "Title" and
        // the value is empty.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString key = line.left(colon).trimmed();
        // A record is closed only by a "file" key arriving while the current record holds
        // something. So a "file" line at the very start opens the first song rather than emitting
        // an empty record.
        if (key == QLatin1String("file") && !current.isEmpty()) {
            result.append(current);
            current.clear();
        }
        current.insert(key, line.mid(colon + 1).trimmed());
    }
    // Flushes the last record; no lines at all give an empty list.
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Only the first record is used, and an empty record is returned when there are no lines. This
// lets a case such as {"Artist: Someone"} build a record that has no file.
MPDRecord record(const QStringList &lines)
{
    const QList<MPDRecord> all = records(lines);
    return all.isEmpty() ? MPDRecord() : all.first();
}

// One line per album: "title @folder: file, file, ...", in the albums' order.
QStringList outline(const QList<Album> &albums)
{
    // Example: an album titled "Apple" in folder "A" holding one track gives "Apple @A: A/1.flac".
    // An empty title and top-level folder give " @: loose.mp3, other.mp3".
    QStringList lines;
    for (const Album &album : albums) {
        QStringList files;
        for (const Track &track : album.tracks)
            files << track.file;
        lines
            << QStringLiteral("%1 @%2: %3").arg(album.title, album.folder, files.join(QStringLiteral(", ")));
    }
    return lines;
}

// The title is set equal to the id, and only artist, label and the number of tracks matter to the
// list tests that use it.
Album albumOf(const QString &id, const QString &artist, const QString &label, const QList<Track> &tracks)
{
    return test::AlbumBuilder(id).title(id).artist(artist).label(label).tracks(tracks);
}

// Builds an album whose tracks carry nothing but a duration, for the formattedDuration cases.
Album albumOfLength(const QList<double> &durations)
{
    QList<Track> tracks;
    for (const double duration : durations)
        tracks << test::TrackBuilder().duration(duration);
    return test::AlbumBuilder(QString()).tracks(tracks);
}

// Builds an album whose tracks carry only file paths, for the format cases.
Album albumOfFiles(const QStringList &files)
{
    QList<Track> tracks;
    for (const QString &file : files)
        tracks << test::TrackBuilder(file);
    return test::AlbumBuilder(QString()).tracks(tracks);
}

// Builds a track with only a composer and a genre, for the composer list test.
Track composedTrack(const QString &composer, const QString &genre)
{
    return test::TrackBuilder().composer(composer).genre(genre);
}

// "name: albums/tracks [album ids]" per row of a label or artist list.
template <typename Row> QStringList rowsOutline(const QList<Row> &rows)
{
    // Works for any row type with name, albumCount, trackCount and albums. Example: the folded
    // unknown label with albums a1 and a2 holding three tracks reads "Unknown: 2/3 [a1,a2]".
    QStringList lines;
    for (const Row &row : rows) {
        QStringList ids;
        for (const Album &album : row.albums)
            ids << album.id;
        lines << QStringLiteral("%1: %2/%3 [%4]")
                     .arg(row.name)
                     .arg(row.albumCount)
                     .arg(row.trackCount)
                     .arg(ids.join(QLatin1Char(',')));
    }
    return lines;
}

} // namespace

// The albums of a listing's bytes read as a library load reads them: cut into parts of `songsPerPart` songs
// (all in one part for 0), each part's songs read by itself.
QList<Album> albumsReadFromBytes(const QByteArray &listing, int songsPerPart)
{
    // Collects the byte offset of every line that begins exactly with "file:". Only those offsets
    // can become cut points, so a part always starts at a song.
    QList<qsizetype> songStarts;
    // The step moves start just past the next line feed.
    for (qsizetype start = 0; start < listing.size(); start = listing.indexOf('\n', start) + 1) {
        if (listing.sliced(start).startsWith("file:"))
            songStarts.append(start);
        // Without this break, a last line lacking a line feed would make indexOf return -1 and
        // reset start to 0, looping forever.
        if (listing.indexOf('\n', start) < 0)
            break;
    }
    // The first cut is 0, so any lines before the first song go with the first part.
    QList<qsizetype> cuts{0};
    // Every songsPerPart-th song start becomes a cut, and 0 skips the loop. Example: five songs
    // with songsPerPart 2 give cuts at 0, songStarts[2], songStarts[4] and the end, which makes
    // parts of 2, 2 and 1 songs.
    for (qsizetype n = songsPerPart; songsPerPart > 0 && n < songStarts.size(); n += songsPerPart)
        cuts.append(songStarts[n]);
    cuts.append(listing.size());
    QList<QList<LibraryModel::FolderRun>> parts;
    // Each part's slice is read by readSongs on its own. Joining the runs of different parts into
    // one album is left to groupIntoAlbums.
    for (qsizetype n = 0; n + 1 < cuts.size(); ++n)
        parts.append(LibraryModel::readSongs(QByteArrayView(listing).sliced(cuts[n], cuts[n + 1] - cuts[n])));
    return LibraryModel::groupIntoAlbums(std::move(parts));
}

// The albums of the same bytes read the way every other reply is: decoded line by line into records.
QList<Album> albumsReadFromLines(const QByteArray &listing)
{
    // Empty lines are dropped, and each remaining line is decoded from UTF-8 before
    // MPDClient::parsePlaylist turns the lines into records.
    QStringList lines;
    for (const QByteArray &line : listing.split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    return LibraryModel::groupIntoAlbums(MPDClient::parsePlaylist(lines));
}

// Each private slot is one Qt Test case. A slot ending in _data fills rows that QFETCH reads in
// the slot of the same name.
class LibraryModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void makeTrackTakesEveryTag()
    {
        // The id and position are passed in, so the record's "Pos: 7" must not override them. The
        // Time line must lose to the more precise duration line.
        const Track track = LibraryModel::makeTrack(QStringLiteral("Jazz/Kind-3"), 3,
                                                    record({"file: Jazz/Kind/01 So What.flac",
                                                            "Title: So What",
                                                            "Artist: Miles Davis",
                                                            "AlbumArtist: Miles Davis Sextet",
                                                            "Album: Kind of Blue",
                                                            "duration: 562.125",
                                                            "Time: 562",
                                                            "Genre: Jazz; Modal",
                                                            "Date: 1959-08-17",
                                                            "Track: 1/5",
                                                            "Disc: 1/1",
                                                            "Composer: Miles Davis",
                                                            "Performer: John Coltrane",
                                                            "Conductor: Nobody",
                                                            "Label: Columbia",
                                                            "OriginalDate: 1959",
                                                            "MUSICBRAINZ_TRACKID: t-1",
                                                            "MUSICBRAINZ_ALBUMID: a-1",
                                                            "RELEASECOUNTRY: US",
                                                            "Pos: 7",
                                                            "Format: 44100:16:2"}));
        QCOMPARE(track.id, QStringLiteral("Jazz/Kind-3"));
        QCOMPARE(track.pos, 3);
        QCOMPARE(track.title, QStringLiteral("So What"));
        QCOMPARE(track.artist, QStringLiteral("Miles Davis"));
        QCOMPARE(track.albumArtist, QStringLiteral("Miles Davis Sextet"));
        QCOMPARE(track.album, QStringLiteral("Kind of Blue"));
        QCOMPARE(track.file, QStringLiteral("Jazz/Kind/01 So What.flac"));
        QCOMPARE(track.duration, 562.125);
        QCOMPARE(track.genre, QStringLiteral("Jazz; Modal"));
        QCOMPARE(track.date, QStringLiteral("1959-08-17"));
        QCOMPARE(track.trackNumber, QStringLiteral("1/5"));
        QCOMPARE(track.disc, QStringLiteral("1/1"));
        QCOMPARE(track.composer, QStringLiteral("Miles Davis"));
        QCOMPARE(track.performer, QStringLiteral("John Coltrane"));
        QCOMPARE(track.conductor, QStringLiteral("Nobody"));
        QCOMPARE(track.label, QStringLiteral("Columbia"));
        QCOMPARE(track.originalDate, QStringLiteral("1959"));
        QCOMPARE(track.musicbrainzTrackId, QStringLiteral("t-1"));
        QCOMPARE(track.musicbrainzAlbumId, QStringLiteral("a-1"));
        QCOMPARE(track.country, QStringLiteral("US"));
        // No tag in the record sets a rating or a dynamic range, so both keep their empty
        // defaults.
        QCOMPARE(track.rating, 0);
        QVERIFY(!track.dr.has_value());
    }

    void makeTrackTitleFallsBack_data()
    {
        // The title comes from the Title tag, then the file path, then "?" when the record has
        // neither.
        QTest::addColumn<MPDRecord>("record");
        QTest::addColumn<QString>("title");
        QTest::newRow("title tag") << record({"file: a/b.flac", "Title: Song"}) << "Song";
        QTest::newRow("no title: the file path") << record({"file: a/b.flac"}) << "a/b.flac";
        QTest::newRow("neither title nor file") << record({"Artist: Someone"}) << "?";
        // The records helper trims "Title:" to an empty value, and makeTrack keeps that empty
        // title instead of falling back to the path.
        QTest::newRow("an empty title counts as a title") << record({"file: a/b.flac", "Title:"}) << "";
    }
    void makeTrackTitleFallsBack()
    {
        QFETCH(MPDRecord, record);
        QFETCH(QString, title);
        QCOMPARE(LibraryModel::makeTrack(QStringLiteral("x"), 0, record).title, title);
    }

    void makeTrackDuration_data()
    {
        // "duration" wins over "Time", and "Time" is read only when "duration" is absent. A
        // present but unreadable "duration" yields 0 rather than falling back to "Time". Negative,
        // infinite, NaN and too-large values all read as 0.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("seconds");
        QTest::newRow("duration preferred to Time") << QStringList{"duration: 245.5", "Time: 246"} << 245.5;
        QTest::newRow("Time in whole seconds") << QStringList{"Time: 245"} << 245.0;
        QTest::newRow("bad duration does not fall back to Time")
            << QStringList{"duration: n/a", "Time: 245"} << 0.0;
        QTest::newRow("neither") << QStringList{} << 0.0;
        QTest::newRow("exponent") << QStringList{"duration: 1.5e2"} << 150.0;
        // Hexadecimal floating point is accepted: 0x1p4 is 1 times 2 to the 4th, that is 16.
        QTest::newRow("hexadecimal") << QStringList{"duration: 0x1p4"} << 16.0;
        QTest::newRow("plus sign") << QStringList{"duration: +12"} << 12.0;
        QTest::newRow("empty") << QStringList{"duration:"} << 0.0;
        QTest::newRow("comma is not a decimal point") << QStringList{"duration: 3,5"} << 0.0;
        QTest::newRow("trailing text") << QStringList{"duration: 12s"} << 0.0;
        QTest::newRow("negative") << QStringList{"duration: -5"} << 0.0;
        QTest::newRow("infinity") << QStringList{"duration: inf"} << 0.0;
        QTest::newRow("not a number") << QStringList{"duration: nan"} << 0.0;
        // A finite value this large still reads as 0.
        QTest::newRow("absurdly long") << QStringList{"duration: 1e300"} << 0.0;
        // Arabic-Indic digits are not taken as a number; only ASCII digits count.
        QTest::newRow("non-ASCII digits") << QStringList{QString::fromUtf8("duration: \u0661\u0662")} << 0.0;
    }
    void makeTrackDuration()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, seconds);
        // Every row starts with a file line, so records() yields one song record that carries the
        // row's duration lines.
        lines.prepend(QStringLiteral("file: a.flac"));
        QCOMPARE(LibraryModel::makeTrack(QStringLiteral("x"), 0, record(lines)).duration, seconds);
    }

    // The whole text must be the number: white space on either side, or a trailing NUL character,
    // makes it unreadable.
    void durationTextMustBeWholeNumber()
    {
        // The parser trims values; a record built otherwise must not gain a number from white space.
        QCOMPARE(LibraryModel::readDuration(QStringLiteral(" 12")), 0.0);
        // Trailing white space is rejected just like leading white space.
        QCOMPARE(LibraryModel::readDuration(QStringLiteral("12 ")), 0.0);
        QCOMPARE(LibraryModel::readDuration(QStringLiteral("12\u0000")), 0.0);
    }

    void parseTracksKeepsIntegerPositions_data()
    {
        // A position is kept only when its text is an optional single sign followed by ASCII
        // digits that fit in a signed 64-bit integer. Any other entry is dropped.
        QTest::addColumn<QString>("pos");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "12" << true << qint64(12);
        QTest::newRow("plus sign") << "+3" << true << qint64(3);
        QTest::newRow("minus sign") << "-1" << true << qint64(-1);
        // The largest qint64 is still kept; the next row, one higher, overflows and drops the
        // entry.
        QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("out of range") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("leading space") << " 1" << false << qint64(0);
        QTest::newRow("fraction") << "1.0" << false << qint64(0);
        QTest::newRow("no digits") << "-" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        QTest::newRow("hexadecimal") << "0x1" << false << qint64(0);
    }
    void parseTracksKeepsIntegerPositions()
    {
        QFETCH(QString, pos);
        QFETCH(bool, kept);
        QFETCH(qint64, value);
        // Built directly rather than through records() so the Pos text reaches parseTracks
        // untrimmed, as in " 1". The two neighbours show that a rejected entry drops only itself.
        MPDRecord entry{{QStringLiteral("file"), QStringLiteral("b.flac")}, {QStringLiteral("Pos"), pos}};
        const QList<Track> tracks = LibraryModel::parseTracks(
            {record({"file: a.flac", "Pos: 0"}), entry, record({"file: c.flac", "Pos: 2"})});
        QStringList files;
        for (const Track &track : tracks)
            files << track.file;
        QCOMPARE(files,
                 kept ? QStringList({"a.flac", "b.flac", "c.flac"}) : QStringList({"a.flac", "c.flac"}));
        if (kept) {
            QCOMPARE(tracks[1].id, pos); // the text exactly as received
            QCOMPARE(tracks[1].pos, value);
        }
    }

    void parseTracksDropsEntriesWithoutPosition()
    {
        // records() yields four entries: the "volume" record, b.flac with Pos 1 and Id 9,
        // no-pos.flac, and a.flac with Pos 0. The first and third have no position and are
        // dropped.
        const QList<Track> tracks =
            LibraryModel::parseTracks(records({"volume: 100", "file: b.flac", "Pos: 1", "Id: 9",
                                               "file: no-pos.flac", "file: a.flac", "Pos: 0"}));
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].file, QStringLiteral("b.flac")); // MPD's order, not sorted by position
        // The id comes from the Pos text "1", not from "Id: 9".
        QCOMPARE(tracks[0].id, QStringLiteral("1"));
        QCOMPARE(tracks[1].file, QStringLiteral("a.flac"));
        QCOMPARE(tracks[1].pos, 0);
    }

    void folderKey_data()
    {
        // The folder is the path up to the last slash. When the last folder component ends in
        // ".cue", in any case, that one component is removed too, so cue sheet tracks belong to
        // the sheet's folder.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::newRow("folder") << "Rock/Album/01.flac"
                                << "Rock/Album";
        QTest::newRow("top of the music folder") << "01.flac"
                                                 << "";
        QTest::newRow("cue sheet track") << "Rock/Album/disc.cue/track0001"
                                         << "Rock/Album";
        QTest::newRow("cue sheet in capitals") << "Rock/Album/DISC.CUE/track0001"
                                               << "Rock/Album";
        QTest::newRow("cue sheet at the top") << "disc.cue/track0001"
                                              << "";
        // The rule looks only at the name, so a folder ending in ".Cue" that holds ordinary files
        // is also removed, giving "Rock".
        QTest::newRow("folder named like a sheet") << "Rock/Live.Cue/01.flac"
                                                   << "Rock";
        QTest::newRow("only one component goes") << "a.cue/b.cue/track0001"
                                                 << "a.cue";
        // Only a ".cue" suffix counts; "Cue" at the start of a name keeps the folder.
        QTest::newRow("cue in the middle of a name") << "Rock/Cueva/01.flac"
                                                     << "Rock/Cueva";
    }
    void folderKey()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QCOMPARE(LibraryModel::folderKey(file), folder);
    }

    void groupIntoAlbums_data()
    {
        // Albums are one per folder key and sorted by title, then by folder. The title comes from
        // the first record's Album tag, or the folder when that record has no tag.
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("albums");
        QTest::newRow("one album per folder, sorted by title")
            << QStringList{"directory: B", "file: B/1.flac", "Album: Zebra",   "file: B/2.flac",
                           "Album: Zebra", "directory: A",   "file: A/1.flac", "Album: Apple"}
            << QStringList{"Apple @A: A/1.flac", "Zebra @B: B/1.flac, B/2.flac"};
        QTest::newRow("cue sheet tracks join the sheet's folder")
            << QStringList{"file: Live/show.flac", "Album: Live", "file: Live/show.cue/track0001",
                           "Album: Live", "file: Live/SHOW.CUE/track0002"}
            << QStringList{"Live @Live: Live/show.flac, Live/show.cue/track0001, Live/SHOW.CUE/track0002"};
        // Both top-level files share the empty folder key, so they form one album titled from the
        // first record's "Singles".
        QTest::newRow("files at the top form one album")
            << QStringList{"file: loose.mp3", "Album: Singles", "file: other.mp3", "Album: Other"}
            << QStringList{"Singles @: loose.mp3, other.mp3"};
        // The first top-level record has no Album tag and the folder is empty, so the title is
        // empty even though a later record has "Other".
        QTest::newRow("top album without album tag has an empty title")
            << QStringList{"file: loose.mp3", "file: other.mp3", "Album: Other"}
            << QStringList{" @: loose.mp3, other.mp3"};
        QTest::newRow("folder without album tag is titled by its folder")
            << QStringList{"file: Rock/Untagged/1.flac"}
            << QStringList{"Rock/Untagged @Rock/Untagged: Rock/Untagged/1.flac"};
        QTest::newRow("a later album tag neither splits nor renames")
            << QStringList{"file: X/1.flac", "Album: First", "file: X/2.flac", "Album: Second"}
            << QStringList{"First @X: X/1.flac, X/2.flac"};
        QTest::newRow("tracks keep listing order across interleaved folders")
            << QStringList{"file: A/2.flac", "Album: A", "file: B/1.flac", "Album: B", "file: A/1.flac"}
            << QStringList{"A @A: A/2.flac, A/1.flac", "B @B: B/1.flac"};
        // "Same" and "same" compare equal as titles, so the folder decides and M comes before Z.
        QTest::newRow("equal titles ordered by folder")
            << QStringList{"file: Z/1.flac", "Album: Same", "file: M/1.flac", "Album: same"}
            << QStringList{"same @M: M/1.flac", "Same @Z: Z/1.flac"};
        // "Écho" sorts as "echo", after "delta", and "beta" sorts before "delta" despite starting
        // in lower case.
        QTest::newRow("title order ignores case and accents")
            << QStringList{"file: 1/a", "Album: beta",  "file: 2/a", QString::fromUtf8("Album: \u00c9cho"),
                           "file: 3/a", "Album: Alpha", "file: 4/a", "Album: delta"}
            << QStringList{"Alpha @3: 3/a", "beta @1: 1/a", "delta @4: 4/a",
                           QString::fromUtf8("\u00c9cho @2: 2/a")};
        // The "directory" and "Last-Modified" lines form a leading record with no file, which
        // grouping skips.
        QTest::newRow("records without a file are skipped")
            << QStringList{"directory: A", "Last-Modified: 2024-01-01", "file: A/1.flac", "Album: A"}
            << QStringList{"A @A: A/1.flac"};
        QTest::newRow("empty listing") << QStringList{} << QStringList{};
    }
    void groupIntoAlbums()
    {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, albums);
        // The listing lines go through records(), and the grouped albums are compared as outlines.
        QCOMPARE(outline(LibraryModel::groupIntoAlbums(records(listing))), albums);
    }

    // A load reads its pages as bytes, in parts: the albums must be those of the records.
    void readingBytesGroupsAsTheRecords_data() { groupIntoAlbums_data(); }
    // Reuses the grouping rows but ignores their expected albums column. The expectation is
    // whatever the line reader makes, so the check is that both readers agree.
    void readingBytesGroupsAsTheRecords()
    {
        QFETCH(QStringList, listing);
        // The trailing line feed makes the last line end like the others.
        const QByteArray bytes = listing.join(QLatin1Char('\n')).toUtf8() + '\n';
        const QList<Album> expected = albumsReadFromLines(bytes);
        // 0 reads the listing in one part, 1 gives each song its own part, and 2 cuts after every
        // second song.
        for (const int songsPerPart : {0, 1, 2})
            QCOMPARE(albumsReadFromBytes(bytes, songsPerPart), expected);
    }

    void readingBytesReadsTheLinesAsTheParser_data()
    {
        // Each row is raw bytes with quirks the line parser handles in its own way. The byte
        // reader must produce the same albums for all of them.
        QTest::addColumn<QByteArray>("listing");
        QTest::newRow("spaces and tabs around keys and values")
            << QByteArray(" file :\t A/1.flac \t\n\tAlbum:  Two  Words \nTitle:\n");
        QTest::newRow("a repeated key keeps its last value")
            << QByteArray("file: A/1.flac\nTitle: one\nTitle: two\nAlbum: X\nAlbum: Y\n");
        // A listing without a final line feed exercises the break in albumsReadFromBytes that
        // stops at the last line.
        QTest::newRow("lines without a colon, empty lines, no last line feed")
            << QByteArray("file: A/1.flac\nno colon here\n\n\nAlbum: X\nfile: A/2.flac\nTitle: end");
        QTest::newRow("colons inside values")
            << QByteArray("file: A/1: the start.flac\nTitle: Part 1: Dawn\n");
        // The literal is split after the escapes because a C++ hex escape consumes every following
        // hex digit. Without the split, "\xfe" followed by "2" would form one escape.
        QTest::newRow("invalid UTF-8 and a carriage return")
            << QByteArray("file: A/\xff\xfe.flac\nAlbum: Caf\xc3\nTitle: T\r\nfile: A/\xff\xfe"
                          "2.flac\nAlbum: Caf\xc3\n");
        QTest::newRow("a key that is not a tag, and a near miss")
            << QByteArray("file: A/1.flac\nalbum: lower case\nAlbumArtistSort: X\nTitle : Spaced key\n");
        QTest::newRow("equal values shared between songs, then a change")
            << QByteArray("file: A/1.flac\nAlbum: X\nGenre: Rock\nfile: A/2.flac\nAlbum: X\nfile: "
                          "A/3.flac\nAlbum: Y\nGenre: Rock\n");
        QTest::newRow("a file in the top folder, then in a cue sheet, then back")
            << QByteArray("file: top.flac\nfile: B/x.cue/track0001\nfile: B/y.flac\nfile: "
                          "B/x.cue/track0002\nfile: top2.flac\n");
    }
    void readingBytesReadsTheLinesAsTheParser()
    {
        QFETCH(QByteArray, listing);
        const QList<Album> expected = albumsReadFromLines(listing);
        // Guards against two empty lists comparing equal and letting the case pass without reading
        // anything.
        QVERIFY(!expected.isEmpty());
        for (const int songsPerPart : {0, 1, 2})
            QCOMPARE(albumsReadFromBytes(listing, songsPerPart), expected);
    }

    void songsReadFromBytesShareEqualTexts()
    {
        // Both songs are in folder A, so readSongs returns a single folder run holding two tracks.
        const QList<LibraryModel::FolderRun> runs = LibraryModel::readSongs(
            "file: A/1.flac\nAlbum: Shared Title\nArtist: Shared Artist\nTitle: One\n"
            "file: A/2.flac\nAlbum: Shared Title\nArtist: Shared Artist\nTitle: Two\n");
        QCOMPARE(runs.size(), 1);
        const QList<Track> &tracks = runs[0].album.tracks;
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[1].album, QStringLiteral("Shared Title"));
        // Pointer equality: the second song's album and artist must reuse the first song's
        // character data, not just equal it.
        QCOMPARE(tracks[1].album.text().constData(), tracks[0].album.text().constData());
        QCOMPARE(tracks[1].artist.text().constData(), tracks[0].artist.text().constData());
    }

    // The songs' own texts, their titles and file names, are packed in blocks that the songs of a listing
    // share, so that they go with the library; each reads as made, changes alone and outlives the rest.
    void songsOwnTextsArePackedTogetherAndOutliveTheRest()
    {
        // Declared outside the inner scope so it survives the destruction of the runs it is copied
        // from.
        Track kept;
        {
            QList<LibraryModel::FolderRun> runs = LibraryModel::readSongs(
                "file: A/1 - Éa.flac\nTitle: Éa\nfile: A/2.flac\nTitle: Two\nfile: B/3.flac\nTitle: Three\n");
            QCOMPARE(runs.size(), 2);
            const Track &first = runs[0].album.tracks[0];
            const Track &second = runs[0].album.tracks[1];
            const Track &third = runs[1].album.tracks[0];
            // A copy shares its text's block.
            const auto blockOf = [](QString text) { return text.data_ptr().d_ptr(); };
            QCOMPARE(blockOf(second.title), blockOf(first.title));
            // The third title belongs to another folder run, yet it sits in the same block as the
            // first.
            QCOMPARE(blockOf(third.title), blockOf(first.title));
            // Appending to one title must change only that title, as the next three comparisons
            // require.
            runs[0].album.tracks[1].title.append(QStringLiteral(" (live)"));
            QCOMPARE(runs[0].album.tracks[1].title, QStringLiteral("Two (live)"));
            QCOMPARE(first.title, QStringLiteral("Éa"));
            QCOMPARE(third.title, QStringLiteral("Three"));
            // After the scope ends, the runs are destroyed. Kept must still read its title and
            // file, so the block lives as long as any track refers to it.
            kept = third;
        }
        QCOMPARE(kept.title, QStringLiteral("Three"));
        QCOMPARE(kept.file.text(), QStringLiteral("B/3.flac"));
    }

    // Albums with equal genres, or equal composers, share one list of them, whether their songs were read in
    // one part of the listing or in several.
    void albumsShareTheirEqualListsOfGenresAndComposers()
    {
        // A and B carry the same genre and composer texts, and C has another genre and no
        // composer. With songsPerPart 1, each song is read in a different part, so the sharing
        // must also hold across parts.
        const QByteArray listing = "file: A/1.flac\nGenre: Rock; Pop\nComposer: Bach\n"
                                   "file: B/1.flac\nGenre: Rock; Pop\nComposer: Bach\n"
                                   "file: C/1.flac\nGenre: Jazz\n";
        for (const int songsPerPart : {0, 1}) {
            const QList<Album> albums = albumsReadFromBytes(listing, songsPerPart);
            QCOMPARE(albums.size(), 3);
            // The tag "Rock; Pop" is split into two genres and sorted into Pop, Rock.
            QCOMPARE(albums[0].genres, (QStringList{QStringLiteral("Pop"), QStringLiteral("Rock")}));
            QCOMPARE(albums[1].genres.constData(), albums[0].genres.constData());
            QCOMPARE(albums[1].composers, QStringList{QStringLiteral("Bach")});
            QCOMPARE(albums[1].composers.constData(), albums[0].composers.constData());
            QCOMPARE(albums[2].genres, QStringList{QStringLiteral("Jazz")});
            QVERIFY(albums[2].composers.isEmpty());
        }
    }

    // Parts of one listing read on several threads at once share the texts they repeat; each song keeps its
    // own path and title.
    void partsReadOnSeveralThreadsShareTheirTexts()
    {
        // Four listings, each holding one song in its own folder, repeat the album, artist, genre,
        // label and MusicBrainz track id, but differ in path and title.
        const auto part = [](const QByteArray &n) {
            return "file: " + n +
                   "/1.flac\nAlbum: Shared Title\nArtist: Shared Artist\nGenre: Rock\n"
                   "Label: Shared Label\nMUSICBRAINZ_TRACKID: shared-id\nTitle: Song " +
                   n + "\n";
        };
        QList<QFuture<QList<LibraryModel::FolderRun>>> reading;
        for (const QByteArray n : {"A", "B", "C", "D"})
            reading.append(QtConcurrent::run([bytes = part(n)] { return LibraryModel::readSongs(bytes); }));
        QList<Track> tracks;
        for (QFuture<QList<LibraryModel::FolderRun>> &runs : reading)
            tracks.append(runs.takeResult().value(0).album.tracks.value(0));
        QCOMPARE(tracks.size(), 4);
        for (const Track &track : std::as_const(tracks)) {
            QCOMPARE(track.album, QStringLiteral("Shared Title"));
            // Loops through four SharedText fields via pointers to members and checks that each
            // shares tracks[0]'s character data.
            for (SharedText Track::*field : {&Track::album, &Track::artist, &Track::genre, &Track::label})
                QCOMPARE((track.*field).text().constData(), (tracks[0].*field).text().constData());
            // The MusicBrainz id is compared by value only.
            QCOMPARE(track.musicbrainzTrackId, tracks[0].musicbrainzTrackId);
            if (&track != &tracks[0]) {
                QVERIFY(track.title != tracks[0].title);
                QVERIFY(track.file != tracks[0].file);
            }
        }
    }

    void albumFieldsComeFromTheFirstRecord()
    {
        // Both songs are in Jazz/Kind. The second song's AlbumArtist, Label and Date differ, and
        // the test requires the album to ignore them.
        const QList<Album> albums = LibraryModel::groupIntoAlbums(
            records({"file: Jazz/Kind/1.flac", "Album: Kind of Blue", "Artist: Miles Davis", "Date: 1959",
                     "OriginalDate: 1959-08-17", "Label: Columbia", "CATALOGNUMBER: CL 1355",
                     "RELEASECOUNTRY: US", "MUSICBRAINZ_ALBUMID: mb-1", "file: Jazz/Kind/2.flac",
                     "Album: Kind of Blue", "AlbumArtist: Other", "Label: Other", "Date: 2000"}));
        QCOMPARE(albums.size(), 1);
        const Album &album = albums[0];
        // Album id and folder are both the folder key of the songs.
        QCOMPARE(album.id, QStringLiteral("Jazz/Kind"));
        QCOMPARE(album.folder, QStringLiteral("Jazz/Kind"));
        QCOMPARE(album.title, QStringLiteral("Kind of Blue"));
        QCOMPARE(album.artist, QStringLiteral("Miles Davis")); // no album artist on the first record
        QCOMPARE(album.date, QStringLiteral("1959"));
        QCOMPARE(album.originalDate, QStringLiteral("1959-08-17"));
        QCOMPARE(album.label, QStringLiteral("Columbia"));
        QCOMPARE(album.catalogNumber, QStringLiteral("CL 1355"));
        QCOMPARE(album.country, QStringLiteral("US"));
        QCOMPARE(album.musicbrainzAlbumId, QStringLiteral("mb-1"));
        // No tag in the listing sets an average dynamic range.
        QVERIFY(!album.avgDR.has_value());
    }

    void albumArtistPreferredToArtist()
    {
        // The second album's first record has "AlbumArtist:", which records() trims to an empty
        // value.
        const QList<Album> albums = LibraryModel::groupIntoAlbums(
            records({"file: A/1.flac", "Artist: Track Artist", "AlbumArtist: Album Artist", "file: B/1.flac",
                     "AlbumArtist:", "Artist: Ignored"}));
        QCOMPARE(albums[0].artist, QStringLiteral("Album Artist"));
        QCOMPARE(albums[1].artist, QString()); // an empty album artist is still the album artist
    }

    void albumTracksGetFolderIdsAndPositions()
    {
        // The listing order is 3, 1, 2 and the first record says "Pos: 9".
        const QList<Album> albums = LibraryModel::groupIntoAlbums(records(
            {"file: Rock/A/3.flac", "Title: Three", "Pos: 9", "file: Rock/A/1.flac", "file: Rock/A/2.flac"}));
        QCOMPARE(albums.size(), 1);
        QStringList ids;
        QList<qint64> positions;
        for (const Track &track : albums[0].tracks) {
            ids << track.id;
            positions << track.pos;
        }
        // Track ids are the folder, a dash and the index within the album, and pos is that same
        // index. The record's "Pos: 9" is replaced, and the listing order is kept rather than
        // sorted by file name.
        QCOMPARE(ids, (QStringList{"Rock/A-0", "Rock/A-1", "Rock/A-2"}));
        QCOMPARE(positions, (QList<qint64>{0, 1, 2}));
        QCOMPARE(albums[0].tracks[0].title, QStringLiteral("Three"));
    }

    void albumGenresAndComposersAreSortedOnce()
    {
        // Each genre tag is split with parseGenres; composer tags are kept whole. Empty tags add
        // nothing.
        const QList<Album> albums = LibraryModel::groupIntoAlbums(
            records({"file: A/1.flac", "Genre: rock; jazz", "Composer: bach", "file: A/2.flac", "Genre: Rock",
                     "Composer: Bach", "file: A/3.flac", "Genre: ROCK / Jazz", "Composer: Bach; Handel",
                     "file: A/4.flac", "Genre:", "Composer:"}));
        // "rock; jazz" gives Rock and Jazz, and "ROCK / Jazz" gives ROCK and Jazz. Exact repeats
        // collapse, but Rock and ROCK differ, so both stay. They are sorted by code point, which
        // puts "ROCK" before "Rock".
        QCOMPARE(albums[0].genres, (QStringList{"Jazz", "ROCK", "Rock"}));
        // Code-point order again: "Bach" precedes "Bach; Handel", which precedes "bach", since
        // upper-case letters come before lower-case ones.
        QCOMPARE(albums[0].composers, (QStringList{"Bach", "Bach; Handel", "bach"}));
    }

    void largeListingKeepsListingOrder()
    {
        // Two large folders taking turns, finished side by side: each keeps its own listing order.
        QList<MPDRecord> listing;
        // Even i go to folder Even and odd i to folder Odd. Only the last record, i = 4999, which
        // is odd, has the genre "late".
        for (int i = 0; i < 5000; ++i) {
            const QString folder = i % 2 ? QStringLiteral("Odd") : QStringLiteral("Even");
            listing.append(
                {{QStringLiteral("file"), QStringLiteral("%1/%2.flac").arg(folder).arg(i)},
                 {QStringLiteral("Genre"), i == 4999 ? QStringLiteral("late") : QStringLiteral("rock")},
                 {QStringLiteral("Album"), folder}});
        }
        const QList<Album> albums = LibraryModel::groupIntoAlbums(listing);
        QCOMPARE(albums.size(), 2);
        // "Even" sorts before "Odd", so the Odd album is second.
        const Album &odd = albums[1];
        QCOMPARE(odd.title, QStringLiteral("Odd"));
        QCOMPARE(odd.tracks.size(), 2500);
        for (qsizetype n = 0; n < odd.tracks.size(); ++n) {
            QCOMPARE(odd.tracks[n].pos, n);
            QCOMPARE(odd.tracks[n].id, QStringLiteral("Odd-%1").arg(n));
            // Odd track n is listing record 2n+1. Example: n = 0 is 1.flac, and n = 2499 is
            // 4999.flac.
            QCOMPARE(odd.tracks[n].file, QStringLiteral("Odd/%1.flac").arg(2 * n + 1));
        }
        // "late" is capitalised by genre parsing and sorted with Rock; the Even album never sees
        // it.
        QCOMPARE(odd.genres, (QStringList{"Late", "Rock"}));
        QCOMPARE(albums[0].genres, QStringList{"Rock"});
    }

    void parseGenres_data()
    {
        // Tags split on ";", "/" and a comma followed by a space. Pieces lose surrounding white
        // space, including no-break space, and asterisks, and inner runs of spaces collapse to
        // one. Each space-separated word gets its first letter upper-cased with the rest left as
        // is. Empty pieces are dropped and repeats kept.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("mixed separators")
            << "rock; post-punk / new wave" << QStringList{"Rock", "Post-punk", "New Wave"};
        QTest::newRow("capitals stay") << "ROCK" << QStringList{"ROCK"};
        QTest::newRow("comma and space") << "rock, pop" << QStringList{"Rock", "Pop"};
        QTest::newRow("comma without space does not split") << "rock,pop" << QStringList{"Rock,pop"};
        QTest::newRow("slash without spaces") << "jazz/fusion" << QStringList{"Jazz", "Fusion"};
        // "hIP hOP" becomes "HIP HOP": only first letters are raised, and no letter is lowered.
        QTest::newRow("nothing is lower-cased") << "hIP hOP" << QStringList{"HIP HOP"};
        QTest::newRow("short abbreviation") << "UK garage" << QStringList{"UK Garage"};
        QTest::newRow("white space and asterisks trimmed")
            << QString::fromUtf8("\t*electronic*\u00a0") << QStringList{"Electronic"};
        QTest::newRow("inner spaces collapse") << "hip  hop" << QStringList{"Hip Hop"};
        QTest::newRow("tabs inside a name are not word breaks") << "trip\thop" << QStringList{"Trip\thop"};
        QTest::newRow("empty pieces dropped") << "rock;; ;pop" << QStringList{"Rock", "Pop"};
        QTest::newRow("repeats kept") << "rock / Rock" << QStringList{"Rock", "Rock"};
        QTest::newRow("accented first letter")
            << QString::fromUtf8("\u00e9lectro") << QStringList{QString::fromUtf8("\u00c9lectro")};
        // With a decomposed accent, the base letter e is upper-cased and the combining mark
        // follows unchanged.
        QTest::newRow("decomposed first letter")
            << QString::fromUtf8("e\u0301lectro") << QStringList{QString::fromUtf8("E\u0301lectro")};
        QTest::newRow("only asterisks and spaces") << "* *" << QStringList{};
        QTest::newRow("empty tag") << "" << QStringList{};
    }
    void parseGenres()
    {
        QFETCH(QString, tag);
        QFETCH(QStringList, names);
        QCOMPARE(LibraryModel::parseGenres(tag), names);
    }

    void format_data()
    {
        // An album's format comes from the text after the last dot of each file's final path
        // component, upper-cased, with duplicates removed. The results are sorted by code point
        // and joined with " / ".
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("format");
        QTest::newRow("two types in code-point order")
            << QStringList{"A/1.mp3", "A/2.flac", "A/3.mp3"} << "FLAC / MP3";
        QTest::newRow("case does not make another type") << QStringList{"A/1.flac", "A/2.FLAC"} << "FLAC";
        QTest::newRow("cue sheet tracks have no type")
            << QStringList{"A/x.cue/track0001", "A/x.cue/track0002"} << "";
        QTest::newRow("files without a type add nothing")
            << QStringList{"A/x.cue/track0001", "A/1.dsf"} << "DSF";
        // The only dot is in the folder and the file name "track" has none, so nothing is added.
        QTest::newRow("a dot in the folder is no type") << QStringList{"Vol.2/track"} << "";
        QTest::newRow("last dot counts") << QStringList{"A/1.tar.wav"} << "WAV";
        QTest::newRow("no tracks") << QStringList{} << "";
    }
    void format()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, format);
        QCOMPARE(albumOfFiles(files).format(), format);
    }

    void formattedDuration_data()
    {
        // The formatted text comes from the sum of the tracks' durations. Under an hour it reads
        // "N min", and from an hour on it reads "Hh Mmin", with minutes cut down to whole numbers.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QList<double>>("durations");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tracks") << QList<double>{} << "0 min";
        // 1800 + 1799.9 = 3599.9 seconds, which is 59 whole minutes and still under an hour.
        QTest::newRow("just under an hour") << QList<double>{1800, 1799.9} << "59 min";
        QTest::newRow("exactly an hour") << QList<double>{3600} << "1h 0min";
        // 3000 + 725 = 3725 seconds, which is 62 minutes, so it reads 1h 2min.
        QTest::newRow("hours and minutes") << QList<double>{3000, 725} << "1h 2min";
        QTest::newRow("hours are not limited") << QList<double>{360000 + 59 * 60} << "100h 59min";
        // A sum that is infinite, not a number, or too large reads as "0 min".
        QTest::newRow("infinite sum") << QList<double>{60, inf} << "0 min";
        QTest::newRow("not a number") << QList<double>{std::nan("")} << "0 min";
        QTest::newRow("beyond whole seconds") << QList<double>{1e300} << "0 min";
    }
    void formattedDuration()
    {
        QFETCH(QList<double>, durations);
        QFETCH(QString, text);
        QCOMPARE(albumOfLength(durations).formattedDuration(), text);
    }

    void allLabelsGroupsFoldedLabels()
    {
        // "Sóny" and "sony" fold together ignoring case and accents, and the empty label joins
        // "Unknown". The ECM album has no tracks.
        const QList<Album> albums{
            albumOf("a1", "", "", {Track{}}),
            albumOf("a2", "", "Unknown", {Track{}, Track{}}),
            albumOf("a3", "", QString::fromUtf8("S\u00f3ny"), {Track{}}),
            albumOf("a4", "", "sony", {Track{}, Track{}, Track{}}),
            albumOf("a5", "", "ECM", {}),
        };
        // Rows are sorted by name. Counts are albums/tracks: Sóny has a3 and a4 with 1 + 3 tracks,
        // Unknown has a1 and a2 with 1 + 2 tracks, and ECM counts its album with zero tracks.
        QCOMPARE(rowsOutline(LibraryModel::allLabels(albums)),
                 (QStringList{"ECM: 1/0 [a5]", QString::fromUtf8("S\u00f3ny: 2/4 [a3,a4]"),
                              "Unknown: 2/3 [a1,a2]"}));
        // The row shows the first album's spelling "Sóny" but has the id "sony".
        QCOMPARE(LibraryModel::allLabels(albums)[1].id, QStringLiteral("sony"));
    }

    void allArtistsKeepsTheEmptyArtist()
    {
        const QList<Album> albums{
            albumOf("a1", "beta", "", {Track{}}),
            albumOf("a2", "", "", {Track{}, Track{}}),
            albumOf("a3", "Alpha", "", {Track{}}),
            albumOf("a4", "BETA", "", {Track{}}),
        };
        // The empty artist keeps a row of its own, with an empty name, sorted first. "beta" and
        // "BETA" fold into one row named after a1, the first of them.
        QCOMPARE(rowsOutline(LibraryModel::allArtists(albums)),
                 (QStringList{": 1/2 [a2]", "Alpha: 1/1 [a3]", "beta: 2/2 [a1,a4]"}));
    }

    void allComposersCountsTracksAcrossAlbums()
    {
        // Composers come from tracks, not albums. "Bach" and "BACH" fold together, and the empty
        // composer is dropped.
        const QList<Album> albums{
            albumOf("a1", "", "",
                    {composedTrack("Bach", "Baroque; Choral"), composedTrack("", "Rock"),
                     composedTrack("handel", "")}),
            albumOf("a2", "", "", {composedTrack("BACH", "Baroque"), composedTrack("Bach", "Baroque")}),
        };
        const QList<ComposerInfo> rows = LibraryModel::allComposers(albums);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("bach"));
        QCOMPARE(rows[0].name, QStringLiteral("Bach"));
        // Three Bach tracks are counted across two albums: one in a1 and two in a2, including the
        // one spelled "BACH".
        QCOMPARE(rows[0].trackCount, 3);
        // A composer's genres are its tracks' genre tags kept whole, without splitting. Repeats
        // are removed and the rest sorted, so "Baroque; Choral" stays one entry.
        QCOMPARE(rows[0].genres, (QStringList{"Baroque", "Baroque; Choral"}));
        QCOMPARE(rows[1].name, QStringLiteral("handel"));
        QCOMPARE(rows[1].trackCount, 1);
        QCOMPARE(rows[1].genres, QStringList());
    }

    void allTracksFollowsAlbumOrder()
    {
        // B is listed first, but grouping sorts the albums by title, so "First" in folder A comes
        // before "Second".
        const QList<Album> albums = LibraryModel::groupIntoAlbums(
            records({"file: B/1.flac", "Album: Second", "file: A/1.flac", "Album: First", "file: A/2.flac"}));
        QStringList files;
        for (const Track &track : LibraryModel::allTracks(albums))
            files << track.file;
        // Tracks follow that sorted album order and keep each album's own order within it.
        QCOMPARE(files, (QStringList{"A/1.flac", "A/2.flac", "B/1.flac"}));
    }
};

// The moc output included below is needed because a Q_OBJECT class is declared in this source
// file.
QUENLARK_TEST_MAIN(LibraryModelTest)
#include "tst_librarymodel.moc"
