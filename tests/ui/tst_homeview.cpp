// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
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
#include "ui/window/PlayerView.h"
#include "ui/window/WindowViews.h"

#include <QDir>
#include <QFile>

#include <memory>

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
        QCOMPARE(home->isVisible(),
                 !WindowViews::albumPage); // the album page lies over the tabs once it exists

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
};

QUENLARK_TEST_MAIN(HomeViewTest)
#include "tst_homeview.moc"
