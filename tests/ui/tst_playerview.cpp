// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/SymbolButton.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/QueueView.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"
#include "ui/kit/ProminentButton.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/PlayerView.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

namespace {

// A window root whose first-run wizard is a plain widget with a "done" button standing in for the
// real wizard's completion.
class PlayerViewWithWizard : public PlayerView {
public:
    std::function<void()> complete;
    QPointer<QWidget> wizard;

protected:
    QWidget *createFirstRunView(std::function<void()> onComplete) override
    {
        complete = std::move(onComplete);
        wizard = new QLabel(QStringLiteral("wizard"));
        return wizard;
    }
};

quint16 unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes, so nothing answers there
}

QWidget *child(const QWidget &root, const char *name)
{
    return root.findChild<QWidget *>(QLatin1String(name));
}

Album album(const QString &folder, qsizetype tracks = 0)
{
    Album a;
    a.id = a.folder = a.title = folder;
    a.tracks.resize(tracks);
    return a;
}

} // namespace

class TestPlayerView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;

    void pointAt(quint16 port)
    {
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(port);
    }

    // Waits for the window's player state to have loaded the fixture's library (it loads it when the
    // window is first shown).
    static bool waitForLibrary(PlayerView &view)
    {
        return QTest::qWaitFor([&] { return !view.vm()->albums().isEmpty(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        AppSettings::shared()->setHasCompletedSetup(true);
    }

    void init()
    {
        pointAt(m_mpd->port());
    }

    void libraryCaptionCountsTheWholeLibrary()
    {
        QCOMPARE(PlayerView::libraryStats({}), QStringLiteral("0 albums \u00b7 0 tracks"));
        QCOMPARE(PlayerView::libraryStats({album("a", 10), album("b", 12)}),
                 QStringLiteral("2 albums \u00b7 22 tracks"));
    }

    void startsOnHomeWithEverythingClosed()
    {
        PlayerView view;
        QCOMPARE(view.browseMode(), BrowseMode::Home);
        QVERIFY(!view.selectedAlbum());
        QVERIFY(!view.albumFilter());
        QVERIFY(!view.lastAlbumId());
        QVERIFY(!view.showQueue() && !view.showLyrics() && !view.showSearch() && !view.showFullPlayer()
                && !view.showVisualizer() && !view.showSetup());
        QVERIFY(view.searchText().isEmpty());
        QVERIFY(!view.navigateToProducer());
    }

    void emptyLibraryShowsOnlyThePlaceholder()
    {
        QTemporaryDir emptyMusic;
        test::RealMpd empty(test::RealMpd::Options{emptyMusic.path(), {}});
        QVERIFY(empty.isRunning());
        pointAt(empty.port());
        PlayerView view;
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.vm()->connected());
        QVERIFY(child(view, "libraryPlaceholder")->isVisible());
        QVERIFY(!child(view, "browseTabBar")->isVisible());
        QCOMPARE(view.findChild<LibraryPlaceholder *>()->loadButton()->text(), QStringLiteral("Load library"));
        // A filter or a browse mode never brings the main content up without albums.
        view.setAlbumFilter(AlbumFilter::genre(QStringLiteral("Rock")));
        view.setBrowseMode(BrowseMode::Albums);
        QVERIFY(child(view, "libraryPlaceholder")->isVisible());
    }

    void loadedLibraryShowsTheTabBar()
    {
        PlayerView view;
        view.resize(900, 600);
        view.show();
        QVERIFY(waitForLibrary(view));
        QVERIFY(!child(view, "libraryPlaceholder")->isVisible());
        auto *bar = view.findChild<BrowseTabBar *>();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
        QVERIFY(bar->button(BrowseMode::Composers)->isVisible());
        QTest::mouseClick(bar->button(BrowseMode::Tracks), Qt::LeftButton);
        QCOMPARE(view.browseMode(), BrowseMode::Tracks);
        QVERIFY(bar->button(BrowseMode::Tracks)->isSelected());
    }

    void loadLibraryButtonLoadsTheLibrary()
    {
        PlayerView view; // never shown, so nothing loads by itself
        auto *placeholder = view.findChild<LibraryPlaceholder *>();
        QVERIFY(placeholder->isVisibleTo(&view));
        placeholder->loadButton()->click();
        QVERIFY(waitForLibrary(view));
        QVERIFY(!placeholder->isVisibleTo(&view));
        QVERIFY(child(view, "browseTabBar")->isVisibleTo(&view));
    }

    void filterChipOnlyOnTheAlbumsTab()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        auto *bar = view.findChild<BrowseTabBar *>();
        view.setAlbumFilter(AlbumFilter::label(QStringLiteral("Polar Records")));
        QVERIFY(!bar->filterChip()->isVisible());
        view.setBrowseMode(BrowseMode::Albums);
        QVERIFY(bar->filterChip()->isVisible());
        QCOMPARE(bar->chipText(), QStringLiteral("Polar Records"));
        QCOMPARE(PlayerView::filteredAlbums(view.vm()->albums(), view.albumFilter()).size(), 2);
        view.setBrowseMode(BrowseMode::Home);
        QVERIFY(!bar->filterChip()->isVisible());
        QVERIFY(view.albumFilter());
        view.setBrowseMode(BrowseMode::Albums);
        QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("clearFilter")), Qt::LeftButton);
        QVERIFY(!view.albumFilter());
        QVERIFY(!bar->filterChip()->isVisible());
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
    }

    void errorLineShowsThePlayerStateError()
    {
        pointAt(unusedPort());
        PlayerView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *line = qobject_cast<QLabel *>(child(view, "errorLine"));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Sin conexion a MPD"));
        view.vm()->setError(std::nullopt);
        QVERIFY(!line->isVisible());
    }

    void sidePanelsTakeTheirWidths()
    {
        PlayerView view;
        view.resize(1200, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setShowLyrics(true);
        view.setShowQueue(true);
        QTRY_COMPARE(child(view, "contentStack")->width(), view.width() - 620);
        QWidget *lyrics = child(view, "lyricsPanel");
        QWidget *queue = child(view, "queuePanel");
        QCOMPARE(lyrics->width(), 320);
        QCOMPARE(queue->width(), 300);
        QVERIFY(lyrics->x() < queue->x());
        view.setShowLyrics(false);
        QTRY_COMPARE(child(view, "contentStack")->width(), view.width() - 300);
    }

    void nowPlayingBarOpensTheWindowsPanelsAndOverlays()
    {
        PlayerView view;
        view.resize(1000, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *bar = view.findChild<NowPlayingBar *>();
        QVERIFY(bar);
        auto *queueButton = bar->findChild<SymbolButton *>(QStringLiteral("queue"));
        queueButton->click();
        QVERIFY(view.showQueue());
        QVERIFY(child(view, "queuePanel")->isVisible());
        QVERIFY(child(view, "queuePanel")->findChild<QueueView *>()->isVisible());
        QCOMPARE(queueButton->color(), ThemeManager::shared()->current().accent);

        // The window closes the panel by itself: the button follows.
        view.setShowQueue(false);
        QCOMPARE(queueButton->color(), SystemColors::color(SystemColor::Secondary, queueButton->palette()));

        bar->findChild<SymbolButton *>(QStringLiteral("search"))->click();
        QVERIFY(view.showSearch());
        QTest::mouseClick(bar->coverView(), Qt::LeftButton);
        QVERIFY(view.showFullPlayer());
    }

    void oscilloscopeOnlyWhileMpdPlays()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        QWidget *strip = child(view, "oscilloscope");
        view.setShowVisualizer(true);
        QVERIFY(!strip->isVisible());
        QCoro::waitFor(view.vm()->playAlbum(view.vm()->albums().first()));
        QTRY_COMPARE(view.vm()->state(), QStringLiteral("play"));
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 120);
        QCoro::waitFor(view.vm()->togglePlayPause());
        QTRY_COMPARE(view.vm()->state(), QStringLiteral("pause"));
        QVERIFY(!strip->isVisible());
        QVERIFY(view.showVisualizer());
        QCoro::waitFor(view.vm()->stopPlayback());
    }

    void albumPageHidesButKeepsTheBrowseContent()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        view.setBrowseMode(BrowseMode::Albums);
        QWidget *tab = child(view, "tab:Albums");
        view.setSelectedAlbum(view.vm()->albums().first());
        QVERIFY(!child(view, "mainContent")->isVisible());
        view.setSelectedAlbum(std::nullopt);
        QVERIFY(child(view, "mainContent")->isVisible());
        QCOMPARE(child(view, "tab:Albums"), tab);
        view.setShowSearch(true);
        QVERIFY(!child(view, "mainContent")->isVisible());
    }

    void labelAndArtistPicks()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        const QList<Album> albums = view.vm()->albums();
        view.pickLabel(QStringLiteral("Polar Records"), {albums[1], albums[0]});
        QCOMPARE(view.browseMode(), BrowseMode::Albums);
        QCOMPARE(view.albumFilter(), AlbumFilter::label(QStringLiteral("Polar Records")));
        QCOMPARE(view.lastAlbumId(), albums[1].id);
        QTRY_VERIFY(view.selectedAlbum());
        QCOMPARE(view.selectedAlbum()->id, albums[1].id);

        view.setSelectedAlbum(std::nullopt);
        view.pickLabel(QStringLiteral("Nobody"), {});
        QCOMPARE(view.albumFilter(), AlbumFilter::label(QStringLiteral("Nobody")));
        QTest::qWait(50);
        QVERIFY(!view.selectedAlbum());

        view.pickArtist({albums[2]});
        QVERIFY(!view.albumFilter());
        QCOMPARE(view.lastAlbumId(), albums[2].id);
        QTRY_COMPARE(view.selectedAlbum() ? view.selectedAlbum()->id : QString(), albums[2].id);
    }

    void albumPageOpensWithItsRatingsRead()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        const Album album = view.vm()->albums().first();
        const QString file = album.tracks.first().file;
        m_mpd->command(QStringLiteral("sticker set song \"%1\" rating 4").arg(file));
        view.openAlbum(album);
        QCOMPARE(view.lastAlbumId(), album.id);
        QVERIFY(!view.selectedAlbum()); // not before the ratings are read
        QTRY_VERIFY(view.selectedAlbum());
        QCOMPARE(view.selectedAlbum()->tracks.first().rating, 4);
        m_mpd->command(QStringLiteral("sticker delete song \"%1\" rating").arg(file));
    }

    void playingAlbumOpensWithoutMovingTheGrid()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        QCoro::waitFor(view.vm()->clearQueue());
        QTRY_VERIFY(view.vm()->currentFile().isEmpty());
        view.openPlayingAlbum(); // nothing plays: nothing opens
        QTest::qWait(100);
        QVERIFY(!view.selectedAlbum());

        const Album album = view.vm()->albums().last();
        QCoro::waitFor(view.vm()->playAlbum(album));
        QTRY_COMPARE(view.vm()->currentFile(), album.tracks.first().file);
        view.openPlayingAlbum();
        QTRY_VERIFY(view.selectedAlbum());
        QCOMPARE(view.selectedAlbum()->id, album.id);
        QVERIFY(!view.lastAlbumId());
        QCoro::waitFor(view.vm()->stopPlayback());
    }

    void laterAlbumPickWins()
    {
        PlayerView view;
        view.show();
        QVERIFY(waitForLibrary(view));
        const QList<Album> albums = view.vm()->albums();
        for (const Album &a : albums)
            view.openAlbum(a);
        QCOMPARE(view.lastAlbumId(), albums.last().id);
        QTRY_VERIFY(view.selectedAlbum());
        QTest::qWait(200);
        QCOMPARE(view.selectedAlbum()->id, albums.last().id);
    }

    void producersTabTakesTheNameOnce()
    {
        PlayerView view;
        view.setNavigateToProducer(QStringLiteral("Rudy Van Gelder"));
        view.setBrowseMode(BrowseMode::Producers);
        QVERIFY(!view.navigateToProducer());
    }

    void escapeClosesTheFullPlayer()
    {
        PlayerView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setShowFullPlayer(true);
        QVERIFY(child(view, "fullPlayer")->isVisible());
        QCOMPARE(child(view, "fullPlayer")->geometry(), view.rect());
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.showFullPlayer());
        // It leaves by moving down past the bottom edge.
        QTRY_VERIFY(child(view, "fullPlayer")->y() > 0);
        QTRY_VERIFY(!child(view, "fullPlayer")->isVisible());
        view.setShowFullPlayer(true);
        QCOMPARE(child(view, "fullPlayer")->geometry(), view.rect());
    }

    void pollingFollowsTheWindow()
    {
        PlayerView first;
        PlayerView second;
        QVERIFY(!first.vm()->isPolling());
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QCOMPARE(PlayerViewModel::current(), first.vm());
        QVERIFY(first.vm()->isPolling());
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(PlayerViewModel::current(), second.vm());
        first.showMinimized();
        QVERIFY(first.vm()->isPolling());
        first.close();
        QVERIFY(!first.vm()->isPolling());
        QVERIFY(second.vm()->isPolling());
    }

    void firstRunSheetClosesOnlyThroughTheWizard_data()
    {
        QTest::addColumn<bool>("setupDone");
        QTest::newRow("setup done: no sheet") << true;
        QTest::newRow("first run: sheet at once") << false;
    }
    void firstRunSheetClosesOnlyThroughTheWizard()
    {
        QFETCH(bool, setupDone);
        AppSettings::shared()->setHasCompletedSetup(setupDone);
        PlayerViewWithWizard view;
        AppSettings::shared()->setHasCompletedSetup(true); // read once, at creation
        QCOMPARE(view.showSetup(), !setupDone);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (setupDone) {
            QVERIFY(view.wizard.isNull());
            return;
        }
        QTRY_VERIFY(view.wizard && view.wizard->isVisible());
        QTest::keyClick(view.wizard->window(), Qt::Key_Escape);
        QVERIFY(view.wizard->isVisible());
        view.complete();
        QVERIFY(!view.showSetup());
        QTRY_VERIFY(view.wizard.isNull());
    }

    // The window on the fixture's library; written to $QUENLARK_SCREENSHOT_DIR/main-window.png when set.
    void screenshotWithLibrary()
    {
        PlayerView view;
        view.resize(900, 700);
        view.show();
        QVERIFY(waitForLibrary(view));
        view.setAlbumFilter(AlbumFilter::genre(QStringLiteral("Rock")));
        view.setBrowseMode(BrowseMode::Albums);
        const QImage image = view.grab().toImage();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("QUENLARK_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(image.save(dir + QStringLiteral("/main-window.png")));
    }
};

QUENLARK_TEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
