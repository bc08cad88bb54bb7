// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/tracks/TrackListDelegate.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QListView>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Tick interval handed to the view model before it starts; it is kept short so the timed waits
// below see state changes soon after they happen.
constexpr auto kTick = 100ms;

// Returns the file of each queued track in queue order, so the queue before and after an enqueue
// can be compared as plain lists.
QStringList queuedFiles(const PlayerViewModel &model)
{
    QStringList files;
    for (const Track &track : model.queue()->playlist())
        files << track.file;
    return files;
}

// Clicks a row of the track list: on its play button, or beside it.
void clickRow(TrackListView &view, int row, bool onPlay)
{
    // Scrolls first: a row outside the viewport has no usable visual rect, and the click would
    // miss it.
    view.listView()->scrollTo(view.model()->index(row));
    const QRect rect = view.listView()->visualRect(view.model()->index(row));
    // Off the play button the click lands 120 px in from the row's left edge at its vertical
    // centre, the point taken here as beside the button.
    const QPoint at = onPlay ? TrackListDelegate::playButtonRect(rect).center()
                             : QPoint(rect.left() + 120, rect.center().y());
    QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// The Tracks tab of a main window over a real MPD serving the test library.
class TestTrackListOnMpd : public QObject {
    Q_OBJECT

private:
    // One MPD instance for the whole test case, started in initTestCase and emptied after each
    // test.
    std::unique_ptr<test::RealMpd> m_mpd;

private Q_SLOTS:
    void initTestCase()
    {
        test::startMpd(m_mpd);
        // AppSettings is shared, so this is set once before any window is built.
        AppSettings::shared()->setHasCompletedSetup(true);
    }

    // Stops playback and clears MPD after each test, so the next one starts from an empty queue.
    void cleanup() { m_mpd->stopAndClear(); }

    void tracksTabPlaysAndEnqueues()
    {
        PlayerViewModel vm;
        vm.setTickInterval(kTick);
        vm.library()->setUpdateWait({5s, 20ms});
        vm.start();
        // The window is built only after the library has albums, so the Tracks tab has rows to
        // show.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.library()->albums().isEmpty(), test::kProcessWait);
        PlayerView window(&vm);
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.navigation()->setBrowseMode(BrowseMode::Tracks);
        auto *view = window.findChild<TrackListView *>();
        QVERIFY(view);
        // The test library holds 11 tracks in all.
        QTRY_COMPARE(view->model()->rowCount(), 11);
        QCOMPARE(view->shownCount(), QStringLiteral("11 tracks"));

        // Title order: "Departure Board" first.
        const Track first = view->model()->trackAt(0);
        QCOMPARE(first.title, QStringLiteral("Departure Board"));
        clickRow(*view, 0, true);
        QTRY_COMPARE_WITH_TIMEOUT(vm.nowPlaying()->currentFile(), first.file, test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(vm.nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        // Queue snapshot taken after the first row is playing, so the enqueue below can be checked
        // as a single append.
        const QStringList before = queuedFiles(vm);

        const Track other = view->model()->trackAt(1);
        // A click beside the play button opens the track's detail page instead of playing it.
        clickRow(*view, 1, false);
        QTRY_VERIFY(view->detailPage() && view->detailPage()->isVisible());
        QTest::mouseClick(view->detailPage()->findChild<QAbstractButton *>(QStringLiteral("addToQueue")),
                          Qt::LeftButton);
        // Adding to the queue appends exactly the second track and leaves the playing track and
        // state untouched.
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(vm), before + QStringList{other.file}, 5000);
        QCOMPARE(vm.nowPlaying()->currentFile(), first.file);
        QCOMPARE(vm.nowPlaying()->state(), QStringLiteral("play"));

        // The library read again while the tab shows: search, order and the open page stay.
        window.navigation()->setSelectedTrack(std::nullopt);
        view->setSearchText(QStringLiteral("lights"));
        view->setSortKey(TrackSortKey::Duration);
        view->setSortAscending(false);
        // Emptying the albums and loading again forces a fresh read of the library while the tab
        // is shown.
        vm.library()->setAlbums({});
        vm.loadLibrary();
        // Six rows match "lights": three tracks from each of the two editions.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 6,
                                  test::kProcessWait); // the two editions' tracks on "Northern Lights"
        QCOMPARE(view->searchText(), QStringLiteral("lights"));
        QCOMPARE(view->sortKey(), TrackSortKey::Duration);

        // The tab with a query and a non-default order; written to $QUENLARK_SCREENSHOT_DIR/tracks-tab.png
        // when set.
        view->setSortKey(TrackSortKey::Album);
        view->setSearchText(QStringLiteral("o"));
        // Waits until the first row has a laid-out rect, so the grab does not capture an empty
        // list.
        QTRY_VERIFY(!view->listView()->visualRect(view->model()->index(0)).isEmpty());
        // Flushes pending layout requests, so the sort and search changes are laid out before the
        // grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = window.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("tracks-tab.png")));
    }
};

QUENLARK_TEST_MAIN(TestTrackListOnMpd)
#include "tst_tracklistonmpd.moc"
