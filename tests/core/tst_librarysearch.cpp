/*
 * Tests LibrarySearch against a small fixed library and against larger generated ones. Each data
 * row gives a query with the album ids, artist rows and track ids it should find, all in the order
 * the result gives them. The helpers turn a SearchResult into those lists by reading each entry
 * through album(n) and track(n). Expected track ids pair the album id with the track's position,
 * so "nl-2" is the third track of album "nl".
 */
#include "core/LibrarySearch.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

namespace {

// The default empty artist gives a track with no artist of its own, as "Slow Thaw" below.
Track track(const QString &title, const QString &artist = {})
{
    return test::TrackBuilder().title(title).artist(artist);
}

// Genres default to none; numberedTracks numbers the tracks in list order, which is what the "-0",
// "-1" suffixes of the expected track ids follow.
Album album(const QString &id, const QString &title, const QString &artist, const QList<Track> &tracks,
            const QStringList &genres = {})
{
    return test::AlbumBuilder(id).title(title).artist(artist).genres(genres).numberedTracks(tracks);
}

// A small library: an artist album, a compilation, and an album whose artist is spelled in capitals.
QList<Album> library()
{
    return {
        album(QStringLiteral("nl"), QStringLiteral("Northern Lights"), QStringLiteral("Aurora Fields"),
              {track(QStringLiteral("Morning Frost"), QStringLiteral("Aurora Fields")),
               track(QStringLiteral("Harbour Lights"), QStringLiteral("Aurora Fields")),
               track(QStringLiteral("Slow Thaw"))},
              {QStringLiteral("Rock"), QStringLiteral("Dream Pop")}),
        album(QStringLiteral("cs"), QStringLiteral("Café Sessions"), QStringLiteral("Various Artists"),
              {track(QStringLiteral("Été indien"), QStringLiteral("Zoë Martin")),
               track(QStringLiteral("Naïve Song"), QStringLiteral("Björn Ødegaard")),
               track(QStringLiteral("Encore"), QStringLiteral("Zoë Martin"))},
              {QStringLiteral("Jazz")}),
        album(QStringLiteral("af"), QStringLiteral("Live"), QStringLiteral("AURORA FIELDS"),
              {track(QStringLiteral("Morning Frost (Live)"), QStringLiteral("AURORA FIELDS"))}),
    };
}

// result.albums only gives the count here; each id is read through album(n), so the list keeps the
// result's order.
QStringList albumIds(const SearchResult &result)
{
    QStringList ids;
    for (qsizetype n = 0; n < result.albums.size(); ++n)
        ids.append(result.album(n).id);
    return ids;
}

QStringList trackIds(const SearchResult &result)
{
    QStringList ids;
    for (qsizetype n = 0; n < result.tracks.size(); ++n)
        ids.append(result.track(n).id);
    return ids;
}

// Each artist as "name albums tracks".
QStringList artists(const SearchResult &result)
{
    // "Zoë Martin 1 2" reads as one album and two tracks.
    QStringList rows;
    for (const SearchResult::Artist &artist : result.artists)
        rows.append(
            QStringLiteral("%1 %2 %3").arg(artist.name).arg(artist.albumCount).arg(artist.trackCount));
    return rows;
}

// Empty lists mean nothing of that kind is expected. Each list is compared whole, so order
// matters.
struct SearchCase {
    QString text;
    QStringList albums;
    QStringList artists;
    QStringList tracks;
};

} // namespace

Q_DECLARE_METATYPE(SearchCase)

class LibrarySearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsArtistsAlbumsAndTracks_data()
    {
        QTest::addColumn<SearchCase>("row");
        QTest::newRow("empty") << SearchCase{QString(), {}, {}, {}};
        QTest::newRow("spaces only") << SearchCase{QStringLiteral("   \t "), {}, {}, {}};
        // Queries of one letter after trimming find nothing, even a letter written as two code
        // points (e plus a combining accent).
        QTest::newRow("one letter") << SearchCase{QStringLiteral(" n "), {}, {}, {}};
        QTest::newRow("one accented letter, decomposed") << SearchCase{QStringLiteral("e\u0301"), {}, {}, {}};
        QTest::newRow("genre lists the album, not its tracks")
            << SearchCase{QStringLiteral("dream"), {QStringLiteral("nl")}, {}, {}};
        // Zoë Martin has two tracks on the compilation, so her row is "1 2": the album is counted
        // once, and each matching track is listed.
        QTest::newRow("compilation: the tracks' artist, the album once, one track per match")
            << SearchCase{QStringLiteral("zoë"),
                          {},
                          {QStringLiteral("Zoë Martin 1 2")},
                          {QStringLiteral("cs-0"), QStringLiteral("cs-2")}};
        // "Aurora Fields 1 3" counts "Slow Thaw", credited to the album's artist, although only
        // the two tracks that name the artist themselves match as tracks.
        QTest::newRow("spellings in another case are two artists; tracks counted once")
            << SearchCase{QStringLiteral("aurora"),
                          {QStringLiteral("nl"), QStringLiteral("af")},
                          {QStringLiteral("Aurora Fields 1 3"), QStringLiteral("AURORA FIELDS 1 1")},
                          {QStringLiteral("nl-0"), QStringLiteral("nl-1"), QStringLiteral("af-0")}};
        QTest::newRow("title, trimmed and lower-cased")
            << SearchCase{QStringLiteral("  LIGHTS "), {QStringLiteral("nl")}, {}, {QStringLiteral("nl-1")}};
        QTest::newRow("a track without artist is credited to the album's")
            << SearchCase{QStringLiteral("thaw"), {}, {}, {QStringLiteral("nl-2")}};
        // The decomposed query still finds the precomposed "Été", while the next row shows that
        // dropping the accents finds nothing.
        QTest::newRow("decomposed query, precomposed title")
            << SearchCase{QStringLiteral("e\u0301te\u0301"), {}, {}, {QStringLiteral("cs-0")}};
        QTest::newRow("no diacritic folding") << SearchCase{QStringLiteral("ete indien"), {}, {}, {}};
        // The line feed would join the end of one title to the start of the next, so no match may
        // run across the texts.
        QTest::newRow("a match never spans two texts")
            << SearchCase{QStringLiteral("frost\nharbour"), {}, {}, {}};
        QTest::newRow("a letter of two bytes starts the match") << SearchCase{
            QStringLiteral("ødegaard"), {}, {QStringLiteral("Björn Ødegaard 1 1")}, {QStringLiteral("cs-1")}};
        QTest::newRow("a match of accented letters never spans two texts")
            << SearchCase{QStringLiteral("zoë martin\nnaïve"), {}, {}, {}};
        QTest::newRow("album titles are not searched through tracks")
            << SearchCase{QStringLiteral("sessions"), {QStringLiteral("cs")}, {}, {}};
    }
    void findsArtistsAlbumsAndTracks()
    {
        QFETCH(SearchCase, row);
        const LibrarySearch search(library());
        const SearchResult result = search.search(row.text);
        QCOMPARE(albumIds(result), row.albums);
        QCOMPARE(artists(result), row.artists);
        QCOMPARE(trackIds(result), row.tracks);
        QCOMPARE(result.isEmpty(), row.albums.isEmpty() && row.artists.isEmpty() && row.tracks.isEmpty());
    }

    void artistsByTrackCountKeepTheOrderMet()
    {
        const QList<Album> albums{
            album(QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("Band B"),
                  {track(QStringLiteral("x"))}),
            album(QStringLiteral("2"), QStringLiteral("Two"), QStringLiteral("Band A"),
                  {track(QStringLiteral("y"))}),
            album(QStringLiteral("3"), QStringLiteral("Three"), QStringLiteral("Band C"),
                  {track(QStringLiteral("p")), track(QStringLiteral("q"))}),
        };
        // Band C has two tracks and comes first. Band B and Band A tie at one track each and keep
        // the order in which their albums appear.
        QCOMPARE(artists(LibrarySearch(albums).search(QStringLiteral("band"))),
                 (QStringList{QStringLiteral("Band C 1 2"), QStringLiteral("Band B 1 1"),
                              QStringLiteral("Band A 1 1")}));
    }

    // The titles hold three-byte (CJK) and four-byte (emoji) characters, so matching must work on
    // whole letters rather than single bytes.
    void textsOfCharactersOfThreeAndFourBytes()
    {
        const QList<Album> albums{
            album(QStringLiteral("t"), QStringLiteral("東京 🌃 Nights"), QStringLiteral("夜行"),
                  {track(QStringLiteral("夜 🌃 Drive")), track(QStringLiteral("Ü"))}),
        };
        const LibrarySearch search(albums);
        QCOMPARE(albumIds(search.search(QStringLiteral("🌃 NIGHTS"))), QStringList{QStringLiteral("t")});
        QCOMPARE(trackIds(search.search(QStringLiteral("🌃 d"))), QStringList{QStringLiteral("t-0")});
        QCOMPARE(artists(search.search(QStringLiteral("夜行"))), QStringList{QStringLiteral("夜行 1 2")});
        // "Drive" ends one title and "Ü" is the whole next one, and no match joins the two.
        QVERIFY(search.search(QStringLiteral("drive\nü")).isEmpty());
    }

    // 200 albums of 10 tracks give 2000 matching tracks; the last one is album 199, track 9, so
    // its id is "199-9".
    void everyAlbumAndTrackOfALargeLibrary()
    {
        QList<Album> albums;
        for (int a = 0; a < 200; ++a) {
            QList<Track> tracks;
            for (int t = 0; t < 10; ++t)
                tracks.append(
                    track(QStringLiteral("Song %1").arg(t), QStringLiteral("Singer %1").arg(a % 7)));
            albums.append(
                album(QString::number(a), QStringLiteral("Album %1").arg(a), QStringLiteral("Band"), tracks));
        }
        const SearchResult result = LibrarySearch(albums).search(QStringLiteral("song"));
        QCOMPARE(result.tracks.size(), 2000);
        QCOMPARE(result.track(1999).id, QStringLiteral("199-9"));
        QVERIFY(result.albums.isEmpty() && result.artists.isEmpty());
        // "Singer 3" sings on albums 3, 10, …, 199, where a % 7 == 3. That is 29 albums of 10
        // tracks, so 290 tracks.
        QCOMPARE(LibrarySearch(albums).search(QStringLiteral("singer 3")).artists.first().trackCount, 290);
    }
};

QUENLARK_TEST_MAIN(LibrarySearchTest)
#include "tst_librarysearch.moc"
