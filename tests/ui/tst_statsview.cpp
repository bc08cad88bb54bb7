// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "platform/SystemColors.h"
#include "player/PlayerViewModel.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "support/BandPicture.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ArtistAvatarThumbnail.h"
#include "ui/stats/GenreCard.h"
#include "ui/stats/PeriodButton.h"
#include "ui/stats/PeriodPicker.h"
#include "ui/stats/PlayCountBar.h"
#include "ui/stats/PlayedTrackRow.h"
#include "ui/stats/RecentlyPlayedSection.h"
#include "ui/stats/StatsCardGrid.h"
#include "ui/stats/StatsFiguresPage.h"
#include "ui/stats/StatsSummary.h"
#include "ui/stats/StatsView.h"
#include "ui/stats/TopListCard.h"
#include "ui/stats/TopTracksSection.h"
#include "ui/window/PlayerView.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSignalSpy>

#include <limits>
#include <memory>

using Page = StatsView::Page;
using ListeningStats::TimePeriod;

namespace {

// The album folders and track files are given relative to the music library, and the two Aurora
// Fields tracks share one album.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kTransit = QStringLiteral("The Quiet Hours/Night Transit");
const QString kFrost = QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac");
const QString kHarbour = QStringLiteral("Aurora Fields/Northern Lights/02 Harbour Lights.flac");
const QString kDeparture = QStringLiteral("The Quiet Hours/Night Transit/1-01 Departure Board.mp3");

QString historyPath()
{
    // The play log lives in the data folder, and cleanup() deletes it after each test.
    return AppPaths::dataDir() + QStringLiteral("/play_history.tsv");
}

// One history line for a play `daysAgo` days before now.
QString historyLine(const QString &file, const QString &artist, const QString &album, double daysAgo)
{
    // The timestamp is in whole seconds before now. Fractional days are allowed: 1 day gives now -
    // 86400.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(daysAgo * 86400);
    // The fields are tab-separated: time, file, artist, album, title, and a length of 10. The Week
    // summary adds those lengths up, so two lines give 20. arg(when) fills %1 first, and the three
    // strings then fill %2 to %4.
    return QStringLiteral("%1\t%2\t%3\t%4\tTitle\t10\n").arg(when).arg(file, artist, album);
}

void writeHistory(const QStringList &lines)
{
    // mkpath creates the data folder if it does not exist yet.
    QDir().mkpath(AppPaths::dataDir());
    QFile file(historyPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each line already ends in a newline, so the lines are joined with nothing between them.
    file.write(lines.join(QString()).toUtf8());
}

// Builds song n as fN.flac, titled "Song N", with the given play count. It has a UTC last-played
// time only when playedSecondsAgo is given.
PlayerViewModel::PlayStats song(int n, qint64 count, std::optional<qint64> playedSecondsAgo = std::nullopt)
{
    PlayerViewModel::PlayStats stats{QStringLiteral("f%1.flac").arg(n),
                                     QStringLiteral("Song %1").arg(n),
                                     QStringLiteral("Artist"),
                                     QStringLiteral("Album"),
                                     count,
                                     std::nullopt};
    if (playedSecondsAgo)
        stats.lastPlayed = QDateTime::currentDateTimeUtc().addSecs(-*playedSecondsAgo);
    return stats;
}

QList<PlayedTrackRow *> rowsOf(const QWidget *section)
{
    QList<PlayedTrackRow *> rows;
    // Only visible rows count, sorted by y so that the list follows the order on screen.
    for (PlayedTrackRow *row : section->findChildren<PlayedTrackRow *>()) {
        if (!row->isHidden())
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    return rows;
}

QStringList rowFiles(const QWidget *section)
{
    QStringList files;
    for (const PlayedTrackRow *row : rowsOf(section))
        files.append(row->file());
    return files;
}

int dividersOf(const QWidget *section)
{
    int count = 0;
    // Dividers are found by their object name, and only the ones not hidden are counted.
    for (const QWidget *divider : section->findChildren<QWidget *>(QStringLiteral("divider")))
        count += divider->isHidden() ? 0 : 1;
    return count;
}

QStringList namesIn(const TopListCard *card)
{
    QStringList names;
    for (const TopListRow *row : card->rows())
        names.append(row->nameText());
    return names;
}

// The cards, as they stand on the page, when QUENLARK_SCREENSHOT_DIR names a folder.
void saveCardRows(const StatsFiguresPage *page, const QString &name)
{
    // Grabs the card grid with 20 pixels of margin on every side.
    const QRect rows = page->cardGrid()->geometry().adjusted(-20, -20, 20, 20);
    test::saveScreenshot(page->widget()->grab(rows).toImage(), name);
}

} // namespace

class StatsViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        test::startMpd(m_mpd);
        // startMpd reports its own failure; returning here skips the picture setup for a run that
        // has already failed.
        if (QTest::currentTestFailed())
            return;
        // The artist pictures: one for Aurora Fields, none for anyone else.
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        AppSettings::shared()->setLastfmApiKey(QString());
        // Picture lookups go to a local fixture standing for Wikipedia, which serves one band
        // picture in the given colour.
        m_web = test::openServiceFixture({Endpoints::Service::Wikipedia});
        test::serveBandPicture(*m_web, QColor(0x4a, 0x6f, 0x8c));
    }
    void cleanupTestCase() { test::closeServiceFixture(m_web); }
    void cleanup()
    {
        // Each test starts with an empty queue, no stickers on any library song, and no play log.
        m_mpd->stopAndClear();
        for (const test::LibraryTrack &track : test::libraryTracks())
            m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
        QFile::remove(historyPath());
    }

    void pageShowsLoadingThenItsState_data()
    {
        QTest::addColumn<bool>("counts");
        QTest::addColumn<bool>("log");
        QTest::addColumn<Page>("page");
        // The page waits for both sources: either the counts or the log alone is enough for
        // figures, and with neither the page is NoData.
        QTest::newRow("nothing anywhere") << false << false << Page::NoData;
        QTest::newRow("a log without counts") << false << true << Page::Figures;
        QTest::newRow("counts without a log") << true << false << Page::Figures;
    }
    void pageShowsLoadingThenItsState()
    {
        QFETCH(bool, counts);
        QFETCH(bool, log);
        QFETCH(Page, page);
        if (counts)
            setCount(kFrost, 2);
        if (log)
            writeHistory({historyLine(kFrost, "Aurora Fields", "Northern Lights", 1)});
        PlayerViewModel vm;
        StatsView view(&vm);
        // The page is Loading both right after construction and right after show(). The figures
        // come later, so the final page is awaited with QTRY.
        QCOMPARE(view.page(), Page::Loading);
        view.resize(900, 700);
        view.show();
        QCOMPARE(view.page(), Page::Loading);
        QTRY_COMPARE(view.page(), page);
        // A new view always starts at All Time.
        QCOMPARE(view.period(), TimePeriod::AllTime);
    }

    void theLargestCountsAddUpWithoutWrapping()
    {
        // Adding 5 to the largest qint64 would overflow. The plays chip shows 9223372036854775807,
        // so the total stops at the maximum.
        setCount(kFrost, std::numeric_limits<qint64>::max());
        setCount(kHarbour, 5);
        // Not a count at all: the song is left out.
        m_mpd->command(QStringLiteral("sticker set song %1 play_count 9223372036854775808")
                           .arg(MPDClient::quoteArgument(kDeparture)));
        PlayerViewModel vm;
        StatsView view(&vm);
        view.resize(900, 700);
        view.show();
        QTRY_COMPARE(view.page(), Page::Figures);
        StatsSummary *summary = view.figuresPage()->summary();
        QCOMPARE(summary->chipValue("plays"), QStringLiteral("9223372036854775807"));
        // The sticker one above the qint64 maximum is not read as a count, so only two tracks are
        // counted.
        QCOMPARE(summary->chipValue("tracks"), QStringLiteral("2"));
    }

    void emptyWeekShowsZeros()
    {
        // A single play 20 days old lies outside the Week but inside the Month.
        writeHistory({historyLine(kFrost, "Aurora Fields", "Northern Lights", 20)});
        PlayerViewModel vm;
        StatsView view(&vm);
        view.show();
        QTRY_COMPARE(view.page(), Page::Figures);
        StatsSummary *summary = view.figuresPage()->summary();
        QCOMPARE(summary->captionText(), QStringLiteral("Total listening time"));
        QCOMPARE(summary->chipValue("plays"), QStringLiteral("0")); // no counts: All Time comes from them

        QSignalSpy figures(&view, &StatsView::figuresChanged);
        QTest::mouseClick(view.figuresPage()->picker()->button(TimePeriod::Week), Qt::LeftButton);
        QTRY_COMPARE(figures.size(), 1); // may come at once: the figures of a short log are quick
        // A Week with no plays still shows a time of "0m" and every chip at "0", rather than
        // leaving them empty.
        QCOMPARE(summary->timeText(), QStringLiteral("0m"));
        QCOMPARE(summary->captionText(), QStringLiteral("Week listening time"));
        for (const char *chip : {"plays", "tracks", "artists", "albums"})
            QCOMPARE(summary->chipValue(chip), QStringLiteral("0"));

        QTest::mouseClick(view.figuresPage()->picker()->button(TimePeriod::Month), Qt::LeftButton);
        QTRY_COMPARE(figures.size(), 2);
        QCOMPARE(summary->captionText(), QStringLiteral("Month listening time"));
        // The Month reaches the 20-day-old play, so it counts 1.
        QCOMPARE(summary->chipValue("plays"), QStringLiteral("1"));
    }

    void pickerMarksTheChosenPeriod()
    {
        PeriodPicker picker;
        picker.setPeriod(TimePeriod::AllTime);
        QSignalSpy chosen(&picker, &PeriodPicker::periodChosen);
        QTest::mouseClick(picker.button(TimePeriod::Month), Qt::LeftButton);
        // The click is reported through periodChosen. The test then marks Month itself with
        // setPeriod.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).value<TimePeriod>(), TimePeriod::Month);
        picker.setPeriod(TimePeriod::Month);
        const QColor accent = ThemeManager::shared()->current().accent;
        // Only the chosen button is bold and white on the accent colour; every other button has
        // the secondary text colour on a transparent background.
        for (TimePeriod period : ListeningStats::allPeriods) {
            const PeriodButton *button = picker.button(period);
            const bool chosenOne = period == TimePeriod::Month;
            QCOMPARE(button->isSelected(), chosenOne);
            QCOMPARE(button->labelFont().bold(), chosenOne);
            QCOMPARE(button->textColor(),
                     chosenOne ? QColor(Qt::white)
                               : SystemColors::color(SystemColor::Secondary, button->palette()));
            QCOMPARE(button->backgroundColor(), chosenOne ? accent : QColor(Qt::transparent));
        }
    }

    void comingBackStartsAtAllTimeAndLoadsAgain()
    {
        writeHistory({historyLine(kFrost, "Aurora Fields", "Northern Lights", 1)});
        PlayerViewModel vm;
        // The window's library is given only the Northern Lights album.
        vm.library()->setAlbums({test::libraryAlbum(kNorthern)});
        PlayerView window(&vm);
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.navigation()->setBrowseMode(BrowseMode::Stats);
        // A QPointer turns null once the first view is deleted, which the QTRY near the end waits
        // for.
        QPointer<StatsView> first = window.findChild<StatsView *>();
        QVERIFY(first);
        QTRY_COMPARE(first->page(), Page::Figures);
        // Week is picked on the first view so that the new view's All Time shows the period is not
        // carried over.
        first->setPeriod(TimePeriod::Week);

        window.navigation()->setBrowseMode(BrowseMode::Albums);
        window.navigation()->setBrowseMode(BrowseMode::Stats);
        // Checked before the event loop runs again: a small log loads within a turn or two.
        StatsView *second = nullptr;
        // The first view may still exist at this point, so the new view is whichever child is not
        // the first.
        for (StatsView *view : window.findChildren<StatsView *>()) {
            if (view != first)
                second = view;
        }
        QVERIFY(second);
        QCOMPARE(second->period(), TimePeriod::AllTime);
        QVERIFY(second->figuresPage()->picker()->button(TimePeriod::AllTime)->isSelected());
        QCOMPARE(second->page(), Page::Loading);
        // The old view goes away only once the event loop runs, after the new one has been
        // checked.
        QTRY_VERIFY(!first);
        QTRY_COMPARE(second->page(), Page::Figures);
    }

    void topTracksListTheFirstTenWithBars()
    {
        TopTracksSection three;
        three.setPlayStats({song(1, 4), song(2, 2), song(3, 1)});
        QCOMPARE(rowsOf(&three).size(), 3);
        // Rows are separated by dividers, so n rows have n - 1 dividers.
        QCOMPARE(dividersOf(&three), 2);

        QList<PlayerViewModel::PlayStats> many;
        for (int n = 1; n <= 25; ++n)
            many.append(song(n, n <= 2 ? 8 : 4));
        TopTracksSection top;
        top.setPlayStats(many);
        const QList<PlayedTrackRow *> rows = rowsOf(&top);
        // Only the first ten of the 25 songs get rows, with nine dividers between them.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(dividersOf(&top), 9);
        for (int n = 0; n < 10; ++n)
            QCOMPARE(rows.at(n)->text(PlayedTrackRow::Part::Number), QString::number(n + 1));
        QCOMPARE(rows.at(0)->text(PlayedTrackRow::Part::Count), QStringLiteral("8"));
        QCOMPARE(rows.at(0)->findChild<PlayCountBar *>()->barWidth(), 100.0);
        // A bar's width follows count over the top count: 4 / 8 gives 50 of 100, and the widget
        // itself is 50 wide.
        QCOMPARE(rows.at(2)->findChild<PlayCountBar *>()->barWidth(), 50.0);
        QCOMPARE(rows.at(2)->findChild<PlayCountBar *>()->width(), 50);
    }

    // A left click anywhere in a track row, its empty space too, asks the window's queue to play the row's
    // file; another button plays nothing.
    void aClickInATrackRowPlaysItsFile()
    {
        QWidget window;
        auto *top = new TopTracksSection(&window);
        (new QHBoxLayout(&window))->addWidget(top);
        // The spy listens on a QueueRequests object owned by the window, which the row's click
        // reaches.
        QSignalSpy played(new QueueRequests(&window), &QueueRequests::playFileRequested);
        top->setPlayStats({song(1, 4), song(2, 2)});
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PlayedTrackRow *second = rowsOf(top).at(1);
        // The right click must play nothing, so the single signal counted afterwards comes from
        // the left click near the row's right edge.
        QTest::mouseClick(second, Qt::RightButton);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() - 2, second->height() / 2));
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().first().toString(), QStringLiteral("f2.flac"));
    }

    void recentlyPlayedNewestFirstWithoutUnplayed()
    {
        // Song 1 has a count but no last-played time; 3 and 4 share a time and keep their order.
        const QList<PlayerViewModel::PlayStats> stats = {song(1, 9), song(2, 5, 7200), song(3, 4, 60),
                                                         song(4, 3, 60), song(5, 2, 3 * 86400)};
        RecentlyPlayedSection recent;
        recent.setPlayStats(stats, QDateTime::currentDateTimeUtc());
        // Song 1 has no time and is left out. The 60-second pair keeps its input order (3 then 4),
        // followed by 7200 seconds and then 3 days.
        QCOMPARE(rowFiles(&recent), QStringList({"f3.flac", "f4.flac", "f2.flac", "f5.flac"}));
        QCOMPARE(dividersOf(&recent), 3);
        // The third row, 7200 seconds old, reads "2 hr. ago".
        QCOMPARE(rowsOf(&recent).at(2)->text(PlayedTrackRow::Part::When), QStringLiteral("2 hr. ago"));

        QList<PlayerViewModel::PlayStats> many;
        for (int n = 1; n <= 12; ++n)
            many.append(song(n, 1, n * 60));
        // At most 8 songs are listed, newest first, so song 1 (60 seconds ago) leads.
        QCOMPARE(RecentlyPlayedSection::recent(many).size(), 8);
        QCOMPARE(RecentlyPlayedSection::recent(many).first().file, QStringLiteral("f1.flac"));
    }

    // Against the real server: the figures of its stickers and of the log, and a click that plays.
    void figuresFromMpdAndAClickPlays()
    {
        // Frost was last played 600 seconds ago and Harbour 60 seconds ago; Departure has a count
        // but no time.
        setCount(kFrost, 3, QDateTime::currentSecsSinceEpoch() - 600);
        setCount(kHarbour, 1, QDateTime::currentSecsSinceEpoch() - 60);
        setCount(kDeparture, 2);
        // The log holds a Frost play 40 days old, one 2 days old, and a Departure play 1 day old.
        writeHistory({historyLine(kFrost, "Aurora Fields", "Northern Lights", 40),
                      historyLine(kFrost, "Aurora Fields", "Northern Lights", 2),
                      historyLine(kDeparture, "The Quiet Hours", "Night Transit", 1)});
        PlayerViewModel vm;
        // The library is loaded first, so that lengths, albums, genres and labels are known to the
        // figures.
        QCoro::waitFor(vm.loadLibrary());
        QVERIFY(!vm.library()->albums().isEmpty());
        PlayerView window(&vm);
        window.resize(1100, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.navigation()->setBrowseMode(BrowseMode::Stats);
        StatsView *view = window.findChild<StatsView *>();
        QVERIFY(view);
        QTRY_COMPARE(view->page(), Page::Figures);

        StatsSummary *summary = view->figuresPage()->summary();
        // Six plays of 10-second songs weighted by their length in the library.
        QCOMPARE(qRound(view->figures().summary.listeningTime), 60);
        // All Time plays are the sum of the counts: 3 + 1 + 2 = 6. At 10 seconds each, that makes
        // the 60 above.
        QCOMPARE(view->figures().summary.plays, 6);
        QCOMPARE(view->figures().summary.artists, 2);
        QCOMPARE(view->figures().summary.albums, 2);
        QCOMPARE(summary->chipValue("plays"), QStringLiteral("6"));
        QCOMPARE(summary->chipValue("tracks"), QStringLiteral("3"));
        QCOMPARE(view->figures().allTimeGenreStats.first().name, QStringLiteral("Rock / Pop"));
        TopTracksSection *top = view->figuresPage()->topTracks();
        RecentlyPlayedSection *recent = view->figuresPage()->recent();
        // Top tracks are ordered by count: 3, then 2, then 1.
        QCOMPARE(rowFiles(top), QStringList({kFrost, kDeparture, kHarbour}));
        // Only songs with a last-played sticker appear: Harbour (60 seconds) comes before Frost
        // (600 seconds).
        QCOMPARE(rowFiles(recent), QStringList({kHarbour, kFrost}));
        QCOMPARE(rowsOf(recent).at(1)->text(PlayedTrackRow::Part::When), QStringLiteral("10 min. ago"));
        // The cards of All Time come from the counts.
        StatsFiguresPage *page = view->figuresPage();
        QCOMPARE(namesIn(page->topArtistsCard()), (QStringList{"Aurora Fields", "The Quiet Hours"}));
        QCOMPARE(namesIn(page->topAlbumsCard()), (QStringList{"Northern Lights", "Night Transit"}));
        QCOMPARE(namesIn(page->topLabelsCard()), (QStringList{"Polar Records", "Driftwood"}));
        QCOMPARE(page->genreCard()->legend().first().first, QStringLiteral("Rock / Pop"));
        // Each artist picture may take up to 20 seconds to settle, and the screenshots wait for
        // all of them.
        for (const TopListRow *row : page->topArtistsCard()->rows())
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ArtistAvatarThumbnail *>(row->picture())->isSettled(),
                                     20000);
        test::saveScreenshot(view->grab().toImage(), QStringLiteral("stats-all-time.png"));
        saveCardRows(page, QStringLiteral("stats-cards-classic.png"));
        // The theme manager is shared, so the classic theme is restored after the vinyl
        // screenshot.
        ThemeManager::shared()->setCurrent(AppTheme::vinyl);
        saveCardRows(page, QStringLiteral("stats-cards-vinyl.png"));
        ThemeManager::shared()->setCurrent(AppTheme::classic);

        // The period changes the summary, never the track sections.
        QSignalSpy figures(view, &StatsView::figuresChanged);
        view->setPeriod(TimePeriod::Week);
        QTRY_COMPARE(figures.size(), 1);
        // Within the Week are the log lines from 2 days and 1 day ago, 10 long each.
        QCOMPARE(view->figures().summary, (ListeningStats::Summary{20, 2, 2, 2, 2})); // the log's lengths
        QCOMPARE(summary->chipValue("plays"), QStringLiteral("2"));
        QCOMPARE(rowFiles(top), QStringList({kFrost, kDeparture, kHarbour}));
        QCOMPARE(rowFiles(recent), QStringList({kHarbour, kFrost}));

        // A click in the empty middle of the first row plays its song.
        PlayedTrackRow *first = rowsOf(top).first();
        // The click point is chosen between the title column and the count text. The test checks
        // that no child widget is there, so the row itself receives the click.
        const QRect count = first->textGeometry(PlayedTrackRow::Part::Count);
        const QRect titleColumn = first->row()->itemAt(first->titleIndex())->geometry();
        QVERIFY(titleColumn.right() < count.left());
        const QPoint middle((titleColumn.right() + count.left()) / 2, first->height() / 2);
        QVERIFY(first->childAt(middle) == nullptr);
        QTest::mouseClick(first, Qt::LeftButton, {}, middle);
        // The server first takes Frost as its current song and then starts playing it, which may
        // take up to the process wait.
        QTRY_VERIFY(
            m_mpd->command(QStringLiteral("currentsong")).contains(QStringLiteral("file: ") + kFrost));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_mpd->command(QStringLiteral("status")).contains(QStringLiteral("state: play")),
            test::kProcessWait);
    }

private:
    void setCount(const QString &file, qint64 count, std::optional<qint64> lastPlayed = std::nullopt)
    {
        // The play count is set as a sticker, and the server must answer OK. The last_played
        // sticker is set only when a time is given, and its reply is not checked.
        const QString song = MPDClient::quoteArgument(file);
        QCOMPARE(
            m_mpd->command(QStringLiteral("sticker set song %1 play_count %2").arg(song).arg(count)).last(),
            QStringLiteral("OK"));
        if (lastPlayed)
            m_mpd->command(QStringLiteral("sticker set song %1 last_played %2").arg(song).arg(*lastPlayed));
    }

    // This is the real server started in initTestCase() and emptied after each test.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<test::HttpFixture> m_web;
};

QUENLARK_TEST_MAIN(StatsViewTest)
#include "tst_statsview.moc"
