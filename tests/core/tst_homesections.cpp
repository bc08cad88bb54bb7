/*
 * Checks how the home screen's sections are built from the play history: the recent albums, the
 * genre rows and the "Not Played Yet" row. Each data row writes its plays as a history file, loads
 * it back through PlayHistory::loadAll and calls HomeSections::build with a fixed-seed random
 * source. Recent albums and genre rows are compared exactly, in order. The unplayed row is
 * shuffled, so it is checked only for its size, for having no duplicate and for drawing from the
 * allowed folders. Two further tests pass history entries directly, to check the order of tied
 * genres and the seeded shuffle.
 */
#include "core/AppPaths.h"
#include "core/HomeSections.h"
#include "core/PlayHistory.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// The album's title is its folder, so every section can be compared by folder alone; the builder
// is converted to the returned Album.
Album album(const QString &folder, const QStringList &genres = {})
{
    return test::AlbumBuilder(folder).title(folder).genres(genres);
}

// Albums "<prefix>00", "<prefix>01" … with the given genres.
QList<Album> albums(const QString &prefix, int count, const QStringList &genres = {})
{
    QList<Album> list;
    for (int n = 0; n < count; ++n)
        list.append(album(prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), genres));
    return list;
}

// One play of a file, as the history holds it.
struct Play {
    QString file;
    // Written as the last column of the history line; the genre cases use it as the play's weight,
    // so a longer play counts for more.
    double seconds = 100;
};

// Plays of the first track of each folder, in the order given.
QList<Play> playsOf(const QStringList &folders, double seconds = 100)
{
    QList<Play> plays;
    for (const QString &folder : folders)
        plays.append({folder + QStringLiteral("/01.flac"), seconds});
    return plays;
}

QStringList folders(const QList<Album> &list)
{
    QStringList out;
    for (const Album &a : list)
        out.append(a.folder);
    return out;
}

// A genre row as "Title: folder, folder".
QStringList genreRows(const QList<HomeSections::GenreSection> &rows)
{
    QStringList out;
    for (const HomeSections::GenreSection &row : rows)
        out.append(row.genre + QStringLiteral(": ") + folders(row.albums).join(QStringLiteral(", ")));
    return out;
}

void writeHistory(const QList<Play> &plays)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    // Truncated, so each data row starts from its own plays only.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Times rise by one second per play from a fixed start, so the list order is the history's
    // time order and the last play given is the newest.
    qint64 time = 1700000000;
    for (const Play &play : plays)
        file.write(QStringLiteral("%1\t%2\tArtist\tAlbum\tTitle\t%3\n")
                       .arg(time++)
                       .arg(play.file)
                       .arg(play.seconds)
                       .toUtf8());
}

// One data row: the library and history given, and what the three sections must come out as.
struct HomeCase {
    QList<Album> library;
    QList<Play> plays;
    QStringList recent;          // folders, in order
    QStringList genres;          // genreRows()
    QStringList unplayedFrom;    // the "Not Played Yet" row draws from these folders …
    qsizetype unplayedCount = 0; // … and holds this many
};

} // namespace

Q_DECLARE_METATYPE(HomeCase)

class HomeSectionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sectionsFromTheHistory_data()
    {
        QTest::addColumn<HomeCase>("row");

        {
            // 25 albums played once each, oldest first, then 50 plays of the fourth.
            const QList<Album> library = albums(QStringLiteral("A"), 25);
            QStringList order = folders(library);
            QList<Play> plays = playsOf(order);
            for (int n = 0; n < 50; ++n)
                plays.append({QStringLiteral("A03/0%1.flac").arg(n % 3 + 1), 100});
            QStringList recent{QStringLiteral("A03")};
            // A03 comes once, as the newest, then A24 down to A06 with A03 skipped; the loop stops
            // at 20 folders (1 + 19).
            for (int n = 24; recent.size() < 20; --n) {
                if (n != 3)
                    recent.append(order[n]);
            }
            QTest::newRow("last 50 plays of one album: once, first, then older ones")
                << HomeCase{library, plays, recent, {}, {}, 0};
        }
        {
            const QList<Album> library = albums(QStringLiteral("A"), 25);
            QStringList recent;
            // A24 down to A05 is 20 folders; A00 to A04, the oldest five, fall off the capped
            // list.
            for (int n = 24; n >= 5; --n)
                recent.append(library[n].folder);
            QTest::newRow("25 albums played: the 20 newest, newest first")
                << HomeCase{library, playsOf(folders(library)), recent, {}, {}, 0};
        }
        {
            // Nine genres, "G1" the heaviest and carried by one album only; the others by two albums each.
            QList<Album> library;
            QList<Play> plays;
            QStringList expected;
            library.append(album(QStringLiteral("solo"), {QStringLiteral("G1")}));
            // G1 weighs 1000 against 98 for G2 down to 91 for G9 (100 - g), so G1 is first by
            // weight but has a single album.
            plays.append(playsOf({QStringLiteral("solo")}, 1000));
            for (int g = 2; g <= 9; ++g) {
                const QString genre = QStringLiteral("G%1").arg(g);
                const QString first = genre + QStringLiteral("-a");
                const QString second = genre + QStringLiteral("-b");
                library.append(album(first, {genre}));
                library.append(album(second, {genre}));
                plays.append(playsOf({first}, 100 - g));
                // G2 to G8 each give a row of the played album, then the unplayed one; G9, ninth
                // by weight, gives none even though G1 gives no row.
                if (g <= 8)
                    expected.append(genre + QStringLiteral(": ") + first + QStringLiteral(", ") + second);
            }
            QStringList recent;
            // Each folder is played once, so reversing the plays gives the recent list, newest
            // first; section keeps the part before the first slash.
            for (auto play = plays.crbegin(); play != plays.crend(); ++play)
                recent.append(play->file.section(QLatin1Char('/'), 0, 0));
            QStringList unplayed;
            // All eight "-b" albums are unplayed, and the row is expected to hold all 8.
            for (int g = 2; g <= 9; ++g)
                unplayed.append(QStringLiteral("G%1-b").arg(g));
            QTest::newRow("a top genre of one album gives no row, and no ninth genre comes up")
                << HomeCase{library, plays, recent, expected, unplayed, 8};
        }
        {
            // 30 albums of one genre; five are played, "J07" most.
            QList<Album> library = albums(QStringLiteral("J"), 30, {QStringLiteral("Jazz")});
            QList<Play> plays = playsOf({QStringLiteral("J20"), QStringLiteral("J07"), QStringLiteral("J07"),
                                         QStringLiteral("J07"), QStringLiteral("J03"), QStringLiteral("J03"),
                                         QStringLiteral("J25"), QStringLiteral("J11")});
            // J07 has 300 s and J03 200 s; J11, J20 and J25 tie at 100 s and come in library
            // order, not play order; then the unplayed J00, J01, J02, J04, J05, J06 and J08 fill
            // the row to 12.
            const QStringList row{QStringLiteral("J07"), QStringLiteral("J03"), QStringLiteral("J11"),
                                  QStringLiteral("J20"), QStringLiteral("J25"), QStringLiteral("J00"),
                                  QStringLiteral("J01"), QStringLiteral("J02"), QStringLiteral("J04"),
                                  QStringLiteral("J05"), QStringLiteral("J06"), QStringLiteral("J08")};
            // Ordered by last play, newest first: J11, then J25, then J03 and J07; a folder played
            // several times is listed once.
            const QStringList recent{QStringLiteral("J11"), QStringLiteral("J25"), QStringLiteral("J03"),
                                     QStringLiteral("J07"), QStringLiteral("J20")};
            QStringList unplayed = folders(library);
            for (const QString &played : recent)
                unplayed.removeAll(played);
            QTest::newRow("30 albums of a genre: the 12 most played, then unplayed in library order")
                << HomeCase{library,  plays,
                            recent,   {QStringLiteral("Jazz: ") + row.join(QStringLiteral(", "))},
                            unplayed, 12};
        }
        {
            const QList<Album> library{album(QStringLiteral("a"), {QStringLiteral(" Rock\t")}),
                                       album(QStringLiteral("b"), {QStringLiteral("rock")}),
                                       album(QStringLiteral("c"), {QStringLiteral("ROCK  ")}),
                                       album(QStringLiteral("d"), {QStringLiteral("Pop")}),
                                       album(QStringLiteral("e"), {QStringLiteral("Pop")})};
            // Alone each spelling weighs less than Pop; together they weigh more.
            const QList<Play> plays{{QStringLiteral("d/1.flac"), 250},
                                    {QStringLiteral("a/1.flac"), 100},
                                    {QStringLiteral("b/1.flac"), 100},
                                    {QStringLiteral("c/1.flac"), 100},
                                    {QStringLiteral("c/2.flac"), 100}};
            // Rock weighs 100 + 100 + 200 = 400 against Pop's 250, so it comes first, titled
            // "Rock"; in it c (200 s) leads, then a and b, tied at 100 s, in library order.
            QTest::newRow("genre spellings differing in end spaces or case weigh as one") << HomeCase{
                library,
                plays,
                {QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("d")},
                {QStringLiteral("Rock: c, a, b"), QStringLiteral("Pop: d, e")},
                {QStringLiteral("e")},
                1};
        }
        {
            const QList<Album> library = albums(QStringLiteral("U"), 3);
            const QList<Play> plays{{QStringLiteral("U01/01.flac"), 100}};
            // U01's single play lies at the fixed start time, yet it stays out of the unplayed
            // row, which may draw only from U00 and U02.
            QTest::newRow("an album played once, long ago, is never unplayed") << HomeCase{
                library, plays, {QStringLiteral("U01")}, {}, {QStringLiteral("U00"), QStringLiteral("U02")},
                2};
        }
        {
            const QList<Album> library{album(QStringLiteral("Live/Concert"), {QStringLiteral("Live")}),
                                       album(QStringLiteral("Live/Other"), {QStringLiteral("Live")})};
            // The path runs below the album folder through a sheet name with an uppercase
            // extension, and the album's folder itself holds a slash, so its first path part alone
            // would be "Live".
            const QList<Play> plays{{QStringLiteral("Live/Concert/concert.CUE/track0002"), 300}};
            QTest::newRow("a cue-sheet play counts for the album that holds the sheet")
                << HomeCase{library,
                            plays,
                            {QStringLiteral("Live/Concert")},
                            {QStringLiteral("Live: Live/Concert, Live/Other")},
                            {QStringLiteral("Live/Other")},
                            1};
        }
        {
            const QList<Album> library = albums(QStringLiteral("E"), 15, {QStringLiteral("Rock")});
            // Rock has 15 albums but no plays, so it gets no genre row; the unplayed row holds 12
            // of the 15.
            QTest::newRow("an empty log: no recent or genre rows, 12 unplayed")
                << HomeCase{library, {}, {}, {}, folders(library), 12};
        }
        QTest::newRow("an empty library: no rows at all")
            << HomeCase{{}, playsOf({QStringLiteral("gone")}), {}, {}, {}, 0};
        {
            const QList<Album> library = albums(QStringLiteral("F"), 2);
            // Only F00 is in the library; a play in an unknown folder and a play of a file with no
            // folder add nothing to the recent list.
            const QList<Play> plays{{QStringLiteral("F00/01.flac"), 100},
                                    {QStringLiteral("elsewhere/1.flac"), 100},
                                    {QStringLiteral("bare.flac"), 100}};
            QTest::newRow("plays of files outside the library only count as played folders")
                << HomeCase{library, plays, {QStringLiteral("F00")}, {}, {QStringLiteral("F01")}, 1};
        }
    }
    void sectionsFromTheHistory()
    {
        QFETCH(HomeCase, row);
        writeHistory(row.plays);
        // A fixed seed keeps the shuffle of the unplayed row the same from run to run.
        QRandomGenerator random(7);
        const HomeSections sections = HomeSections::build(row.library, PlayHistory::loadAll(), random);
        QCOMPARE(folders(sections.recentAlbums), row.recent);
        QCOMPARE(genreRows(sections.genreSections), row.genres);
        const QStringList unplayed = folders(sections.unplayedAlbums);
        QCOMPARE(unplayed.size(), row.unplayedCount);
        // A set as large as the list means no folder appears twice.
        QCOMPARE(QSet<QString>(unplayed.cbegin(), unplayed.cend()).size(), unplayed.size());
        for (const QString &folder : unplayed)
            QVERIFY2(row.unplayedFrom.contains(folder), qPrintable(folder));
    }

    void equalWeightsKeepOneOrder()
    {
        // Both albums carry both genres and only a is played (60 s), so Soul and Blues tie; the
        // rows are expected Blues before Soul, each with the played album a first.
        const QList<Album> library{
            album(QStringLiteral("a"), {QStringLiteral("Soul"), QStringLiteral("Blues")}),
            album(QStringLiteral("b"), {QStringLiteral("Soul"), QStringLiteral("Blues")})};
        // Entries are passed directly, without the file; a null time is enough for this check.
        const QList<PlayHistory::Entry> entries{{QDateTime(), QStringLiteral("a/1.flac"), {}, {}, {}, 60}};
        QRandomGenerator random(1);
        const HomeSections sections = HomeSections::build(library, entries, random);
        QCOMPARE(genreRows(sections.genreSections),
                 (QStringList{QStringLiteral("Blues: a, b"), QStringLiteral("Soul: a, b")}));
    }

    void notPlayedYetIsShuffledByTheGivenRandomSource()
    {
        const QList<Album> library = albums(QStringLiteral("S"), 40);
        QRandomGenerator first(11);
        QRandomGenerator same(11);
        QRandomGenerator other(12);
        // With no plays all 40 albums are unplayed; the same seed must repeat the order, and seed
        // 12 must change it.
        const QStringList a = folders(HomeSections::build(library, {}, first).unplayedAlbums);
        QCOMPARE(folders(HomeSections::build(library, {}, same).unplayedAlbums), a);
        QVERIFY(folders(HomeSections::build(library, {}, other).unplayedAlbums) != a);
    }
};

QUENLARK_TEST_MAIN(HomeSectionsTest)
#include "tst_homesections.moc"
