// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 240
#include "core/AppPaths.h"
#include "core/MPDClient.h"
#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "support/LayoutChecks.h"
#include "support/LoadedWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/XDesktop.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/home/HomeView.h"
#include "ui/stats/StatsFiguresPage.h"
#include "ui/stats/StatsView.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <optional>

using test::rectIn;
using test::settle;

namespace {

QWidget *child(const QWidget &root, const char *name)
{
    return root.findChild<QWidget *>(QLatin1String(name));
}

// What a user sees of the page's top: where the browse area starts and where the album page's play button
// sits, in window coordinates.
struct PageTop {
    int contentTop = 0;
    QRect playButton;
    bool operator==(const PageTop &) const = default;
};

struct PanelsRow {
    QSize window;
    bool lyrics = false;
    bool queue = false;
};

// A page of the browse area: a tab, or (no tab) the first album's page; with plays in the history and the
// play counts, or none.
struct PageRow {
    QSize window;
    std::optional<BrowseMode> tab;
    bool plays = false;
};

// Plays over the last week, at every hour and on every day, of four artists and four genres of the
// library and of two artists it does not hold, with long names; and play counts of five of its songs.
void addPlays(const test::RealMpd &mpd)
{
    const QString longArtist = QStringLiteral(
        "The Extraordinarily Long-Named Philharmonic Orchestra and Chorus of the Northern Harbour");
    const QString longAlbum = QStringLiteral("Symphonic Variations on a Theme of the Northern Harbour, "
                                             "Complete Recordings (Deluxe Anniversary Edition)");
    QList<PlayHistory::Entry> plays;
    const QList<test::LibraryTrack> &tracks = test::libraryTracks();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 60; ++i) {
        PlayHistory::Entry play;
        play.timestamp = now.addSecs(-qint64(i) * 9000 - 600); // 2.5 hours apart: every hour and day
        play.title = QStringLiteral("Song %1").arg(i);
        play.duration = 600 + 97 * i;
        if (i % 5 == 3) {
            play.file = QStringLiteral("Elsewhere/%1.flac").arg(i);
            play.artist = longArtist;
            play.album = longAlbum;
        } else if (i % 5 == 4) {
            play.file = QStringLiteral("Elsewhere/Other/%1.flac").arg(i);
            play.artist = QStringLiteral("Zz");
            play.album = QStringLiteral("Zz");
        } else {
            const test::LibraryTrack &track = tracks.at(i % tracks.size());
            play.file = track.file;
            play.artist = track.artist;
            play.album = track.album;
        }
        plays.prepend(play);
    }
    for (const PlayHistory::Entry &play : plays)
        PlayHistory::append(play);
    for (int i = 0; i < 5; ++i)
        mpd.command(QStringLiteral("sticker set song %1 play_count %2")
                        .arg(MPDClient::quoteArgument(tracks.at(i * 2 % tracks.size()).file))
                        .arg(1000 * (i + 1)));
}

void removePlays(const test::RealMpd &mpd)
{
    QFile::remove(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    for (const test::LibraryTrack &track : test::libraryTracks())
        mpd.command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
}

// What sticks out of the browse area or is cut in it: widgets past its edges, texts cut short without "…"
// (labels and buttons, and texts that views paint themselves), tiles and fixed-size drawings shown in part.
QStringList layoutFaults(QWidget *content)
{
    return test::sticksOut(content) + test::cutTexts(content) + test::paintedTextFaults(content) +
           test::tilesShownInPart(content) + test::fixedSizesShownInPart(content);
}

} // namespace

Q_DECLARE_METATYPE(PanelsRow)
Q_DECLARE_METATYPE(PageRow)

// A main window over a real MPD on a real desktop: opening the side panels and playing, pausing and
// stopping change neither the window's size nor the place of the page's controls.
class WindowLayoutOnDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // The page of the library's first album, or of its first one titled `title`.
    AlbumDetailView *openFirstAlbum(const QString &title = {})
    {
        const QList<Album> albums = m_vm->library()->albums();
        const auto album = std::find_if(albums.begin(), albums.end(),
                                        [&](const Album &a) { return title.isEmpty() || a.title == title; });
        if (album == albums.end())
            return nullptr;
        m_view->navigation()->openAlbum(*album);
        if (!QTest::qWaitFor([this] { return m_view->albumPage() && m_view->albumPage()->isVisible(); },
                             test::kProcessWait))
            return nullptr;
        settle();
        return m_view->albumPage();
    }

    PageTop pageTop() const
    {
        settle();
        QWidget *content = child(*m_view, "contentStack");
        auto *play = m_view->albumPage()->findChild<QAbstractButton *>(QStringLiteral("playAlbum"));
        return {content->mapTo(m_view.get(), QPoint(0, 0)).y(), play ? rectIn(play, m_view.get()) : QRect()};
    }

private Q_SLOTS:
    void initTestCase() { test::startMpdForWindows(m_mpd); }

    void cleanup()
    {
        m_view.reset();
        m_vm.reset();
        m_mpd->stopAndClear();
        removePlays(*m_mpd);
    }

    // The album page with the lyrics panel, the queue panel or both open, at the default and at the
    // minimum window size: the window keeps its size, the page fits the browse area (no sideways scroll
    // bar, the cover and the action buttons whole in view) and the browse area keeps its least width.
    void panelsNeverOverflowThePage_data()
    {
        QTest::addColumn<PanelsRow>("row");
        QTest::newRow("default, lyrics") << PanelsRow{QSize(900, 700), true, false};
        QTest::newRow("default, queue") << PanelsRow{QSize(900, 700), false, true};
        QTest::newRow("default, both") << PanelsRow{QSize(900, 700), true, true};
        QTest::newRow("minimum, lyrics") << PanelsRow{QSize(600, 500), true, false};
        QTest::newRow("minimum, both") << PanelsRow{QSize(600, 500), true, true};
    }
    void panelsNeverOverflowThePage()
    {
        QFETCH(PanelsRow, row);
        QVERIFY(test::openLoadedWindow(m_vm, m_view, row.window));
        QTRY_COMPARE(m_view->size(), row.window);
        AlbumDetailView *page = openFirstAlbum();
        QVERIFY(page);
        m_view->navigation()->setShowLyrics(row.lyrics);
        m_view->navigation()->setShowQueue(row.queue);
        QWidget *lyrics = child(*m_view, "lyricsPanel");
        QWidget *queue = child(*m_view, "queuePanel");
        QTRY_VERIFY(lyrics->isVisible() == row.lyrics && queue->isVisible() == row.queue);
        settle();

        QCOMPARE(m_view->size(), row.window);
        QWidget *content = child(*m_view, "contentStack");
        QVERIFY(content->width() >= PlayerView::minimumContentWidth());
        QCOMPARE(content->width() + (row.lyrics ? lyrics->width() : 0) + (row.queue ? queue->width() : 0),
                 m_view->width());
        auto *scroll = page->findChild<QScrollArea *>();
        QTRY_VERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        const QStringList out = test::sticksOut(page);
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        // The cover and the album's buttons stand whole within the page's width.
        const QRect view = rectIn(scroll->viewport(), m_view.get());
        auto *header = page->findChild<AlbumHeader *>();
        for (const QWidget *part : {header->coverSlot(), static_cast<QWidget *>(header->actionRow())}) {
            const QRect shown = rectIn(part, m_view.get());
            QVERIFY2(shown.left() >= view.left() && shown.right() <= view.right(),
                     qPrintable(test::describe(part)));
        }
        test::saveScreenshot(m_view->grab().toImage(),
                             QStringLiteral("panels-%1.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag())
                                          .replace(QStringLiteral(", "), QStringLiteral("-"))));
    }

    // Every tab and the album page beside both side panels, at the default and at the minimum window size
    // (the X server has the window at that size): the browse area keeps its least width, nothing in it
    // scrolls sideways or reaches past it, and no text in it (the tabs' and the album tiles' included, and
    // the texts the statistics paint themselves) is cut short without "…"; the tab strip shows the selected
    // tab whole, and its arrows never change it. The album page is one with another edition, whose track rows
    // carry a versions badge. The Stats tab is also shown with plays, for All Time and for a year.
    void everyPageFitsBesideBothPanels_data()
    {
        QTest::addColumn<PageRow>("row");
        const QList<std::pair<const char *, QSize>> sizes{{"default", QSize(900, 700)},
                                                          {"minimum", QSize(600, 500)}};
        for (const auto &[name, size] : sizes) {
            for (BrowseMode tab : BrowseModes::allCases())
                QTest::addRow("%s, %s", name, qPrintable(BrowseModes::rawValue(tab))) << PageRow{size, tab};
            QTest::addRow("%s, album page", name) << PageRow{size, std::nullopt};
            QTest::addRow("%s, Stats with plays", name) << PageRow{size, BrowseMode::Stats, true};
        }
    }
    void everyPageFitsBesideBothPanels()
    {
        QFETCH(PageRow, row);
        if (row.plays)
            addPlays(*m_mpd);
        QVERIFY(test::openLoadedWindow(m_vm, m_view, row.window));
        m_view->navigation()->setShowLyrics(true);
        m_view->navigation()->setShowQueue(true);
        if (row.tab)
            m_view->navigation()->setBrowseMode(*row.tab);
        else
            QVERIFY(openFirstAlbum(QStringLiteral("Northern Lights")));
        const test::XDesktop x;
        const int scale = qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2 : 1;
        QTRY_COMPARE(x.area(xcb_window_t(m_view->winId())).size(), row.window * scale);
        QWidget *content = child(*m_view, "contentStack");
        QTRY_VERIFY(child(*m_view, "lyricsPanel")->isVisible() && child(*m_view, "queuePanel")->isVisible());
        settle();
        QCOMPARE(content->width(), PlayerView::minimumContentWidth());
        if (row.tab == BrowseMode::Home) {
            // Home's rows, with their tiles in.
            auto *home = m_view->findChild<HomeView *>();
            QTRY_VERIFY(home && !home->isLoading() && !home->rows().isEmpty());
            settle();
        }
        StatsView *stats = row.plays ? m_view->findChild<StatsView *>() : nullptr;
        if (row.plays) {
            QVERIFY(stats);
            QTRY_COMPARE(stats->page(), StatsView::Page::Figures);
            settle();
        }

        const QString shot = QString::fromLatin1(QTest::currentDataTag())
                                 .replace(QStringLiteral(", "), QStringLiteral("-"))
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        const QStringList out = layoutFaults(content);
        test::saveScreenshot(m_view->grab().toImage(), QStringLiteral("both-panels-%1.png").arg(shot));
        // The whole Stats page, below the window's bottom too.
        if (stats)
            test::saveScreenshot(stats->figuresPage()->widget()->grab().toImage(),
                                 QStringLiteral("stats-page-%1.png").arg(shot));
        QVERIFY2(out.isEmpty(), qPrintable(out.join(QStringLiteral("\n"))));
        if (row.plays) {
            // The lists of a year come from the history, with its long names.
            QSignalSpy figures(stats, &StatsView::figuresChanged);
            stats->setPeriod(ListeningStats::TimePeriod::Year);
            // The figures are worked out on the work pool, behind whatever waits there on a busy machine.
            QTRY_VERIFY_WITH_TIMEOUT(!figures.isEmpty(), test::kProcessWait);
            settle();
            const QStringList year = layoutFaults(content);
            test::saveScreenshot(stats->figuresPage()->widget()->grab().toImage(),
                                 QStringLiteral("stats-page-%1-year.png").arg(shot));
            QVERIFY2(year.isEmpty(), qPrintable(year.join(QStringLiteral("\n"))));
        }
        if (!row.tab)
            return;

        // The tab strip shows the selected tab whole; its arrow scrolls back to the first tab and leaves
        // the selection alone.
        auto *bar = m_view->findChild<BrowseTabBar *>();
        const BrowseTabButton *selected = bar->button(*row.tab);
        QVERIFY(selected->isVisible() && selected->isSelected() &&
                rectIn(bar->tabViewport(), m_view.get()).contains(rectIn(selected, m_view.get())));
        auto *back = bar->findChild<QAbstractButton *>(QStringLiteral("scrollTabsBack"));
        for (int i = 0; i < 10 && back->isVisible() && back->isEnabled(); ++i) {
            QTest::mouseClick(back, Qt::LeftButton);
            settle();
            QCOMPARE(m_view->navigation()->browseMode(), *row.tab);
        }
        QVERIFY(bar->button(BrowseMode::Home)->isVisible());
        QVERIFY(selected->isSelected());
    }

    // Playing, pausing and stopping: the browse area starts at the same height and the page's play button
    // stays where it was, so nothing moves under the pointer.
    void theLayoutStaysPutAcrossPlayback()
    {
        QVERIFY(test::openLoadedWindow(m_vm, m_view, QSize(900, 700)));
        m_vm->start();
        QVERIFY(openFirstAlbum());
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("stop"), test::kProcessWait);
        const PageTop stopped = pageTop();
        QVERIFY(stopped.playButton.isValid());

        m_vm->playAlbum(m_vm->library()->albums().first());
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->nowPlaying()->duration() > 0 &&
                                     !m_vm->nowPlaying()->currentTitle().isEmpty(),
                                 test::kProcessWait);
        QTRY_COMPARE(pageTop(), stopped);
        // The waveform replaces the thin bar once its peaks are read.
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->analysis()->waveformPeaks().isEmpty(), test::kProcessWait);
        QTRY_COMPARE(pageTop(), stopped);

        m_vm->pause();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("pause"), test::kProcessWait);
        QCOMPARE(pageTop(), stopped);

        m_vm->stopPlayback();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("stop"), test::kProcessWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->nowPlaying()->duration() <= 0, test::kProcessWait);
        QCOMPARE(pageTop(), stopped);
        m_vm->stop();
    }
};

QUENLARK_TEST_MAIN(WindowLayoutOnDesktopTest)
#include "tst_windowlayoutondesktop.moc"
