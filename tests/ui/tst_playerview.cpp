#include "core/AppSettings.h"
#include "core/FreedMemory.h"
#include "core/LibraryReader.h"
#include "core/MPDClient.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/home/HomeView.h"
#include "ui/kit/CoverView.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/ThemeManager.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/PlayerView.h"
#include "ui/window/QueueView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A window root whose first-run wizard is a plain widget with a "done" button standing in for the
// real wizard's completion.
class PlayerViewWithWizard : public PlayerView {
public:
    using PlayerView::PlayerView;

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

QWidget *child(const QWidget &root, const char *name)
{
    return root.findChild<QWidget *>(QLatin1String(name));
}

Album album(const QString &folder, qsizetype tracks = 0)
{
    return test::AlbumBuilder(folder).title(folder).tracks(QList<Track>(tracks));
}

// The test library's albums as a load groups them, with what the window reads of them: titles, labels,
// genres and one composer (4 albums, 11 tracks, two on Polar Records, one in the genre Rock).
QList<Album> library()
{
    struct Row {
        const char *folder;
        const char *label;
        const char *genre;
    };
    const Row rows[] = {{"Aurora Fields/Northern Lights", "Polar Records", "Rock"},
                        {"Aurora Fields/Northern Lights (2021 Remaster)", "Polar Records", "Pop"},
                        {"The Quiet Hours/Night Transit", "Driftwood", "Electronic"},
                        {"Various Artists/Café Sessions", "Rue Verte", "Jazz"}};
    QList<Album> albums;
    for (const Row &row : rows) {
        const Album a = test::libraryAlbum(QString::fromUtf8(row.folder));
        albums << test::AlbumBuilder(a)
                      .title(a.tracks.first().album)
                      .artist(a.tracks.first().albumArtist)
                      .label(QString::fromUtf8(row.label))
                      .genres({QString::fromUtf8(row.genre)});
    }
    albums[2].tracks[0].composer = QStringLiteral("Jon Halden");
    return albums;
}

PlayerViewModel *holding(PlayerViewModel &vm, const QList<Album> &albums)
{
    vm.library()->setAlbums(albums);
    return &vm;
}

// Shows a window at `size`; true once it is on screen.
bool shownAt(PlayerView &view, QSize size)
{
    view.resize(size);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

// A main window, shown, over a player state that holds the test library.
struct LibraryWindow {
    PlayerViewModel vm;
    PlayerView view{holding(vm, library())};
    LibraryWindow() { view.show(); }
};

// A view of the window that comes and goes: how to bring it up, find it, and leave it.
struct PassingView {
    std::function<void(PlayerView &)> open;
    std::function<QWidget *(PlayerView &)> find;
    std::function<void(PlayerView &)> leave;
};

// The one exchange that reads an album's ratings: the "rating" stickers under its folder.
QString ratingsCommand(const Album &album)
{
    return QStringLiteral("sticker find song %1 %2")
        .arg(MPDClient::quoteArgument(album.folder), MPDClient::quoteArgument(QStringLiteral("rating")));
}

} // namespace

Q_DECLARE_METATYPE(PassingView)

// The root of a main window over a player state that never polls: the tests set the fields the window
// reads, and where the window's requests must reach MPD, a scripted server answers them (by default with
// a bare "OK"). Loading, playing and polling against a real server are the player state's own tests, and
// the application's for a whole window.
class TestPlayerView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::FakeMpd> m_mpd;

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        // The lyrics panel looks up what plays: never on the real web from a test.
        Endpoints::setOverride(Endpoints::Service::Lrclib, QStringLiteral("http://127.0.0.1:9"));
    }

    // A new scripted server for each test; player states made afterwards talk to it.
    void init()
    {
        m_mpd = std::make_unique<test::FakeMpd>();
        test::useMpd(*m_mpd);
    }

    void libraryCaptionCountsTheWholeLibrary()
    {
        QCOMPARE(PlayerView::libraryStats({}), QStringLiteral("0 albums \u00b7 0 tracks"));
        QCOMPARE(PlayerView::libraryStats({album("a", 10), album("b", 12)}),
                 QStringLiteral("2 albums \u00b7 22 tracks"));
    }

    void startsOnHomeWithEverythingClosed()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        QCOMPARE(view.navigation()->browseMode(), BrowseMode::Home);
        QVERIFY(!view.navigation()->selectedAlbum());
        QVERIFY(!view.navigation()->albumFilter());
        QVERIFY(!view.navigation()->lastAlbumId());
        QVERIFY(!view.navigation()->showQueue() && !view.navigation()->showLyrics() &&
                !view.navigation()->showSearch() && !view.navigation()->showFullPlayer() &&
                !view.navigation()->showVisualizer() && !view.navigation()->showSetup());
        QVERIFY(view.navigation()->searchText().isEmpty());
        QVERIFY(!view.navigation()->navigateToProducer());
    }

    void emptyLibraryShowsOnlyThePlaceholder()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        QVERIFY(shownAt(view, QSize(900, 600)));
        QVERIFY(child(view, "libraryPlaceholder")->isVisible());
        QVERIFY(!child(view, "browseTabBar")->isVisible());
        QCOMPARE(view.findChild<LibraryPlaceholder *>()->loadButton()->text(),
                 QStringLiteral("Load library"));
        // A filter or a browse mode never brings the main content up without albums.
        view.navigation()->setAlbumFilter(AlbumFilter::genre(QStringLiteral("Rock")));
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        QVERIFY(child(view, "libraryPlaceholder")->isVisible());
    }

    void loadedLibraryShowsTheTabBar()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        QVERIFY(shownAt(view, QSize(900, 600)));
        QVERIFY(child(view, "libraryPlaceholder")->isVisible());
        vm.library()->setAlbums(library());
        QVERIFY(!child(view, "libraryPlaceholder")->isVisible());
        auto *bar = view.findChild<BrowseTabBar *>();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
        QVERIFY(bar->button(BrowseMode::Composers)->isVisible());
        QTest::mouseClick(bar->button(BrowseMode::Tracks), Qt::LeftButton);
        QCOMPARE(view.navigation()->browseMode(), BrowseMode::Tracks);
        QVERIFY(bar->button(BrowseMode::Tracks)->isSelected());
    }

    void loadLibraryButtonLoadsTheLibrary()
    {
        m_mpd->setReply(LibraryReader::pageCommand(0, ListingPages::kFirstSongs),
                        "file: A/1.flac\nTitle: One\nArtist: Someone\nAlbum: A\nOK\n");
        PlayerViewModel vm;
        PlayerView view(&vm);
        auto *placeholder = view.findChild<LibraryPlaceholder *>();
        QVERIFY(placeholder->isVisibleTo(&view));
        placeholder->loadButton()->click();
        QTRY_VERIFY(!placeholder->isVisibleTo(&view));
        QVERIFY(child(view, "browseTabBar")->isVisibleTo(&view));
        QCOMPARE(view.findChild<BrowseTabBar *>()->caption(), QStringLiteral("1 albums \u00b7 1 tracks"));
    }

    void filterChipOnlyOnTheAlbumsTab()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        auto *bar = view.findChild<BrowseTabBar *>();
        view.navigation()->setBrowseMode(BrowseMode::Artists);
        view.navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Polar Records")));
        QVERIFY(!bar->filterChip()->isVisible());
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        QVERIFY(bar->filterChip()->isVisible());
        QCOMPARE(bar->chipText(), QStringLiteral("Polar Records"));
        QCOMPARE(AlbumFilters::filtered(vm.library()->albums(), view.navigation()->albumFilter()).size(), 2);
        view.navigation()->setBrowseMode(BrowseMode::Home);
        QVERIFY(!bar->filterChip()->isVisible());
        QVERIFY(view.navigation()->albumFilter());
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        QTest::mouseClick(bar->findChild<QWidget *>(QStringLiteral("clearFilter")), Qt::LeftButton);
        QVERIFY(!view.navigation()->albumFilter());
        QVERIFY(!bar->filterChip()->isVisible());
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
    }

    void errorLineShowsThePlayerStateError()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *line = qobject_cast<QLabel *>(child(view, "errorLine"));
        QVERIFY(!line->isVisible());
        vm.connection()->setError(PlayerViewModel::noConnectionText());
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("Sin conexion a MPD"));
        vm.connection()->setError(std::nullopt);
        QVERIFY(!line->isVisible());

        // A long error wraps rather than widen the window.
        const int narrowest = view.minimumSizeHint().width();
        vm.connection()->setError(
            QStringLiteral("A long refusal of access that says what to do").repeated(8));
        QVERIFY(line->isVisible());
        QCOMPARE(view.minimumSizeHint().width(), narrowest);
    }

    void sidePanelsTakeTheirWidths()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        QVERIFY(shownAt(view, QSize(1200, 700)));
        view.navigation()->setShowLyrics(true);
        view.navigation()->setShowQueue(true);
        QTRY_COMPARE(child(view, "contentStack")->width(), view.width() - 620);
        QWidget *lyrics = child(view, "lyricsPanel");
        QWidget *queue = child(view, "queuePanel");
        QCOMPARE(lyrics->width(), 320);
        QCOMPARE(queue->width(), 300);
        QVERIFY(lyrics->x() < queue->x());
        view.navigation()->setShowLyrics(false);
        QTRY_COMPARE(child(view, "contentStack")->width(), view.width() - 300);
    }

    void nowPlayingBarOpensTheWindowsPanelsAndOverlays()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        QVERIFY(shownAt(view, QSize(1000, 700)));
        auto *bar = view.findChild<NowPlayingBar *>();
        QVERIFY(bar);
        auto *queueButton = bar->findChild<SymbolButton *>(QStringLiteral("queue"));
        queueButton->click();
        QVERIFY(view.navigation()->showQueue());
        QVERIFY(child(view, "queuePanel")->isVisible());
        QVERIFY(child(view, "queuePanel")->findChild<QueueView *>()->isVisible());
        QCOMPARE(queueButton->color(), ThemeManager::shared()->current().accent);

        // The window closes the panel by itself: the button follows.
        view.navigation()->setShowQueue(false);
        QCOMPARE(queueButton->color(), SystemColors::color(SystemColor::Secondary, queueButton->palette()));

        bar->findChild<SymbolButton *>(QStringLiteral("search"))->click();
        QVERIFY(view.navigation()->showSearch());
        QTest::mouseClick(bar->coverView(), Qt::LeftButton);
        QVERIFY(view.navigation()->showFullPlayer());
    }

    void oscilloscopeOnlyWhileMpdPlays()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget *strip = child(view, "oscilloscope");
        view.navigation()->setShowVisualizer(true);
        QVERIFY(!strip->isVisible());
        m_mpd->setReply(QStringLiteral("status"), "state: play\nelapsed: 1.000\nduration: 10.000\nOK\n");
        QCoro::waitFor(vm.refresh());
        QCOMPARE(vm.nowPlaying()->state(), QStringLiteral("play"));
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 120);
        m_mpd->setReply(QStringLiteral("status"), "state: pause\nelapsed: 1.000\nduration: 10.000\nOK\n");
        QCoro::waitFor(vm.refresh());
        QCOMPARE(vm.nowPlaying()->state(), QStringLiteral("pause"));
        QVERIFY(!strip->isVisible());
        QVERIFY(view.navigation()->showVisualizer());
    }

    void albumPageHidesButKeepsTheBrowseContent()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        QWidget *tab = child(view, "tab:Albums");
        view.navigation()->setSelectedAlbum(vm.library()->albums().first());
        QVERIFY(!child(view, "mainContent")->isVisible());
        view.navigation()->setSelectedAlbum(std::nullopt);
        QVERIFY(child(view, "mainContent")->isVisible());
        QCOMPARE(child(view, "tab:Albums"), tab);
        view.navigation()->setShowSearch(true);
        QVERIFY(!child(view, "mainContent")->isVisible());
    }

    // A view left is deleted, and what the heap then holds free goes back to the system rather than staying
    // with the program: the Tracks tab's list and index of a whole library are not kept between visits.
    void aViewLeftIsDeletedAndItsMemoryGivenBack_data() { passingViews(); }

    void aViewLeftIsDeletedAndItsMemoryGivenBack()
    {
        QFETCH(PassingView, row);
        LibraryWindow window;
        row.open(window.view);
        const QPointer<QWidget> shown = row.find(window.view);
        QVERIFY(shown);
        const quint64 before = FreedMemory::timesGivenBack();
        row.leave(window.view);
        QTRY_VERIFY(!shown);
        QTRY_VERIFY(FreedMemory::timesGivenBack() > before);
    }

    // Visit after visit, a view left leaves nothing of itself behind: as many widgets, models and model rows
    // remain after each visit as after the first, so that going back and forth keeps no copy of the library
    // per visit.
    void visitsOfAViewLeaveNothingBehind_data() { passingViews(); }

    void visitsOfAViewLeaveNothingBehind()
    {
        QFETCH(PassingView, row);
        LibraryWindow window;
        const auto held = [&window] {
            const QList<QAbstractItemModel *> models = window.view.findChildren<QAbstractItemModel *>();
            qsizetype rows = 0;
            for (const QAbstractItemModel *model : models)
                rows += model->rowCount();
            qsizetype widgets = QApplication::allWidgets().size();
            // The Home tab, made anew on each return, fills in as it reads the play history: not counted.
            for (const HomeView *home : window.view.findChildren<HomeView *>())
                widgets -= home->findChildren<QWidget *>().size() + 1;
            return QList<qsizetype>{widgets, models.size(), rows};
        };
        const auto visit = [&row, &window] {
            row.open(window.view);
            const QPointer<QWidget> shown = row.find(window.view);
            QVERIFY(shown);
            row.leave(window.view);
            QTRY_VERIFY(!shown);
        };
        // The first visit and the way back settle what the window makes once.
        visit();
        const QList<qsizetype> settled = held();
        for (int again = 0; again < 3; ++again) {
            visit();
            QTRY_COMPARE(held(), settled);
        }
    }

private:
    // The views that come and go, for the tests above.
    static void passingViews()
    {
        QTest::addColumn<PassingView>("row");
        QTest::newRow("the Artists tab, for Home")
            << PassingView{[](PlayerView &view) { view.navigation()->setBrowseMode(BrowseMode::Artists); },
                           [](PlayerView &view) -> QWidget * { return view.findChild<ArtistListView *>(); },
                           [](PlayerView &view) { view.navigation()->setBrowseMode(BrowseMode::Home); }};
        QTest::newRow("the Tracks tab, for Home")
            << PassingView{[](PlayerView &view) { view.navigation()->setBrowseMode(BrowseMode::Tracks); },
                           [](PlayerView &view) -> QWidget * { return view.findChild<TrackListView *>(); },
                           [](PlayerView &view) { view.navigation()->setBrowseMode(BrowseMode::Home); }};
        QTest::newRow("an album page, closed")
            << PassingView{[](PlayerView &view) {
                               view.navigation()->setSelectedAlbum(view.vm()->library()->albums().first());
                           },
                           [](PlayerView &view) -> QWidget * { return view.albumPage(); },
                           [](PlayerView &view) { view.navigation()->setSelectedAlbum(std::nullopt); }};
        QTest::newRow("the search, closed")
            << PassingView{[](PlayerView &view) { view.navigation()->openSearch(QStringLiteral("night")); },
                           [](PlayerView &view) { return view.searchOverlay(); },
                           [](PlayerView &view) {
                               view.navigation()->setShowSearch(false);
                               view.navigation()->setSearchText(QString());
                           }};
    }

private Q_SLOTS:

    void anAlbumsNewDRReachesThePageAtOnceAndTheCoveredTracksTabWhenItShows()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        view.navigation()->setBrowseMode(BrowseMode::Tracks);
        auto *tracks = view.findChild<TrackListView *>();
        QVERIFY(tracks);
        view.navigation()->setSelectedAlbum(vm.library()->albums().first());
        AlbumDetailView *page = view.albumPage();
        QVERIFY(page);

        Album measured = vm.library()->albums().first();
        measured.tracks[1].dr = 12;
        vm.library()->setAlbumAt(0, measured);
        QCOMPARE(page->trackList()->rows().at(1)->inputs().track.dr, std::optional<qint64>(12));

        view.navigation()->setSelectedAlbum(std::nullopt);
        QCOMPARE(view.findChild<TrackListView *>(), tracks); // the same tab, with its state
        const QString file = measured.tracks[1].file;
        const auto shownDR = [&]() -> std::optional<qint64> {
            for (int row = 0; row < tracks->model()->rowCount(); ++row) {
                if (tracks->model()->trackAt(row).file == file)
                    return tracks->model()->trackAt(row).dr;
            }
            return std::nullopt;
        };
        QTRY_COMPARE(shownDR(), std::optional<qint64>(12));
    }

    // The Artists tab hands on the albums of its rows: a scan's values reach them once the scan has
    // stopped delivering for a moment, in one rebuild, not one per value.
    void theArtistsTabTakesAScansValuesOnceTheyStop()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        view.navigation()->setBrowseMode(BrowseMode::Artists);
        auto *artists = view.findChild<ArtistListView *>();
        QVERIFY(artists);
        QTRY_VERIFY(artists->isReady());
        const QString id = vm.library()->albums().at(2).id;
        const auto shownDR = [&]() -> std::optional<qint64> {
            for (int row = 0; row < artists->model().allCount(); ++row) {
                for (const Album &album : artists->model().group(row).albums) {
                    if (album.id == id)
                        return album.tracks.first().dr;
                }
            }
            return std::nullopt;
        };
        QSignalSpy rebuilt(artists, &ArtistListView::rowsReady);

        Album measured = vm.library()->albums().at(2);
        measured.tracks[0].dr = 9;
        vm.library()->setAlbumAt(2, measured);
        measured.avgDR = 9;
        vm.library()->setAlbumAt(2, measured);
        QCOMPARE(shownDR(), std::nullopt); // not per value
        QTRY_COMPARE(shownDR(), std::optional<qint64>(9));
        QCOMPARE(rebuilt.size(), 1);
    }

    // However narrow the browse area, no two tabs overlap and none is cut short: at the window's
    // narrowest with both panels open, and at the default size with both open.
    void tabsNeverOverlap_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("filter");
        QTest::newRow("narrowest") << 0 << false;
        QTest::newRow("narrowest, with a filter") << 0 << true;
        QTest::newRow("default size") << 900 << false;
        QTest::newRow("600, queue only") << -600 << false;
    }

    void tabsNeverOverlap()
    {
        QFETCH(int, width);
        QFETCH(bool, filter);
        PlayerViewModel vm;
        vm.library()->setAlbums(library());
        PlayerView view(&vm);
        view.navigation()->setShowQueue(true);
        view.navigation()->setShowLyrics(width >= 0);
        view.resize(std::max(std::abs(width), view.minimumSizeHint().width()), 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (filter)
            view.navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Polar Records")));
        QWidget *content = child(view, "contentStack");
        // Panels that do not fit beside the browse area's least width give way; the window keeps its width.
        const int panels =
            child(view, "queuePanel")->width() + (width >= 0 ? child(view, "lyricsPanel")->width() : 0);
        QTRY_COMPARE(content->width(), view.width() - panels);
        QCOMPARE(view.width(), std::max(std::abs(width), 600));
        QVERIFY(content->width() >= PlayerView::minimumContentWidth());
        auto *bar = view.findChild<BrowseTabBar *>();
        QTRY_VERIFY(bar->width() == content->width());
        QCoreApplication::processEvents();

        const QRect viewport(bar->tabViewport()->mapTo(bar, QPoint(0, 0)), bar->tabViewport()->size());
        QVERIFY(bar->rect().contains(viewport));
        QList<QRect> shown;
        for (BrowseMode mode : BrowseModes::allCases()) {
            BrowseTabButton *button = bar->button(mode);
            if (!button->isVisibleTo(bar))
                continue;
            QCOMPARE(button->width(), button->sizeHint().width()); // never squeezed
            const QRect rect(button->mapTo(bar, QPoint(0, 0)), button->size());
            QVERIFY2(viewport.contains(rect), qPrintable(BrowseModes::rawValue(mode))); // never cut off
            for (const QRect &other : std::as_const(shown))
                QVERIFY2(!rect.intersects(other), qPrintable(BrowseModes::rawValue(mode)));
            shown.append(rect);
        }
        // What lies beside the tabs stays clear of them.
        for (QWidget *beside : {bar->filterChip(), child(*bar, "libraryCaption")}) {
            if (beside->isVisible())
                QVERIFY(!QRect(beside->mapTo(bar, QPoint(0, 0)), beside->size()).intersects(viewport));
        }
        // The selected tab is in sight.
        BrowseTabButton *selected = bar->button(view.navigation()->browseMode());
        const QRect selectedRect(selected->mapTo(bar, QPoint(0, 0)), selected->size());
        QVERIFY(viewport.contains(selectedRect));
        view.navigation()->setBrowseMode(BrowseMode::Stats);
        QCoreApplication::processEvents();
        const QRect statsRect(bar->button(BrowseMode::Stats)->mapTo(bar, QPoint(0, 0)),
                              bar->button(BrowseMode::Stats)->size());
        const QRect viewportNow(bar->tabViewport()->mapTo(bar, QPoint(0, 0)), bar->tabViewport()->size());
        QVERIFY(viewportNow.contains(statsRect));

        // The arrows scroll the strip to its first tab and to its last, each brought into view whole.
        auto *back = bar->findChild<QAbstractButton *>(QStringLiteral("scrollTabsBack"));
        auto *on = bar->findChild<QAbstractButton *>(QStringLiteral("scrollTabsOn"));
        if (!back->isVisible())
            return;
        const auto wholeInView = [bar](BrowseMode mode) {
            const QWidget *tabs = bar->tabViewport();
            const BrowseTabButton *button = bar->button(mode);
            return button->isVisibleTo(bar) &&
                   QRect(tabs->mapTo(bar, QPoint(0, 0)), tabs->size())
                       .contains(QRect(button->mapTo(bar, QPoint(0, 0)), button->size()));
        };
        for (int i = 0; i < 10 && back->isEnabled(); ++i)
            back->click();
        QVERIFY(wholeInView(BrowseMode::Home));
        for (int i = 0; i < 10 && on->isEnabled(); ++i)
            on->click();
        QVERIFY(wholeInView(BrowseMode::Stats));
        QVERIFY(!wholeInView(BrowseMode::Home));
    }

    void loadLibraryShowsThatItWorks()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        auto *placeholder = view.findChild<LibraryPlaceholder *>();
        QVERIFY(!placeholder->isLoading());
        placeholder->loadButton()->click();
        QVERIFY(placeholder->isLoading());
        QVERIFY(!placeholder->loadButton()->isEnabled());
        QVERIFY(child(*placeholder, "loadingSpinner")->isVisibleTo(placeholder));
        QVERIFY(placeholder->message().contains(QStringLiteral("127.0.0.1:%1").arg(m_mpd->port())));
        QTRY_VERIFY_WITH_TIMEOUT(!placeholder->isLoading(), test::kProcessWait);
        QVERIFY(placeholder->loadButton()->isEnabled());
        QVERIFY(!child(*placeholder, "loadingSpinner")->isVisibleTo(placeholder));
        // The scripted server's library is empty: the window says so rather than nothing.
        QVERIFY(placeholder->headline().contains(QStringLiteral("has no songs")));
    }

    void labelAndArtistPicks()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        const QList<Album> albums = vm.library()->albums();
        LabelInfo polar;
        polar.id = QStringLiteral("polar records");
        polar.name = QStringLiteral("Polar Records");
        polar.albums = {albums[0], albums[1]};
        // The album that was clicked opens, not the label's first.
        view.navigation()->pickLabel(polar.name, albums[1]);
        QCOMPARE(view.navigation()->browseMode(), BrowseMode::Albums);
        QCOMPARE(view.navigation()->albumFilter(), AlbumFilter::labelRow(QStringLiteral("Polar Records")));
        QCOMPARE(view.navigation()->lastAlbumId(), albums[1].id);
        QTRY_VERIFY(view.navigation()->selectedAlbum());
        QCOMPARE(view.navigation()->selectedAlbum()->id, albums[1].id);
        view.navigation()->setSelectedAlbum(std::nullopt);

        view.navigation()->pickArtist(albums[2]);
        QVERIFY(!view.navigation()->albumFilter());
        QCOMPARE(view.navigation()->lastAlbumId(), albums[2].id);
        QTRY_COMPARE(view.navigation()->selectedAlbum() ? view.navigation()->selectedAlbum()->id : QString(),
                     albums[2].id);
    }

    void albumPageOpensWithItsRatingsRead()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        const Album album = vm.library()->albums().first();
        m_mpd->setReply(ratingsCommand(album), QStringLiteral("file: %1\nsticker: rating=4\nOK\n")
                                                   .arg(album.tracks.first().file.text())
                                                   .toUtf8());
        view.navigation()->openAlbum(album);
        QCOMPARE(view.navigation()->lastAlbumId(), album.id);
        QVERIFY(!view.navigation()->selectedAlbum()); // not before the ratings are read
        QTRY_VERIFY(view.navigation()->selectedAlbum());
        QCOMPARE(view.navigation()->selectedAlbum()->tracks.first().rating, 4);
        QCOMPARE(m_mpd->allLines(), QStringList{ratingsCommand(album)});
    }

    void playingAlbumOpensWithoutMovingTheGrid()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        view.openPlayingAlbum(); // nothing plays: nothing opens, nothing is read
        QVERIFY(!view.navigation()->selectedAlbum());
        QVERIFY(m_mpd->allLines().isEmpty());

        const Album album = vm.library()->albums().last();
        m_mpd->setReply(QStringLiteral("status"), "state: play\nsong: 0\nsongid: 1\nOK\n");
        m_mpd->setReply(
            QStringLiteral("currentsong"),
            QStringLiteral("file: %1\nPos: 0\nId: 1\nOK\n").arg(album.tracks.first().file.text()).toUtf8());
        QCoro::waitFor(vm.refresh());
        QCOMPARE(vm.nowPlaying()->currentFile(), album.tracks.first().file);
        view.openPlayingAlbum();
        QTRY_VERIFY(view.navigation()->selectedAlbum());
        QCOMPARE(view.navigation()->selectedAlbum()->id, album.id);
        QVERIFY(!view.navigation()->lastAlbumId());
    }

    void laterAlbumPickWins()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        const QList<Album> albums = vm.library()->albums();
        for (const Album &a : albums)
            view.navigation()->openAlbum(a);
        QCOMPARE(view.navigation()->lastAlbumId(), albums.last().id);
        QTRY_VERIFY(view.navigation()->selectedAlbum());
        // Every pick's ratings have been answered, and a later exchange has come back after them.
        QTRY_COMPARE(m_mpd->allLines().size(), albums.size()); // one exchange per album
        QCoro::waitFor(vm.loadRatings(albums.first()));
        QCOMPARE(view.navigation()->selectedAlbum()->id, albums.last().id);
    }

    void producersTabTakesTheNameOnce()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        view.navigation()->setNavigateToProducer(QStringLiteral("Rudy Van Gelder"));
        view.navigation()->setBrowseMode(BrowseMode::Producers);
        QVERIFY(!view.navigation()->navigateToProducer());
    }

    // A browser tab's page is the window's: a row's pick opens it and the navigation holds it, the
    // navigation's none brings the list back, and the tab chosen again starts on its list.
    void aBrowserTabShowsThePageTheNavigationHolds()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        WindowNavigation *nav = view.navigation();
        nav->setBrowseMode(BrowseMode::Artists);
        QPointer<ArtistListView> artists = view.findChild<ArtistListView *>();
        QTRY_VERIFY(artists->isReady());
        artists->selectRow(0);
        QVERIFY(artists->detailPanel());
        QCOMPARE(nav->selectedArtist() ? nav->selectedArtist()->id : QString(),
                 artists->model().artist(0).id);
        nav->setSelectedArtist(std::nullopt);
        QVERIFY(!artists->detailPanel());

        artists->selectRow(0);
        nav->setBrowseMode(BrowseMode::Artists);
        QVERIFY(!nav->selectedArtist());
        QTRY_VERIFY(!artists); // the tab is made afresh
        QVERIFY(!view.findChild<ArtistListView *>()->detailPanel());
    }

    // The album page's producer opens the Producers tab on that producer's page, which the navigation holds.
    void theProducersTabOpensOnThePageOfTheProducerPicked()
    {
        LibraryWindow window;
        auto &[vm, view] = window;
        view.navigation()->setSelectedAlbum(vm.library()->albums().first());
        view.navigation()->showProducer(QStringLiteral("Rudy Van Gelder"));
        QTRY_COMPARE(view.navigation()->selectedProducer(), QStringLiteral("Rudy Van Gelder"));
        auto *producers = view.findChild<ProducerListView *>();
        QVERIFY(producers && producers->detailView());
        QCOMPARE(producers->selectedProducer(), QStringLiteral("Rudy Van Gelder"));
    }

    void escapeClosesTheFullPlayer()
    {
        PlayerViewModel vm;
        PlayerView view(&vm);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.navigation()->setShowFullPlayer(true);
        QVERIFY(child(view, "fullPlayer")->isVisible());
        // It comes in from the bottom edge.
        QVERIFY(child(view, "fullPlayer")->y() > 0);
        QTRY_COMPARE(child(view, "fullPlayer")->geometry(), view.rect());
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.navigation()->showFullPlayer());
        // It leaves by moving down past the bottom edge.
        QTRY_VERIFY(child(view, "fullPlayer")->y() > 0);
        QTRY_VERIFY(!child(view, "fullPlayer")->isVisible());
        view.navigation()->setShowFullPlayer(true);
        QTRY_COMPARE(child(view, "fullPlayer")->geometry(), view.rect());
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
        PlayerViewModel vm;
        PlayerViewWithWizard view(&vm);
        AppSettings::shared()->setHasCompletedSetup(true); // read once, at creation
        QCOMPARE(view.navigation()->showSetup(), !setupDone);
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
        QVERIFY(!view.navigation()->showSetup());
        QTRY_VERIFY(view.wizard.isNull());
    }

    // The window on the fixture's library; written to $QUENLARK_SCREENSHOT_DIR/main-window.png when set.
    void screenshotWithLibrary()
    {
        PlayerViewModel vm;
        vm.library()->setAlbums(library());
        PlayerView view(&vm);
        QVERIFY(shownAt(view, QSize(900, 700)));
        view.navigation()->setAlbumFilter(AlbumFilter::genre(QStringLiteral("Rock")));
        view.navigation()->setBrowseMode(BrowseMode::Albums);
        const QImage image = view.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("main-window.png")));
    }
};

QUENLARK_TEST_MAIN(TestPlayerView)
#include "tst_playerview.moc"
