// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/kit/QueueListModel.h"
#include "ui/kit/QueueRowDelegate.h"
#include "ui/nowplaying/MiniLyricsPanel.h"
#include "ui/nowplaying/MiniPlayerView.h"
#include "ui/nowplaying/MiniPlayerWindowController.h"
#include "ui/nowplaying/MiniQueuePanel.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QListView>

#include <memory>

namespace {

// The album that init queues afresh before every test. The queue test clicks its third entry, and
// the screenshots test seeks inside its first.
const QStringList kAlbum = {
    QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac"),
    QStringLiteral("Aurora Fields/Northern Lights/02 Harbour Lights.flac"),
    QStringLiteral("Aurora Fields/Northern Lights/03 Slow Thaw (Live).flac"),
};

// Served for every request to the lyrics path. Its timed lines start at 0.5, 2, 4, 6 and 8
// seconds, and the one at 2 s is empty. A seek to 4.5 s therefore lies in the line at index 2,
// which the screenshots test checks.
const QByteArray kMorningFrostLyrics =
    "{\"instrumental\":false,\"plainLyrics\":\"Frost on the window\","
    "\"syncedLyrics\":\"[00:00.50]Frost on the window\\n[00:02.00]\\n[00:04.00]Morning comes slow\\n"
    "[00:06.00]Breath in the cold air\\n[00:08.00]Light on the snow\"}";

// MPD's status line `key: value`, read from its reply.
QString statusValue(const test::RealMpd &mpd, const QString &key)
{
    // Each call sends a new status command, so a QTRY loop that polls this sees MPD's latest reply
    // rather than a cached one.
    for (const QString &line : mpd.command(QStringLiteral("status"))) {
        if (line.startsWith(key + QStringLiteral(": ")))
            return line.mid(key.size() + 2);
    }
    // A key that is absent from the reply reads as empty, which never equals a song number or
    // state the tests wait for.
    return {};
}

} // namespace

// Drives the mini player's widgets against a real MPD and checks that their clicks reach the
// server and come back through the view model.
class TestMiniPlayerOnMpd : public QObject {
    Q_OBJECT

private:
    // Started once for the whole case and shared by every test; only its queue and play state are
    // reset per test.
    std::unique_ptr<test::RealMpd> m_mpd;
    // Answers the lyrics service's requests for the whole case, so the lyrics panel gets the
    // fixture's synced text.
    std::unique_ptr<test::HttpFixture> m_web;
    // Rebuilt in each init after the queue is set, so its first refresh already sees the three
    // tracks.
    std::unique_ptr<PlayerViewModel> m_vm;

    // Blocks until the view model's refresh coroutine has finished, so checks that follow see
    // MPD's current state.
    void refresh() { QCoro::waitFor(m_vm->refresh()); }

private Q_SLOTS:
    void initTestCase()
    {
        test::startMpd(m_mpd);
        // startMpd reports a failure through QTest; returning here skips setup that would
        // dereference a server that never started.
        if (QTest::currentTestFailed())
            return;
        // The app reads files from the same folder MPD plays from.
        AppSettings::shared()->setMusicLibraryPath(m_mpd->musicDirectory());
        m_web = test::openServiceFixture({Endpoints::Service::Lrclib});
        // One canned answer for every lookup, whatever track is asked about.
        m_web->serveJson("/api/get", kMorningFrostLyrics);
    }

    void init()
    {
        // Clear, add the album, play the first track, then pause: every test starts on song 0,
        // held still, so no song ends mid-test.
        m_mpd->command(QStringLiteral("clear"));
        for (const QString &file : kAlbum)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(file));
        m_mpd->command(QStringLiteral("play 0"));
        m_mpd->command(QStringLiteral("pause 1"));
        m_vm = std::make_unique<PlayerViewModel>();
        refresh();
        // Three rows confirm that both MPD and the view model hold the whole album before the test
        // begins.
        QCOMPARE(m_vm->queue()->playlist().size(), 3);
    }

    // The view model is dropped here so the next init starts from a fresh one.
    void cleanup() { m_vm.reset(); }

    void cleanupTestCase()
    {
        m_mpd->command(QStringLiteral("stop"));
        test::closeServiceFixture(m_web);
    }

    void queueRowsAndAClickOnTheThird()
    {
        MiniPlayerView view(m_vm.get(), {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.toggleQueue();
        MiniQueuePanel *queue = view.queuePanel();
        // The queue panel opens at a fixed height of 200.
        QCOMPARE(queue->height(), 200);
        QueueListModel *model = queue->model();
        QStringList cells;
        for (int row = 0; row < model->rowCount(); ++row)
            cells.append(QueueRowDelegate::positionText(model->trackAt(row).pos, model->isCurrent(row)));
        // The current row (row 0, where play 0 left MPD) gets an empty cell, drawn as the speaker.
        // The other rows show their zero-based pos plus one, so pos 1 reads "2".
        QCOMPARE(cells,
                 (QStringList{QString(), QStringLiteral("2"), QStringLiteral("3")})); // the speaker first
        QCOMPARE(model->trackAt(2).title, QStringLiteral("Slow Thaw (Live)"));

        QListView *list = queue->listView();
        // A row's visual rect is valid only once the list has laid it out; clicking earlier would
        // hit nothing.
        QTRY_VERIFY(list->visualRect(model->index(2)).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(2)).center());
        // MPD counts songs from zero, so "2" is the third track, the one clicked.
        QTRY_COMPARE_WITH_TIMEOUT(statusValue(*m_mpd, QStringLiteral("song")), QStringLiteral("2"),
                                  test::kProcessWait);
        // The view model must follow MPD's change too, not only the server.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentPos(), std::optional<qint64>(2),
                                  test::kProcessWait);
        // The model's current row moves with the playing position.
        QTRY_VERIFY(model->isCurrent(2));
    }

    void transportReachesMpd()
    {
        MiniPlayerView view(m_vm.get(), {});
        // Buttons are found by object name, and each click goes through the button as a user's
        // would.
        const auto click = [&view](const char *name) {
            view.findChild<QAbstractButton *>(QLatin1String(name))->click();
        };
        // From song 0, next goes to song 1 and previous comes back to song 0.
        click("next");
        QTRY_COMPARE_WITH_TIMEOUT(statusValue(*m_mpd, QStringLiteral("song")), QStringLiteral("1"),
                                  test::kProcessWait);
        click("previous");
        QTRY_COMPARE_WITH_TIMEOUT(statusValue(*m_mpd, QStringLiteral("song")), QStringLiteral("0"),
                                  test::kProcessWait);
        // MPD may have left its pause while it moved between songs: the toggle starts from a pause it is
        // told.
        m_mpd->command(QStringLiteral("pause 1"));
        // The refresh takes the forced pause into the view model, so the play/pause toggle starts
        // from a state it knows.
        refresh();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("pause"), test::kProcessWait);
        // The first click must start playback and the second must pause it again, with both
        // changes seen in MPD's own status.
        click("playPause");
        QTRY_COMPARE_WITH_TIMEOUT(statusValue(*m_mpd, QStringLiteral("state")), QStringLiteral("play"),
                                  test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        click("playPause");
        QTRY_COMPARE_WITH_TIMEOUT(statusValue(*m_mpd, QStringLiteral("state")), QStringLiteral("pause"),
                                  test::kProcessWait);
    }

    // The panel playing a fixture track with the queue open, then with the lyrics open; written to
    // $QUENLARK_SCREENSHOT_DIR/mini-player-queue.png and mini-player-lyrics.png when set.
    void screenshots()
    {
        // 4.5 s falls in the third timed line of the fixture lyrics, which the lyrics check below
        // expects as the current index.
        m_mpd->command(QStringLiteral("seekcur 4.5"));
        refresh();
        MiniPlayerWindowController controller;
        controller.show(m_vm.get());
        QWidget *panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // The panel keeps the mini player's fixed width.
        QCOMPARE(panel->width(), MiniPlayerView::miniWidth);
        auto *view = panel->findChild<MiniPlayerView *>();
        view->toggleQueue();
        // The panel grows past the queue's 200-pixel height once the queue is open.
        QTRY_VERIFY(panel->height() > 200);
        // Waiting for any scroll animation to end keeps the grabbed image steady.
        QTRY_VERIFY(!view->queuePanel()->isScrolling());
        QVERIFY(test::saveScreenshot(panel->grab().toImage(), QStringLiteral("mini-player-queue.png")));

        view->toggleLyrics();
        // The synced page appears only after the fixture's lyrics have arrived.
        QTRY_COMPARE(view->lyricsPanel()->pageName(), QStringLiteral("synced"));
        // Index 2 is the line that starts at 4 s, the one the seek landed in.
        QCOMPARE(view->lyricsPanel()->syncedView()->currentIndex(), std::optional<int>(2));
        // An animation still running would blur the captured frame.
        QTRY_VERIFY(!view->lyricsPanel()->syncedView()->isAnimating());
        QVERIFY(test::saveScreenshot(panel->grab().toImage(), QStringLiteral("mini-player-lyrics.png")));
        // Closing the controller takes the panel down before the view model is reset in cleanup.
        controller.close();
    }
};

QUENLARK_TEST_MAIN(TestMiniPlayerOnMpd)
#include "tst_miniplayeronmpd.moc"
