// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "player/PlayerViewModel.h"
#include "support/FakeGenreLookup.h"
#include "support/LoadedWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "ui/albums/AlbumCell.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/home/HomeAlbumRow.h"
#include "ui/home/HomeView.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The size of the main windows the tests open.
constexpr QSize kWindowSize(900, 700);

// A player state's stand-ins for the web's genres and a short wait for MPD's rescans.
void useStandIns(PlayerViewModel &vm)
{
    vm.library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
    vm.library()->setUpdateWait({5s, 20ms});
}

// A row as "Title: album id, album id".
QStringList rowsOf(const HomeView &home)
{
    QStringList rows;
    for (const HomeAlbumRow *row : home.rows()) {
        QStringList ids;
        for (const AlbumCell *cell : row->cells())
            ids.append(cell->album().id);
        rows.append(row->title() + QStringLiteral(": ") + ids.join(QStringLiteral(", ")));
    }
    return rows;
}

// Plays of the fixture's albums: Night Transit (Electronic, Ambient) twice, then Northern Lights (Rock,
// Pop) once, so Northern Lights is the newest. Electronic and Ambient weigh most but have one album each.
void writeHistory()
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    qint64 time = 1700000000;
    for (const char *path : {"The Quiet Hours/Night Transit/1-01 Departure Board.mp3",
                             "The Quiet Hours/Night Transit/2-01 Last Train Home.mp3",
                             "Aurora Fields/Northern Lights/02 Harbour Lights.flac"})
        file.write(QStringLiteral("%1\t%2\tA\tB\tC\t10\n").arg(time++).arg(QString::fromUtf8(path)).toUtf8());
}

} // namespace

// The Home tab of a main window whose player state has loaded the fixture library from a real MPD, with
// a play history in the test's home folder.
class HomeViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;

private Q_SLOTS:
    void initTestCase()
    {
        test::startMpdForWindows(m_mpd);
        if (QTest::currentTestFailed())
            return;
        writeHistory();
        m_vm = std::make_unique<PlayerViewModel>();
        useStandIns(*m_vm);
        QCoro::waitFor(m_vm->loadLibrary());
        QCOMPARE(m_vm->library()->albums().size(), 4);
    }

    void rowsFromTheHistory()
    {
        HomeView home(m_vm.get(), {});
        QVERIFY(home.isLoading());
        QTRY_VERIFY(!home.isLoading());
        const QString transit = QStringLiteral("The Quiet Hours/Night Transit");
        const QString northern = QStringLiteral("Aurora Fields/Northern Lights");
        const QString remaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
        QStringList rows = rowsOf(home);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.mid(0, 3),
                 (QStringList{QStringLiteral("Recently Played: ") + northern + QStringLiteral(", ") + transit,
                              QStringLiteral("Pop: ") + northern + QStringLiteral(", ") + remaster,
                              QStringLiteral("Rock: ") + northern + QStringLiteral(", ") + remaster}));
        QVERIFY(rows[3].startsWith(QStringLiteral("Not Played Yet: ")));
        QCOMPARE(home.sections().unplayedAlbums.size(), 2);
    }

    // A window made before the library is in (as at every start): its Home tab fills once the library
    // arrives, and follows a later change of the library without a change of tab.
    void homeFollowsTheLibraryFromBeforeItsLoad()
    {
        PlayerViewModel vm;
        useStandIns(vm);
        std::unique_ptr<PlayerView> view;
        QVERIFY(test::showViewOver(view, &vm, kWindowSize));
        auto *home = view->findChild<HomeView *>();
        QVERIFY(home);
        QTRY_VERIFY(!home->isLoading());
        QVERIFY(home->rows().isEmpty());

        QCoro::waitFor(vm.loadLibrary());
        QCOMPARE(vm.library()->albums().size(), 4);
        QCOMPARE(view->findChild<HomeView *>(), home); // the same page, not one made by a change of tab
        QTRY_VERIFY(!home->isLoading() && !home->rows().isEmpty());
        const QString transit = QStringLiteral("The Quiet Hours/Night Transit");
        const QString northern = QStringLiteral("Aurora Fields/Northern Lights");
        QCOMPARE(rowsOf(*home).first(),
                 QStringLiteral("Recently Played: ") + northern + QStringLiteral(", ") + transit);

        QList<Album> withoutNorthern = vm.library()->albums();
        withoutNorthern.removeIf([&](const Album &album) { return album.id == northern; });
        QCOMPARE(withoutNorthern.size(), 3);
        vm.library()->setAlbums(withoutNorthern);
        QTRY_VERIFY(!home->isLoading() && !rowsOf(*home).isEmpty() &&
                    rowsOf(*home).first() == QStringLiteral("Recently Played: ") + transit);
        for (const QString &row : rowsOf(*home))
            QVERIFY2(!row.contains(northern + QLatin1Char(',')) && !row.endsWith(northern), qPrintable(row));
    }

    // A row of the library's four albums at a width: it shows whole tiles only, as many as it has room
    // for; when that is not all, its arrows (and a sideways wheel) bring the others in, a tile at a time.
    void aRowShowsWholeTilesOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("room");
        QTest::newRow("the page's least width") << 280 << 1;
        QTest::newRow("a pixel short of two") << 331 << 1;
        QTest::newRow("two exactly") << 332 << 2;
        QTest::newRow("room for all") << 800 << 4;
    }
    void aRowShowsWholeTilesOnly()
    {
        QFETCH(int, width);
        QFETCH(int, room);
        const QList<Album> albums = m_vm->library()->albums();
        QWidget window;
        auto *row = new HomeAlbumRow(QStringLiteral("Row"), albums, {}, {}, &window);
        window.resize(width, row->sizeHint().height());
        row->setGeometry(0, 0, width, row->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        while (!row->addTiles(QDeadlineTimer(QDeadlineTimer::Forever))) {
        }
        auto *back = row->findChild<QAbstractButton *>(QStringLiteral("scrollTilesBack"));
        auto *on = row->findChild<QAbstractButton *>(QStringLiteral("scrollTilesOn"));
        QCOMPARE(on->isVisible(), room < albums.size());

        // The shown tiles' indexes, -1 for one that is not whole in the row.
        const auto tilesInView = [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<int> shown;
            for (int i = 0; i < row->cells().size(); ++i) {
                const AlbumCell *cell = row->cells().at(i);
                if (cell->isVisible())
                    shown.append(
                        row->rect().contains(QRect(cell->mapTo(row, QPoint(0, 0)), cell->size())) ? i : -1);
            }
            return shown;
        };
        const auto run = [](int first, int count) {
            QList<int> indexes;
            for (int i = first; i < first + count; ++i)
                indexes.append(i);
            return indexes;
        };
        QCOMPARE(tilesInView(), run(0, room));
        if (!on->isVisible())
            return;
        QVERIFY(!back->isEnabled());
        QTest::mouseClick(on, Qt::LeftButton);
        QCOMPARE(tilesInView(), run(1, room));
        // A sideways notch of the wheel over the tiles: the next tile.
        const QPointF at = row->cells().at(1)->mapTo(row, QPointF(10, 10));
        QWheelEvent wheel(at, row->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(row, &wheel);
        QCOMPARE(tilesInView(), run(2, room));
        while (on->isEnabled())
            QTest::mouseClick(on, Qt::LeftButton);
        QCOMPARE(tilesInView(), run(int(albums.size()) - room, room));
        // Wider again: the last tile stays at the end, the room filled from before it.
        window.resize(800, window.height());
        row->setGeometry(0, 0, 800, row->height());
        QCOMPARE(tilesInView(), run(0, int(albums.size())));
        QVERIFY(!on->isVisible() && !back->isVisible());
    }

    void playingMarkerFollowsTheCurrentAlbum()
    {
        m_mpd->command(QStringLiteral("add \"Aurora Fields/Northern Lights (2021 Remaster)\""));
        m_mpd->command(QStringLiteral("play"));
        HomeView home(m_vm.get(), {});
        QTRY_VERIFY(!home.isLoading());
        QCoro::waitFor(m_vm->refresh());
        QCOMPARE(m_vm->nowPlaying()->currentAlbum(), QStringLiteral("Northern Lights"));
        // Both editions share the title: both carry the marker; Night Transit does not.
        for (const AlbumCell *cell : home.rows().first()->cells())
            QCOMPARE(cell->isPlaying(), cell->album().title == QLatin1String("Northern Lights"));
        m_mpd->stopAndClear();
        QCoro::waitFor(m_vm->refresh());
        for (const AlbumCell *cell : home.rows().first()->cells())
            QVERIFY(!cell->isPlaying());
    }

    void tileOpensItsAlbumAndClosingShowsTheSameRows()
    {
        std::unique_ptr<PlayerView> view;
        QVERIFY(test::showViewOver(view, m_vm.get(), kWindowSize));
        auto *home = view->findChild<HomeView *>();
        QVERIFY(home);
        QTRY_VERIFY(!home->isLoading());
        const QStringList rows = rowsOf(*home);
        AlbumCell *tile = home->rows().first()->cells().at(1);
        const QString id = tile->album().id;
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(view->navigation()->lastAlbumId(), id);
        QTRY_VERIFY(view->navigation()->selectedAlbum());
        QCOMPARE(view->navigation()->selectedAlbum()->id, id);
        QVERIFY(!home->isVisible()); // the album page lies over the tabs

        view->navigation()->setSelectedAlbum(std::nullopt);
        QVERIFY(home->isVisible());
        QCOMPARE(view->findChild<HomeView *>(), home);
        QCOMPARE(rowsOf(*home), rows); // not built again: the same sample of unplayed albums
    }

    // The Home tab on the fixture's library and history; written to $QUENLARK_SCREENSHOT_DIR/home.png when
    // set.
    void screenshotOfTheHomeTab()
    {
        std::unique_ptr<PlayerView> view;
        QVERIFY(test::showViewOver(view, m_vm.get(), kWindowSize));
        auto *home = view->findChild<HomeView *>();
        QTRY_VERIFY(!home->isLoading());
        // The covers come from the loader's workers: every look-up asked for has ended.
        const AlbumCoverLoader &covers = AlbumCoverLoader::shared();
        QTRY_VERIFY(covers.loadingCount() == 0 && covers.waitingCount() == 0);
        const QImage image = view->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("home.png")));
    }

    // The Home tab made anew on every return, as the tab bar makes it, over a library of many unplayed
    // albums: the random sample of them drawn at each visit leaves no covers behind, so that visits leave
    // as many covers held as the first left; the rows shown again have their covers as soon as they show.
    void returnsToHomeLeaveNoCoversBehind()
    {
        QList<Album> albums;
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        for (int n = 0; n < 40; ++n) {
            Album album;
            album.id = album.folder = QStringLiteral("Sampled/Album %1").arg(n);
            album.title = QStringLiteral("Album %1").arg(n);
            album.artist = QStringLiteral("Sampled");
            albums.append(album);
            CoverCache::shared().set(album.folder, image);
        }
        // Two of them played last: the "Recently Played" row, the same at every visit.
        QFile history(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
        QVERIFY(history.open(QIODevice::Append));
        history.write("1800000000\tSampled/Album 0/01 One.flac\tA\tB\tC\t10\n"
                      "1800000001\tSampled/Album 1/01 One.flac\tA\tB\tC\t10\n");
        history.close();

        PlayerViewModel vm;
        useStandIns(vm);
        vm.library()->setAlbums(albums);
        std::unique_ptr<PlayerView> view;
        QVERIFY(test::showViewOver(view, &vm, kWindowSize));
        const AlbumCoverLoader &loader = AlbumCoverLoader::shared();
        std::optional<int> firstVisit;
        for (int visit = 0; visit < 4; ++visit) {
            view->navigation()->setBrowseMode(BrowseMode::Artists);
            QTRY_VERIFY(view->findChildren<HomeView *>().isEmpty());
            view->navigation()->setBrowseMode(BrowseMode::Home);
            auto *home = view->findChild<HomeView *>();
            QVERIFY(home);
            // The tiles of the recent row as the page is complete, before any cover arrives.
            QStringList recentWithoutCover;
            const QMetaObject::Connection complete =
                connect(home, &HomeView::sectionsShown, this, [home, &recentWithoutCover] {
                    for (const AlbumCell *cell : home->rows().first()->cells()) {
                        if (!cell->showsCover())
                            recentWithoutCover.append(cell->album().id);
                    }
                });
            QSignalSpy shown(home, &HomeView::sectionsShown);
            QVERIFY(shown.wait());
            disconnect(complete);
            QCOMPARE(home->rows().first()->title(), QStringLiteral("Recently Played"));
            QTRY_VERIFY(loader.loadingCount() == 0 && loader.waitingCount() == 0);
            if (visit > 0)
                QCOMPARE(recentWithoutCover, QStringList());
            if (!firstVisit)
                firstVisit = loader.cachedCount();
            else
                QCOMPARE(loader.cachedCount(), *firstVisit);
        }
    }
};

QUENLARK_TEST_MAIN(HomeViewTest)
#include "tst_homeview.moc"
