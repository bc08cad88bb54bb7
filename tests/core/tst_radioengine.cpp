/*
 * Tests RadioEngine's pieces. decadeFrom turns dates into decades, and contextFromAlbum and
 * contextFromPlaylist build a SeedContext of lowercased genres, artist, decade and composer.
 * scoreCandidates scores an album's tracks against a seed and similar-artist weights,
 * orderCandidates ranks candidates in score bands shuffled within each band, and generate draws a
 * playlist from a library. The helpers build tracks whose file paths start with artist and album,
 * which artistOf and albumOf read back for the limit checks. Every draw takes a seeded
 * QRandomGenerator, so a given seed reproduces its result.
 */
#include "core/RadioEngine.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <limits>

using RadioEngine::SeedContext;

namespace {

// The file path doubles as the title, and composer and rating are optional.
Track track(const QString &file, const QString &composer = {}, qint64 rating = 0)
{
    return test::TrackBuilder(file).title(file).composer(composer).rating(rating);
}

// The album's key is "<artist>/<title>".
Album album(const QString &artist, const QString &title, const QString &date, const QStringList &genres,
            const QList<Track> &tracks)
{
    return test::AlbumBuilder(artist + QLatin1Char('/') + title)
        .artist(artist)
        .title(title)
        .date(date)
        .genres(genres)
        .tracks(tracks);
}

// An album of `size` unrated tracks named "<artist>/<title>/<n>.flac".
Album albumOf(const QString &artist, const QString &title, int size, const QStringList &genres = {"Rock"},
              const QString &date = QStringLiteral("1975"))
{
    QList<Track> tracks;
    for (int n = 1; n <= size; ++n)
        tracks << track(artist + QLatin1Char('/') + title + QLatin1Char('/') + QString::number(n) +
                        QStringLiteral(".flac"));
    // The defaults, Rock and 1975, make the album fit kRockSeed's genre and decade.
    return album(artist, title, date, genres, tracks);
}

// A track as it might sit in the queue, named "<artist>.flac", with only artist, genre, date and
// composer set.
Track queued(const QString &artist, const QString &genre = {}, const QString &date = {},
             const QString &composer = {})
{
    return test::TrackBuilder(artist + QStringLiteral(".flac"))
        .title(artist + QStringLiteral(".flac"))
        .composer(composer)
        .artist(artist)
        .genre(genre)
        .date(date);
}

// The fields are in SeedContext order: genres, artist, decade, composer. The composer is left
// empty.
const SeedContext kRockSeed{{"rock"}, "Seed Artist", "1970", ""};

// A library of `artists` artists whose albums all fit kRockSeed: two albums of five tracks each.
QList<Album> fittingLibrary(int artists)
{
    QList<Album> albums;
    for (int a = 0; a < artists; ++a) {
        const QString artist = QStringLiteral("Artist %1").arg(a);
        // Each artist contributes 10 tracks over two albums.
        albums << albumOf(artist, QStringLiteral("First"), 5) << albumOf(artist, QStringLiteral("Second"), 5);
    }
    return albums;
}

QString artistOf(const Track &t)
{
    // The first path component, e.g. "Artist 3" for "Artist 3/First/2.flac".
    return t.file.text().section(QLatin1Char('/'), 0, 0);
}

QString albumOf(const Track &t)
{
    // The first two components, e.g. "Artist 3/First".
    return t.file.text().section(QLatin1Char('/'), 0, 1);
}

// The largest number of tracks sharing one key. Keys A, B, A give 2, and an empty list gives 0.
template <typename Key> qsizetype mostPerKey(const QList<Track> &tracks, Key key)
{
    QHash<QString, qsizetype> counts;
    qsizetype most = 0;
    for (const Track &t : tracks)
        most = std::max(most, ++counts[key(t)]);
    return most;
}

// Bundles one scoring row so it travels through a single QFETCH column.
struct ScoreCase {
    SeedContext seed;
    Album album;
    RadioEngine::SimilarArtists similar;
    qint64 score; // 0: not a candidate
};

} // namespace

Q_DECLARE_METATYPE(ScoreCase)

class RadioEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decadeOfADate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("decade");
        // Only the leading year matters: 1975 becomes 1970.
        QTest::newRow("full date") << "1975-03-01"
                                   << "1970";
        QTest::newRow("year") << "1975"
                              << "1970";
        QTest::newRow("year and month") << "2024-05"
                                        << "2020";
        // The rows accept years from 1901 on. 1901 falls in the 1900 decade, yet 1900 itself is
        // refused.
        QTest::newRow("first year after 1900") << "1901"
                                               << "1900";
        QTest::newRow("a round decade") << "2000"
                                        << "2000";
        QTest::newRow("1900 itself") << "1900"
                                     << "";
        QTest::newRow("before 1900") << "1899-12-31"
                                     << "";
        QTest::newRow("three characters") << "197"
                                          << "";
        // Anything that is not four leading digits gives an empty decade.
        QTest::newRow("two digits") << "69"
                                    << "";
        QTest::newRow("not a number") << "19xx"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        // A leading sign is refused even though the text reads as a number.
        QTest::newRow("signed four characters") << "+1985"
                                                << "";
        QTest::newRow("year with a space") << " 1975"
                                           << "";
    }
    void decadeOfADate()
    {
        QFETCH(QString, date);
        QFETCH(QString, decade);
        QCOMPARE(RadioEngine::decadeFrom(date), decade);
    }

    void seedFromAnAlbum()
    {
        Album a = albumOf("Ella", "Moods", 1, {"Jazz", "Soul"}, "1958-01-01");
        // Genres are lowercased, the decade comes from the date, and an album without composers
        // gives an empty composer.
        QCOMPARE(RadioEngine::contextFromAlbum(a), (SeedContext{{"jazz", "soul"}, "Ella", "1950", ""}));
        a.composers = QStringList{"Cole Porter", "Duke Ellington"};
        // With several composers, the first one is taken.
        QCOMPARE(RadioEngine::contextFromAlbum(a).composer, QStringLiteral("Cole Porter"));
    }

    void seedFromTheQueue()
    {
        const QList<Track> three{queued("A", "Rock/Pop"), queued("B", " rock\t"), queued("C", "Jazz")};
        // Genre strings are split on "/", trimmed and lowercased, so "Rock/Pop", " rock\t" and
        // "Jazz" give rock, pop and jazz.
        QCOMPARE(RadioEngine::contextFromPlaylist(three, 5).genres, (QSet<QString>{"rock", "pop", "jazz"}));
        // An empty queue gives a default-constructed seed.
        QCOMPARE(RadioEngine::contextFromPlaylist({}, 5), SeedContext());

        // Only the last five count: "Filler" fills the queue, "Often" leads among the last five.
        QList<Track> twelve;
        for (int i = 0; i < 7; ++i)
            twelve << queued("Filler", "Metal", "1985", "Nobody");
        twelve << queued("Often", {}, "1975") << queued("Other", {}, "1992", "Bach")
               << queued("Often", {}, "1978") << queued("Often", {}, "2001", "Bach")
               << queued("Third", "Folk");
        const SeedContext seed = RadioEngine::contextFromPlaylist(twelve, 5);
        // Among the last five, Often appears three times. The decade 1970 appears twice against
        // one each for 1990 and 2000. Bach appears twice, while the three empty composers do not
        // count. Only Folk is named as a genre, and the fillers' Metal lies outside the window.
        QCOMPARE(seed, (SeedContext{{"folk"}, "Often", "1970", "Bach"}));
    }

    void equallyFrequentValuesGoToTheLastMet()
    {
        const QList<Track> queue{queued("A", {}, "1961"), queued("B", {}, "1984")};
        const SeedContext seed = RadioEngine::contextFromPlaylist(queue, 5);
        // A and B each appear once, and the tie goes to the later one, B. Likewise 1984 beats
        // 1961, giving 1980.
        QCOMPARE(seed.artist, QStringLiteral("B"));
        QCOMPARE(seed.decade, QStringLiteral("1980"));
    }

    void trackScores_data()
    {
        QTest::addColumn<ScoreCase>("row");
        const SeedContext bare{{}, {}, {}, {}};
        const SeedContext rock{{"rock", "pop"}, {}, {}, {}};
        const SeedContext seventies{{}, {}, "1970", {}};
        const Album rockPop = albumOf("Band", "LP", 1, {"Rock", "Pop"}, "");
        const RadioEngine::SimilarArtists someoneElse{{"stranger", 0.5}};

        // Shared genres are scored over all the genres of both sides: {rock, pop} against {rock,
        // pop} gives the full 50. Once any similar-artist list is known, the genre share drops to
        // 25.
        QTest::newRow("same genres, no similar artists") << ScoreCase{rock, rockPop, {}, 50};
        QTest::newRow("same genres, similar artists known") << ScoreCase{rock, rockPop, someoneElse, 25};
        QTest::newRow("similar artist 0.99 adds 19") << ScoreCase{rock, rockPop, {{"band", 0.99}}, 25 + 19};
        // {rock, jazz} against {rock, pop} shares 1 genre of the 3 named, giving 50 / 3 = 16 in
        // integer arithmetic.
        QTest::newRow("one genre of three") << ScoreCase{{{"rock", "jazz"}, {}, {}, {}}, rockPop, {}, 50 / 3};
        // {a, b, c, d} against {a, b, c, e} shares 3 of 5 names, and with similar artists known
        // that gives 25 × 3 / 5 = 15.
        QTest::newRow("three genres of five make exactly 15 of 25")
            << ScoreCase{{{"a", "b", "c", "d"}, {}, {}, {}},
                         albumOf("Band", "LP", 1, {"A", "B", "C", "E"}, ""),
                         someoneElse,
                         15};
        // The same decade adds 3, a neighbouring decade 1, and a decade two away nothing.
        QTest::newRow("same decade") << ScoreCase{seventies, albumOf("Band", "LP", 1, {}, "1975-06"), {}, 3};
        QTest::newRow("next decade") << ScoreCase{seventies, albumOf("Band", "LP", 1, {}, "1980"), {}, 1};
        QTest::newRow("previous decade") << ScoreCase{seventies, albumOf("Band", "LP", 1, {}, "1969"), {}, 1};
        QTest::newRow("two decades away")
            << ScoreCase{seventies, albumOf("Band", "LP", 1, {}, "1990"), {}, 0};
        // A match on the seed's artist ignores case and adds 2.
        QTest::newRow("the seed's artist in another case")
            << ScoreCase{{{}, "BAND", {}, {}}, albumOf("Band", "LP", 1, {}, ""), {}, 2};
        // A track's composer matching the seed's composer, ignoring case, adds 8.
        QTest::newRow("the seed's composer in another case") << ScoreCase{
            {{}, {}, {}, "J. S. Bach"}, album("Band", "LP", "", {}, {track("x.flac", "j. s. bach")}), {}, 8};
        // A rating adds 3 per point, so 4 gives 12.
        QTest::newRow("four stars") << ScoreCase{
            bare, album("Band", "LP", "", {}, {track("x.flac", {}, 4)}), {}, 12};
        QTest::newRow("nothing in common")
            << ScoreCase{kRockSeed, albumOf("Band", "LP", 1, {"Jazz"}, "1990"), {}, 0};
        QTest::newRow("a similarity that is not a number counts as none")
            << ScoreCase{rock, rockPop, {{"band", std::numeric_limits<double>::quiet_NaN()}}, 25};
        // A similarity of 1e300 and a maximal rating must cap at the largest qint64 instead of
        // overflowing.
        QTest::newRow("a huge similarity and rating saturate") << ScoreCase{
            bare,
            album("Band", "LP", "", {}, {track("x.flac", {}, std::numeric_limits<qint64>::max())}),
            {{"band", 1e300}},
            std::numeric_limits<qint64>::max()};
    }
    void trackScores()
    {
        QFETCH(ScoreCase, row);
        const QList<RadioEngine::Candidate> candidates =
            RadioEngine::scoreCandidates(row.seed, {row.album}, {}, row.similar);
        // A zero-score row expects no candidate at all, not a candidate scoring 0.
        if (row.score == 0) {
            QVERIFY(candidates.isEmpty());
            return;
        }
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates.first().score, row.score);
        // Both the artist and the album key come back lowercased.
        QCOMPARE(candidates.first().artist, QStringLiteral("band"));
        QCOMPARE(candidates.first().album, QStringLiteral("band//lp"));
    }

    void nothingToDrawFromGivesNothing()
    {
        QRandomGenerator random(1);
        QVERIFY(RadioEngine::generate(kRockSeed, {}, 20, {}, {}, random).isEmpty());
        // An empty library or a requested count of 0 gives an empty list.
        QVERIFY(RadioEngine::generate(kRockSeed, fittingLibrary(3), 0, {}, {}, random).isEmpty());
        // An empty seed without similar artists leaves only the rated tracks.
        const Album mixed = album("Band", "LP", "1975", {"Rock"}, {track("a.flac"), track("b.flac", {}, 1)});
        // b.flac scores 3 from its rating, while unrated a.flac scores 0 against an empty seed and
        // is left out.
        const QList<Track> rated = RadioEngine::generate(SeedContext(), {mixed}, 20, {}, {}, random);
        QCOMPARE(rated.size(), 1);
        QCOMPARE(rated.first().file, QStringLiteral("b.flac"));
    }

    void limitsHoldOverManyShuffles_data()
    {
        QTest::addColumn<int>("artists");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("expected");
        QTest::addColumn<qsizetype>("perArtist");
        // Each artist has 10 tracks on two albums. For 20 tracks the rows allow 2 per artist, so
        // 10 artists fill 20 but 3 artists give only 6.
        QTest::newRow("ten artists fill twenty") << 10 << qsizetype(20) << qsizetype(20) << qsizetype(2);
        QTest::newRow("three artists give six") << 3 << qsizetype(20) << qsizetype(6) << qsizetype(2);
        QTest::newRow("a short list keeps two an artist")
            << 10 << qsizetype(5) << qsizetype(5) << qsizetype(2);
        // Thirty allows three an artist, more than one album may give: the second pass takes the third.
        QTest::newRow("thirty from ten artists") << 10 << qsizetype(30) << qsizetype(30) << qsizetype(3);
        // With 3 per artist allowed, three artists give only 3 × 3 = 9 of the 30 asked for.
        QTest::newRow("thirty from three artists") << 3 << qsizetype(30) << qsizetype(9) << qsizetype(3);
    }
    void limitsHoldOverManyShuffles()
    {
        QFETCH(int, artists);
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, expected);
        QFETCH(qsizetype, perArtist);
        const QList<Album> library = fittingLibrary(artists);
        // Two hundred seeds check that each limit holds whatever the shuffle: the exact count, the
        // per-artist cap, no repeated file, and for up to 20 tracks at most two per album.
        for (quint32 seed = 0; seed < 200; ++seed) {
            QRandomGenerator random(seed);
            const QList<Track> tracks = RadioEngine::generate(kRockSeed, library, count, {}, {}, random);
            QCOMPARE(tracks.size(), expected);
            QVERIFY(mostPerKey(tracks, artistOf) <= perArtist);
            QSet<QString> files;
            for (const Track &t : tracks)
                files.insert(t.file);
            QCOMPARE(files.size(), tracks.size());
            if (count <= 20)
                QVERIFY(mostPerKey(tracks, [](const Track &t) { return albumOf(t); }) <= 2);
        }
    }

    void excludedFilesNeverComeBack()
    {
        QList<Album> library = fittingLibrary(10);
        // The best-scoring tracks of the library are the excluded ones.
        library[0].tracks[0].rating = 5;
        library[3].tracks[2].rating = 5;
        const QSet<QString> excluded{library[0].tracks[0].file, library[3].tracks[2].file,
                                     library[5].tracks[1].file};
        for (quint32 seed = 0; seed < 200; ++seed) {
            QRandomGenerator random(seed);
            for (const Track &t : RadioEngine::generate(kRockSeed, library, 20, excluded, {}, random))
                QVERIFY2(!excluded.contains(t.file), qPrintable(t.file));
        }
        QSet<QString> everything;
        for (const Album &a : library)
            for (const Track &t : a.tracks)
                everything.insert(t.file);
        QRandomGenerator random(7);
        // With every file excluded, nothing is left to draw.
        QVERIFY(RadioEngine::generate(kRockSeed, library, 20, everything, {}, random).isEmpty());
    }

    void higherBandsComeFirstAndBandsAreShuffled()
    {
        // Each file is named after its score, so scored() finds a track by its score.
        const QList<Track> tracks{track("12"), track("40"), track("41"), track("42"), track("44")};
        auto scored = [&](qint64 score) {
            RadioEngine::Candidate c;
            // The candidate points into tracks, which outlives every candidate list in this test.
            c.track = &*std::find_if(tracks.cbegin(), tracks.cend(),
                                     [&](const Track &t) { return t.file == QString::number(score); });
            c.score = score;
            return c;
        };
        // Bands of four points: 44 is band 11; 40, 41 and 42 share band 10; 12 is band 3.
        bool fortyOneFirst = false;
        bool fortyTwoFirst = false;
        for (quint32 seed = 0; seed < 100; ++seed) {
            QList<RadioEngine::Candidate> candidates{scored(12), scored(41), scored(40), scored(44),
                                                     scored(42)};
            QRandomGenerator random(seed);
            RadioEngine::orderCandidates(candidates, random);
            QStringList order;
            for (const RadioEngine::Candidate &c : candidates)
                order << c.track->file;
            // Band 11 always leads and band 3 always ends, whatever the seed.
            QCOMPARE(order.first(), QStringLiteral("44"));
            QCOMPARE(order.last(), QStringLiteral("12"));
            (order.indexOf("41") < order.indexOf("42") ? fortyOneFirst : fortyTwoFirst) = true;
        }
        QVERIFY(fortyOneFirst);
        QVERIFY(fortyTwoFirst);
    }

    void theSameRandomSourceGivesTheSameQueue()
    {
        const QList<Album> library = fittingLibrary(10);
        QRandomGenerator first(42);
        QRandomGenerator second(42);
        QRandomGenerator other(43);
        const QList<Track> a = RadioEngine::generate(kRockSeed, library, 20, {}, {}, first);
        // An equal seed must reproduce the identical list, while seed 43 must give a different
        // one.
        QCOMPARE(RadioEngine::generate(kRockSeed, library, 20, {}, {}, second), a);
        QVERIFY(RadioEngine::generate(kRockSeed, library, 20, {}, {}, other) != a);
    }
};

QUENLARK_TEST_MAIN(RadioEngineTest)
#include "tst_radioengine.moc"
