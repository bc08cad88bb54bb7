/*
 * Checks ListeningStats::compute, which turns Sources (history entries with UTC times, per-file
 * play counts and library maps of genres and labels) plus a period and a "now" into Figures.
 * Period lists and weekday and hour buckets come only from the history, kept from the period's
 * calendar start in the Berlin zone onward. All-time lists come from the play counts, each count
 * weighted by the track duration found in the library maps. The helpers below build each source
 * with defaults, so a test only spells out the fields it is about.
 */
#include "player/ListeningStats.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <QTimeZone>

#include <limits>

using namespace ListeningStats;

namespace {

// A named zone, so periods and weekday buckets depend on Berlin's wall clock and its
// daylight-saving change rather than on the machine's zone.
const QTimeZone kBerlin("Europe/Berlin");

// Monday 30 March 2026, noon in Berlin: the first day of summer time (CEST, UTC+2).
QDateTime berlin(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), kBerlin);
}

// A fixed "now" keeps every period start in these tests independent of when they run.
const QDateTime kNow = berlin(2026, 3, 30, 12);

// Times go in as UTC, so compute has to turn them back into Berlin time for weekday and hour
// buckets; durations are seconds, as 1800 giving half an hour further down shows.
PlayHistory::Entry play(const QDateTime &when, const QString &file,
                        const QString &artist = QStringLiteral("Artist"),
                        const QString &album = QStringLiteral("Album"), double duration = 100)
{
    return {when.toUTC(), file, artist, album, QStringLiteral("Title"), duration};
}

// A counted file carries no time of play, so it can only feed all-time figures.
PlayerViewModel::PlayStats counted(const QString &file, qint64 count,
                                   const QString &artist = QStringLiteral("Artist"),
                                   const QString &album = QStringLiteral("Album"))
{
    return {file, QStringLiteral("Title"), artist, album, count, std::nullopt};
}

// An empty genre or label leaves the track without one, which lets the album's value stand in for
// it.
Track track(const QString &file, double duration, const QString &genre = {}, const QString &label = {})
{
    return test::TrackBuilder(file).title(file).duration(duration).genre(genre).label(label);
}

Album album(const QList<Track> &tracks, const QStringList &genres = {}, const QString &label = {})
{
    return test::AlbumBuilder(QString()).tracks(tracks).genres(genres).label(label);
}

// Works for any record type with a name field, so lists can be compared by their order alone.
template <typename Record> QStringList names(const QList<Record> &records)
{
    QStringList list;
    for (const Record &record : records)
        list.append(record.name);
    return list;
}

} // namespace

class ListeningStatsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every berlin() time and kNow rest on this zone, so the whole test case stops here if it is
    // missing.
    void initTestCase() { QVERIFY(kBerlin.isValid()); }

    // Each row gives a "now", a period, the time of one play, and whether that play falls within
    // the period.
    void periodStartsByTheCalendar_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<TimePeriod>("period");
        QTest::addColumn<QDateTime>("played");
        QTest::addColumn<bool>("counted");
        QTest::newRow("exactly at the start") << kNow << TimePeriod::Week << berlin(2026, 3, 23, 12) << true;
        QTest::newRow("a second before the start")
            << kNow << TimePeriod::Week << berlin(2026, 3, 23, 11, 59, 59) << false;
        // Seven days of 24 hours back would reach into 11:00; the calendar keeps the wall-clock noon.
        QTest::newRow("a week over the clock change is 167 hours")
            << kNow << TimePeriod::Week << kNow.addSecs(-167 * 3600 - 1800) << false;
        // 2026 has no 29 February, so one month back from 31 March is clamped to 28 February at
        // the same noon, which is still counted.
        QTest::newRow("a month back from 31 March ends in February")
            << berlin(2026, 3, 31, 12) << TimePeriod::Month << berlin(2026, 2, 28, 12) << true;
        QTest::newRow("before that") << berlin(2026, 3, 31, 12) << TimePeriod::Month
                                     << berlin(2026, 2, 28, 11, 59) << false;
        // A year back from kNow starts on 30 March 2025 at noon, and the start is inclusive.
        QTest::newRow("a year") << kNow << TimePeriod::Year << berlin(2025, 3, 30, 12) << true;
        QTest::newRow("all time has no start")
            << kNow << TimePeriod::AllTime << berlin(1999, 1, 1, 0) << true;
    }
    void periodStartsByTheCalendar()
    {
        QFETCH(QDateTime, now);
        QFETCH(TimePeriod, period);
        QFETCH(QDateTime, played);
        QFETCH(bool, counted);
        Sources sources;
        sources.history = {play(played, QStringLiteral("a.flac"))};
        // Only the history is filled, so the kept entries show the period filter alone.
        QCOMPARE(compute(sources, period, now).filteredHistory.size(), counted ? 1 : 0);
    }

    // Every period's raw value must map back to that period; the lookup is case-sensitive, so
    // "week" finds nothing.
    void periodsHaveRawValues()
    {
        QStringList values;
        for (TimePeriod period : allPeriods) {
            values.append(rawValue(period));
            QCOMPARE(periodFromRawValue(rawValue(period)), std::optional(period));
        }
        QCOMPARE(values, QStringList({"Week", "Month", "Year", "All Time"}));
        QCOMPARE(periodFromRawValue(QStringLiteral("week")), std::nullopt);
        QCOMPARE(startDate(TimePeriod::AllTime, kNow), std::nullopt);
    }

    // Even with no data there are 7 weekday buckets running Monday to Sunday and 24 hour buckets,
    // all at zero.
    void nothingLoggedOrCountedGivesZeros()
    {
        for (TimePeriod period : allPeriods) {
            const Figures figures = compute({}, period, kNow);
            QVERIFY(figures.periodArtists.isEmpty() && figures.allTimeAlbumStats.isEmpty());
            QCOMPARE(figures.summary, Summary{});
            QCOMPARE(figures.dayOfWeekStats.size(), 7);
            QCOMPARE(figures.hourOfDayStats.size(), 24);
            QCOMPARE(figures.dayOfWeekStats.at(6), (DayStat{QStringLiteral("Sun"), 0}));
            QCOMPARE(figures.hourOfDayStats.at(23), (HourStat{23, 0}));
        }
    }

    // With counts but no history, all time gets 3 plays × 200 s = 600 s, and the genre and label
    // rows take the same 600; no weekday gets hours, because counts carry no time, and the week
    // stays empty.
    void countsWithoutLogFillOnlyAllTime()
    {
        Sources sources;
        sources.library = libraryMaps({album({track("a.flac", 200, "Rock", "Label")})});
        sources.playStats = {counted("a.flac", 3)};

        const Figures allTime = compute(sources, TimePeriod::AllTime, kNow);
        QCOMPARE(allTime.summary, (Summary{600, 3, 1, 1, 1}));
        QCOMPARE(allTime.allTimeGenreStats, QList<GenreStat>({{"Rock", 600}}));
        QCOMPARE(allTime.allTimeLabelStats, QList<LabelStat>({{"Label", 600}}));
        for (const DayStat &day : allTime.dayOfWeekStats)
            QCOMPARE(day.hours, 0.0);

        const Figures week = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(week.summary, Summary{});
        QVERIFY(week.periodGenres.isEmpty());
    }

    // An empty artist is shown as "Unknown" and merges with a real "Unknown" into one row of 2
    // plays and 2 × 100 s.
    void emptyArtistPlaysAsUnknown()
    {
        Sources sources;
        sources.history = {play(kNow, "a.flac", "", "Album"), play(kNow, "b.flac", "Unknown", "Album")};
        const Figures figures = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(figures.periodArtists, QList<ArtistStat>({{"Unknown", 2, 200, 1}}));
        // The album keys "|Album" and "Unknown|Album" stay apart.
        QCOMPARE(figures.periodAlbums,
                 QList<AlbumStat>({{"Album", "", 1, 100, "a.flac"}, {"Album", "Unknown", 1, 100, "b.flac"}}));
    }

    // The artist rows merge "" and "Unknown" into one row of 2 + 1 = 3 plays and 2 × 10 + 1 × 20 =
    // 40 s, yet the artist count still sees two distinct artists.
    void allTimeMergesUnknownButCountsTwoArtists()
    {
        Sources sources;
        sources.library = libraryMaps({album({track("a.flac", 10), track("b.flac", 20)})});
        sources.playStats = {counted("a.flac", 2, "Unknown", "X"), counted("b.flac", 1, "", "Y")};
        const Figures figures = compute(sources, TimePeriod::AllTime, kNow);
        QCOMPARE(figures.allTimeArtistStats, QList<ArtistStat>({{"Unknown", 3, 40, 2}}));
        QCOMPARE(figures.allTimeArtistCount, 2);
        QCOMPARE(figures.allTimeAlbumCount, 2);
    }

    // Files missing from the library have no duration, so their time is 0; both have empty artist
    // and album, so they share one album row named by the first file, and the genre falls back to
    // "Unknown" while no label row appears.
    void countedFilesOutsideTheLibrary()
    {
        Sources sources;
        sources.playStats = {counted("gone/a.flac", 4, "", ""), counted("gone/b.flac", 1, "", "")};
        const Figures figures = compute(sources, TimePeriod::AllTime, kNow);
        QCOMPARE(figures.allTimeArtistStats, QList<ArtistStat>({{"Unknown", 5, 0, 2}}));
        QCOMPARE(figures.allTimeAlbumStats, QList<AlbumStat>({{"", "", 5, 0, "gone/a.flac"}}));
        QCOMPARE(figures.allTimeGenreStats, QList<GenreStat>({{"Unknown", 0}}));
        QVERIFY(figures.allTimeLabelStats.isEmpty());
        QCOMPARE(figures.summary, (Summary{0, 5, 2, 1, 1}));
    }

    // bare.flac has no genre or label of its own, so it takes the album's first genre and the
    // album's label; none.flac has neither and adds no row.
    void genreAndLabelFallBackToTheAlbum()
    {
        const QList<Album> albums = {
            album({track("own.flac", 60, "Jazz", "Blue Note"), track("bare.flac", 60)}, {"Soul", "Funk"},
                  "Motown"),
            album({track("none.flac", 60)}),
        };
        const LibraryMaps maps = libraryMaps(albums);
        QCOMPARE(maps.trackGenres.value("bare.flac"), QStringLiteral("Soul"));
        QCOMPARE(maps.trackLabels.value("bare.flac"), QStringLiteral("Motown"));

        Sources sources;
        sources.library = maps;
        // bare.flac is listed twice, so Soul and Motown each reach 2 × 100 s against Jazz and Blue
        // Note at 100 s.
        for (const QString file : {"own.flac", "bare.flac", "none.flac", "bare.flac"}) {
            sources.history.append(play(kNow, file));
            sources.playStats.append(counted(file, 1));
        }
        const Figures figures = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(figures.periodGenres, QList<GenreStat>({{"Soul", 200}, {"Jazz", 100}}));
        QCOMPARE(figures.periodLabels, QList<LabelStat>({{"Motown", 200}, {"Blue Note", 100}}));
        QCOMPARE(names(figures.allTimeGenreStats), QStringList({"Soul", "Jazz"}));
        QCOMPARE(names(figures.allTimeLabelStats), QStringList({"Motown", "Blue Note"}));
    }

    // Before the clock change Berlin is UTC+1, so the first play falls at 00:30 on Sunday: half an
    // hour on Sunday and one play in hour 0; the other two, at 9:00 and 9:30, each last an hour,
    // giving Monday 2 hours and hour 9 two plays.
    void weekdaysAndHoursInTheLocalZone()
    {
        Sources sources;
        // 23:30 UTC on Saturday is half past midnight on Sunday in Berlin.
        sources.history = {
            play(QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC), "a.flac", "A", "B", 1800),
            play(berlin(2026, 3, 30, 9), "a.flac", "A", "B", 3600),
            play(berlin(2026, 3, 30, 9, 30), "a.flac", "A", "B", 3600)};
        const Figures figures = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(figures.dayOfWeekStats.at(0), (DayStat{"Mon", 2}));
        QCOMPARE(figures.dayOfWeekStats.at(6), (DayStat{"Sun", 0.5}));
        QCOMPARE(figures.hourOfDayStats.at(0).plays, 1);
        QCOMPARE(figures.hourOfDayStats.at(9).plays, 2);
        QCOMPARE(figures.hourOfDayStats.at(23).plays, 0);
    }

    // Both plays fall within the week, so one song gives 2 plays and 2 × 100 s.
    void twoPlaysOfOneSong()
    {
        Sources sources;
        sources.history = {play(kNow.addDays(-1), "a.flac"), play(kNow, "a.flac")};
        const Figures figures = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(figures.periodArtists.at(0).totalPlays, 2);
        QCOMPARE(figures.periodAlbums.at(0).totalPlays, 2);
        QCOMPARE(figures.summary, (Summary{200, 2, 1, 1, 1}));
    }

    // Sums stop at the largest qint64 instead of wrapping: the maximum plus 5 stays the maximum.
    void playCountSumsStopAtTheLargestCount()
    {
        constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
        Sources sources;
        sources.playStats = {counted("a.flac", kLargest), counted("b.flac", 5)};
        const Figures figures = compute(sources, TimePeriod::AllTime, kNow);
        QCOMPARE(figures.summary.plays, kLargest);
        QCOMPARE(figures.allTimeArtistStats.at(0).totalPlays, kLargest);
        QCOMPARE(figures.allTimeAlbumStats.at(0).totalPlays, kLargest);
    }

    // Time runs longest first, ties by name: Bea 100 s, then Abe (50 + 0) and Cleo 50 tie, so Abe
    // goes before Cleo. Albums are keyed by title and artist, so Y splits into Y/Bea at 100 and
    // Y/Abe at 50, ahead of Z/Cleo at 50 and X/Abe at 0.
    void listsRunFromLongestTimeThenByName()
    {
        Sources sources;
        sources.history = {play(kNow, "1", "Cleo", "Z", 50), play(kNow, "2", "Bea", "Y", 100),
                           play(kNow, "3", "Abe", "Y", 50), play(kNow, "4", "Abe", "X", 0)};
        const Figures figures = compute(sources, TimePeriod::Week, kNow);
        QCOMPARE(names(figures.periodArtists), QStringList({"Bea", "Abe", "Cleo"}));
        QStringList albums;
        for (const AlbumStat &stat : figures.periodAlbums)
            albums.append(stat.title + "/" + stat.artist);
        QCOMPARE(albums, QStringList({"Y/Bea", "Y/Abe", "Z/Cleo", "X/Abe"}));
    }
};

QUENLARK_TEST_MAIN(ListeningStatsTest)
#include "tst_listeningstats.moc"
