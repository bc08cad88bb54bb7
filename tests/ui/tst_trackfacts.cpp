/*
 * Checks the track detail page's rules apart from its widgets: the text TrackFacts makes from
 * ffprobe's strings and from byte counts, the audio, file and tag rows built from a TrackMetadata,
 * which album holds a file or the album line links to, and how OtherVersions matches artists and
 * finds and orders other copies of a song. Most checks are data-driven: each `_data` slot adds
 * named rows of columns, and its partner slot reads one row at a time with QFETCH and compares the
 * result. The helpers in the anonymous namespace build tracks and albums through the test
 * builders, so each case states only the titles, artists and file paths it depends on.
 */
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/editions/OtherVersions.h"
#include "ui/editions/TrackFacts.h"

#include <QTest>

#include <algorithm>

namespace {

using Rows = QList<TrackFacts::Row>;

// Gives only a title, an artist and a file to the builder and returns it as a Track; every other
// field is left as the builder sets it.
Track trackOf(const QString &title, const QString &artist, const QString &file)
{
    return test::TrackBuilder(file).title(title).artist(artist);
}

Album albumOf(const QString &folder, const QString &title, const QString &artist, const QList<Track> &tracks)
{
    // Albums built here differ only in folder, title, artist and tracks, which are the fields
    // placeOfFile, albumLink and findOtherVersions are tested on.
    return test::AlbumBuilder(folder).title(title).artist(artist).tracks(tracks);
}

// Collects each version's id in the order given, so a comparison against a list of file paths also
// checks the order findOtherVersions returns.
QStringList filesOf(const QList<OtherVersions::TrackVersion> &versions)
{
    QStringList files;
    for (const OtherVersions::TrackVersion &version : versions)
        files << version.id;
    return files;
}

} // namespace

// QTest columns and QFETCH take only types registered with the meta-type system, which these three
// declarations provide.
Q_DECLARE_METATYPE(TrackMetadata)
Q_DECLARE_METATYPE(TrackFacts::Row)
Q_DECLARE_METATYPE(Album)

// The track detail page's rules, apart from its widgets: how ffprobe's values read, which tags show, which
// album the album line opens, and which tracks count as other versions.
class TestTrackFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names the formatter to call in `kind`. The rows pin the boundaries: a rate switches
    // to kHz with one decimal from 1000 on (1000 gives "1.0 kHz", 999 stays "999 Hz"), a bitrate
    // is divided by 1000 and truncated (999 gives "0 kbps"), and input that does not parse, such
    // as "N/A" or a bitrate too large for 64 bits, reads as zero.
    void formatters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::newRow("44.1 kHz") << "rate"
                                  << "44100"
                                  << "44.1 kHz";
        QTest::newRow("96 kHz") << "rate"
                                << "96000"
                                << "96.0 kHz";
        QTest::newRow("1000 Hz") << "rate"
                                 << "1000"
                                 << "1.0 kHz";
        QTest::newRow("999 Hz") << "rate"
                                << "999"
                                << "999 Hz";
        QTest::newRow("0 Hz") << "rate"
                              << "0"
                              << "0 Hz";
        QTest::newRow("rate N/A") << "rate"
                                  << "N/A"
                                  << "0 Hz";
        QTest::newRow("320 kbps") << "bitrate"
                                  << "320000"
                                  << "320 kbps";
        QTest::newRow("999 bps") << "bitrate"
                                 << "999"
                                 << "0 kbps";
        QTest::newRow("bitrate N/A") << "bitrate"
                                     << "N/A"
                                     << "0 kbps";
        // Twenty digits do not fit in 64 bits, so the bitrate is expected to read as zero rather
        // than wrap.
        QTest::newRow("bitrate beyond 64 bits") << "bitrate"
                                                << "99999999999999999999"
                                                << "0 kbps";
        // The minutes and seconds are truncated, not rounded, and the exact seconds follow with
        // three decimals: 215.373333 is 3 minutes and 35.37 seconds, so it shows "3:35
        // (215.373s)".
        QTest::newRow("3:35") << "duration"
                              << "215.373333"
                              << "3:35 (215.373s)";
        QTest::newRow("under a minute") << "duration"
                                        << "59.9"
                                        << "0:59 (59.900s)";
        QTest::newRow("duration N/A") << "duration"
                                      << "N/A"
                                      << "0:00 (0.000s)";
        // 1e999 overflows a double to infinity; a duration that is not finite is expected back
        // exactly as ffprobe wrote it, with no minutes shown.
        QTest::newRow("not finite") << "duration"
                                    << "1e999"
                                    << "1e999";
        QTest::newRow("infinity") << "duration"
                                  << "inf"
                                  << "inf";
        // 1e300 is finite but too large to count as whole minutes, so it is also expected back as
        // typed.
        QTest::newRow("beyond whole minutes") << "duration"
                                              << "1e300"
                                              << "1e300";
        // A negative duration is clamped to zero and not shown with a minus sign.
        QTest::newRow("negative") << "duration"
                                  << "-5"
                                  << "0:00 (0.000s)";
    }

    void formatters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        // Any kind other than "rate" or "bitrate" goes to the duration formatter, which covers
        // every remaining row above.
        if (kind == QLatin1String("rate"))
            QCOMPARE(TrackFacts::sampleRateText(input), shown);
        else if (kind == QLatin1String("bitrate"))
            QCOMPARE(TrackFacts::bitrateText(input), shown);
        else
            QCOMPARE(TrackFacts::durationText(input), shown);
    }

    // Sizes use units of 1000, and a unit is kept up to and including 1000 of it: 1000000 bytes
    // stays "1000.0 KB" and one byte more becomes "1.0 MB". There is no bytes unit, so 500 bytes
    // shows "0.5 KB". KB and MB take one decimal and GB takes two.
    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("500") << qint64(500) << "0.5 KB";
        QTest::newRow("1000000") << qint64(1000000) << "1000.0 KB";
        QTest::newRow("1000001") << qint64(1000001) << "1.0 MB";
        QTest::newRow("1000000000") << qint64(1000000000) << "1000.0 MB";
        QTest::newRow("1000000001") << qint64(1000000001) << "1.00 GB";
    }

    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(TrackFacts::formatFileSize(bytes), shown);
    }

    // Checks which rows appear and in what order. The long codec name is preferred over the short
    // one, bit depth gets " bit", the layout follows the channel count in parentheses, and 2304000
    // bits per second shows as "2304 kbps". The file's size of 1500000 bytes shows as "1.5 MB".
    void audioAndFileRows_data()
    {
        QTest::addColumn<TrackMetadata>("metadata");
        QTest::addColumn<Rows>("audio");
        QTest::addColumn<Rows>("file");

        TrackMetadata full;
        full.codec = QStringLiteral("flac");
        full.codecLong = QStringLiteral("FLAC (Free Lossless Audio Codec)");
        full.sampleRate = QStringLiteral("96000");
        full.bitDepth = QStringLiteral("24");
        full.sampleFormat = QStringLiteral("s32");
        full.channels = 2;
        full.channelLayout = QStringLiteral("stereo");
        full.duration = QStringLiteral("215.373333");
        full.bitrate = QStringLiteral("2304000");
        full.fileSize = QStringLiteral("1500000");
        full.formatName = QStringLiteral("raw FLAC");
        QTest::newRow("every field") << full
                                     << Rows{{"Codec", "FLAC (Free Lossless Audio Codec)"},
                                             {"Sample Rate", "96.0 kHz"},
                                             {"Bit Depth", "24 bit"},
                                             {"Sample Format", "s32"},
                                             {"Channels", "2 (stereo)"},
                                             {"Duration", "3:35 (215.373s)"},
                                             {"Bitrate", "2304 kbps"}}
                                     << Rows{
                                            {"Path", "A/1.flac"}, {"Format", "raw FLAC"}, {"Size", "1.5 MB"}};

        // A missing long codec name falls back to the short one. A depth or bitrate of "0" and an
        // empty sample rate, sample format or duration each leave their row out, and channels
        // without a layout show as the bare count. The Size row stays even for "N/A", which reads
        // as zero bytes, while an empty format name leaves out the Format row.
        TrackMetadata sparse;
        sparse.codec = QStringLiteral("flac");
        sparse.channels = 2;
        sparse.bitDepth = QStringLiteral("0");
        sparse.bitrate = QStringLiteral("0");
        sparse.fileSize = QStringLiteral("N/A");
        QTest::newRow("short codec, no layout, zero depth and bitrate")
            << sparse << Rows{{"Codec", "flac"}, {"Channels", "2"}}
            << Rows{{"Path", "A/1.flac"}, {"Size", "0.0 KB"}};
    }

    void audioAndFileRows()
    {
        QFETCH(TrackMetadata, metadata);
        QFETCH(Rows, audio);
        QFETCH(Rows, file);
        QCOMPARE(TrackFacts::audioRows(metadata), audio);
        // The path is given apart from the metadata and always heads the file rows, in both cases.
        QCOMPARE(TrackFacts::fileRows(metadata, QStringLiteral("A/1.flac")), file);
    }

    void hiddenTagsAndTheirOrder()
    {
        // The count pins the hidden list: adding or removing a prefix makes this check fail.
        QCOMPARE(TrackFacts::hiddenTagPrefixes().size(), 17);
        // Four of these tags are hidden (replay gain, MusicBrainz, MEDIA and MEDIATYPE), and three
        // are shown.
        const QMap<QString, QString> tags{
            {QStringLiteral("ARTIST"), QStringLiteral("Aurora Fields")},
            {QStringLiteral("album"), QStringLiteral("Northern Lights")},
            {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6 dB")},
            {QStringLiteral("MusicBrainz Album Id"), QStringLiteral("0c8a")},
            {QStringLiteral("MEDIA"), QStringLiteral("CD")},
            {QStringLiteral("MEDIATYPE"), QStringLiteral("CD")},
            {QStringLiteral("ENCODED_BY"), QStringLiteral("someone")},
        };
        // The shown tags keep the QMap's key order, which compares case-sensitively by code unit,
        // so the uppercase keys "ARTIST" and "ENCODED_BY" come before "album".
        const Rows expected{
            {"ARTIST", "Aurora Fields"}, {"ENCODED_BY", "someone"}, {"album", "Northern Lights"}};
        QCOMPARE(TrackFacts::tagRows(tags), expected);
        // When every tag is hidden, the result is an empty list rather than an empty row.
        QVERIFY(TrackFacts::tagRows({{QStringLiteral("MEDIA"), QStringLiteral("CD")}}).isEmpty());
    }

    // The album and track columns are indexes into the library built in placeOfFile, and the track
    // is read only when an album is found. A cue sheet's tracks have paths below the sheet's file,
    // inside the album's folder. The last row shows that lying inside an album's folder is not
    // enough: the file must be one of that album's tracks.
    void placeOfFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("album"); // -1 when no album holds the file
        QTest::addColumn<int>("track");

        QTest::newRow("in its own folder") << "Remaster/2.flac" << 1 << 1;
        QTest::newRow("a cue sheet's track, below the sheet") << "Live/show.cue/track0002" << 2 << 1;
        QTest::newRow("at the top of the music folder") << "loose.flac" << 0 << 0;
        QTest::newRow("held by none") << "Gone/1.flac" << -1 << 0;
        QTest::newRow("a folder's album without the file") << "Remaster/9.flac" << -1 << 0;
    }

    void placeOfFile()
    {
        QFETCH(QString, file);
        QFETCH(int, album);
        QFETCH(int, track);
        // Every track gets the same title and artist, so only the file path can decide which album
        // holds it.
        const auto tracksOf = [](const QStringList &files) {
            QList<Track> tracks;
            for (const QString &f : files)
                tracks << trackOf(QStringLiteral("Song"), QStringLiteral("Band"), f);
            return tracks;
        };
        // The order fixes the indexes used above: 0 is the album with an empty folder for the top
        // of the music folder, 1 is "Remaster" and 2 is "Live".
        const QList<Album> library{
            albumOf(QString(), QStringLiteral("Loose"), QStringLiteral("Band"), tracksOf({"loose.flac"})),
            albumOf(QStringLiteral("Remaster"), QStringLiteral("Record"), QStringLiteral("Band"),
                    tracksOf({"Remaster/1.flac", "Remaster/2.flac"})),
            albumOf(QStringLiteral("Live"), QStringLiteral("Live"), QStringLiteral("Band"),
                    tracksOf({"Live/show.cue/track0001", "Live/show.cue/track0002"})),
        };
        const std::optional<TrackPosition> place = TrackFacts::placeOfFile(file, library);
        // The result must be empty exactly when the row expects -1, and the indexes are compared
        // only when a place was found.
        QCOMPARE(place.has_value(), album >= 0);
        if (place) {
            QCOMPARE(place->album, album);
            QCOMPARE(place->track, track);
        }
    }

    // The rows expect that an album holding the file is linked whatever the track's album artist
    // says. When no album holds the file, the link goes to the album whose title equals the
    // track's album and whose artist is the album artist, or the track artist when the album
    // artist is empty. An album artist that differs leaves plain text. The album "Other" shares
    // the title but has another artist, so no row expects it.
    void albumLink_data()
    {
        QTest::addColumn<QString>("albumArtist");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("linked"); // the album's folder, or empty for plain text

        QTest::newRow("the album that holds the file") << "Somebody Else"
                                                       << "Remaster/1.flac"
                                                       << "Remaster";
        QTest::newRow("not held: title and album artist") << "Band"
                                                          << "Gone/1.flac"
                                                          << "Original";
        QTest::newRow("not held, no album artist: title and artist") << ""
                                                                     << "Gone/1.flac"
                                                                     << "Original";
        QTest::newRow("not held: same title, other artist") << "Other Band"
                                                            << "Gone/1.flac"
                                                            << "";
    }

    void albumLink()
    {
        QFETCH(QString, albumArtist);
        QFETCH(QString, file);
        QFETCH(QString, linked);
        Track track = trackOf(QStringLiteral("Song"), QStringLiteral("Band"), file);
        track.album = QStringLiteral("Record");
        track.albumArtist = albumArtist;
        // "Remaster" is titled "Record (Remaster)", so the only way to link to it is by holding
        // the file. That separates the first row from the title-and-artist rows.
        const QList<Album> library{
            albumOf(QStringLiteral("Other"), QStringLiteral("Record"), QStringLiteral("Someone"), {}),
            albumOf(
                QStringLiteral("Original"), QStringLiteral("Record"), QStringLiteral("Band"),
                {trackOf(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Original/1.flac"))}),
            albumOf(
                QStringLiteral("Remaster"), QStringLiteral("Record (Remaster)"), QStringLiteral("Band"),
                {trackOf(QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Remaster/1.flac"))}),
        };
        const std::optional<Album> found = TrackFacts::albumLink(track, library);
        QCOMPARE(found ? found->folder : QString(), linked);

        // With no album title, nothing is linked, even in the first row, where an album holds the
        // file.
        track.album = {};
        QVERIFY(!TrackFacts::albumLink(track, library));
    }

    // The rows expect a match in either direction when one name holds the other as a whole word,
    // case by case: "a" inside "abba" and "trio" at the start of "triode" do not count. An empty
    // name matches anyone. In the last row the first "art" begins "artemis" and fails, but the
    // search goes on to the later whole word.
    void artistsMatch_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal") << "quartet"
                               << "quartet" << true;
        QTest::newRow("one holds the other as a word") << "quartet"
                                                       << "the quartet" << true;
        QTest::newRow("either way round") << "the quartet"
                                          << "quartet" << true;
        QTest::newRow("empty matches anyone") << ""
                                              << "trio" << true;
        QTest::newRow("unrelated") << "quartet"
                                   << "trio" << false;
        QTest::newRow("inside a word") << "a"
                                       << "abba" << false;
        QTest::newRow("a word's beginning") << "trio"
                                            << "triode" << false;
        QTest::newRow("beside punctuation") << "ac/dc"
                                            << "ac/dc tribute" << true;
        QTest::newRow("a later occurrence counts") << "art"
                                                   << "artemis art" << true;
    }

    void artistsMatch()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, match);
        QCOMPARE(OtherVersions::artistsMatch(a, b), match);
    }

    // A small library around the page track "Song" by "Quartet" (Mid/1.flac on an MP3 album).
    void otherVersions_data()
    {
        // The first row fixes the order: FLAC before MP3, then by album title (Alpha, Beta, Zeta),
        // then the order the albums and tracks are visited among equals (Beta/1 before Beta/2).
        // The page track itself is never listed, while "Song (Live)", "Song [Bonus]" and "song "
        // count as the same song.
        QTest::addColumn<QList<Album>>("library");
        QTest::addColumn<QStringList>("found");

        const auto copy = [](const char *title, const char *artist, const char *file) {
            return trackOf(QString::fromUtf8(title), QString::fromUtf8(artist), QString::fromUtf8(file));
        };
        const Track page = copy("Song", "Quartet", "Mid/1.mp3");
        QTest::newRow("FLAC before MP3, then album title; visiting order among equals")
            << QList<Album>{albumOf("Zeta", "Zeta", "Quartet", {copy("Song", "Quartet", "Zeta/1.flac")}),
                            albumOf("Mid", "Mid", "Quartet",
                                    {page, copy("Song [Bonus]", "Quartet", "Mid/2.mp3")}),
                            albumOf("Alpha", "Alpha", "Quartet",
                                    {copy("Song (Live)", "Quartet", "Alpha/1.flac")}),
                            albumOf("Beta", "Beta", "Quartet",
                                    {copy("Song", "Quartet", "Beta/1.flac"),
                                     copy("song ", "Quartet", "Beta/2.flac")})}
            << QStringList{"Alpha/1.flac", "Beta/1.flac", "Beta/2.flac", "Zeta/1.flac", "Mid/2.mp3"};
        // Only "Song - Remastered 2011" is expected to give the page's key. "Song (Live) [2011]"
        // and "Songs" give other keys, even though "Song (Live)" alone matched in the first row.
        QTest::newRow("titles that give another key")
            << QList<Album>{albumOf("Mid", "Mid", "Quartet", {page}),
                            albumOf("A", "A", "Quartet",
                                    {copy("Song (Live) [2011]", "Quartet", "A/1.flac"),
                                     copy("Song - Remastered 2011", "Quartet", "A/2.flac"),
                                     copy("Songs", "Quartet", "A/3.flac")})}
            << QStringList{"A/2.flac"};
        // Artists are matched per track, not through the album's empty artist: "The Quartet" holds
        // "Quartet" as a word and an empty artist matches anyone, while "Trio" and "Quartette" do
        // not.
        QTest::newRow("artists: contained as words, empty, other")
            << QList<Album>{albumOf("Mid", "Mid", "Quartet", {page}),
                            albumOf("A", "A", "",
                                    {copy("Song", "The Quartet", "A/1.flac"), copy("Song", "", "A/2.flac"),
                                     copy("Song", "Trio", "A/3.flac"),
                                     copy("Song", "Quartette", "A/4.flac")})}
            << QStringList{"A/1.flac", "A/2.flac"};
    }

    void otherVersions()
    {
        QFETCH(QList<Album>, library);
        QFETCH(QStringList, found);
        // Every row holds an album with the folder "Mid" whose first track is the page, so the
        // search never reaches the end and the dereference is always valid.
        const Album &mid = *std::find_if(library.cbegin(), library.cend(), [](const Album &album) {
            return album.folder == QLatin1String("Mid");
        });
        const Track page = mid.tracks.at(0);
        QCOMPARE(filesOf(OtherVersions::findOtherVersions(page, library)), found);
    }

    // Accents are folded before comparing, so "Café" by "Élan" finds "Cafe" by "elan". The version
    // also carries its album, a format label and its own track, whose title keeps the spelling it
    // has.
    void foldedTitlesAndArtistsMatch()
    {
        const Track page =
            trackOf(QStringLiteral("Café"), QStringLiteral("Élan"), QStringLiteral("A/1.flac"));
        const QList<Album> library{
            albumOf("A", "A", "Élan", {page}),
            albumOf("B", "B", "elan",
                    {trackOf(QStringLiteral("Cafe"), QStringLiteral("elan"), QStringLiteral("B/1.flac"))}),
        };
        const QList<OtherVersions::TrackVersion> versions = OtherVersions::findOtherVersions(page, library);
        QCOMPARE(filesOf(versions), QStringList{"B/1.flac"});
        QCOMPARE(versions.at(0).album.folder, QStringLiteral("B"));
        QCOMPARE(versions.at(0).format, QStringLiteral("FLAC"));
        QCOMPARE(versions.at(0).track.title, QStringLiteral("Cafe"));
    }
};

QUENLARK_TEST_MAIN(TestTrackFacts)
#include "tst_trackfacts.moc"
