// ctest-timeout: 120
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/LoadedWindow.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/kit/QueueListModel.h"
#include "ui/kit/QueueRowDelegate.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/QueueView.h"

#include <QCoroTask>
#include <QListView>

#include <memory>

namespace {

// Timeout for every asynchronous wait in this file.
constexpr int kWait = test::kProcessWait;

const Album &northern()
{
    // Built on first call and shared by every test after it.
    static const Album album = test::libraryAlbum(QStringLiteral("Aurora Fields/Northern Lights"));
    return album;
}

using test::filesOf;

} // namespace

// The queue panel over a real MPD. The player state is not polling: the panel shows the queue as last read,
// as between two polls, and each test reads it when it needs to.
class TestQueueView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<QueueView> m_view;

    void queueNorthernLights()
    {
        // Each track goes in by its own add command; the single refresh then reads the queue,
        // since the player state is not polling.
        for (const Track &track : northern().tracks)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(track.file.text()));
        QCoro::waitFor(m_vm->refresh());
        QCOMPARE(m_vm->queue()->playlist().size(), 3);
    }

    void click(int row, bool onRemoveButton)
    {
        QListView *list = m_view->listView();
        const QRect rect = list->visualRect(m_view->model()->index(row));
        // The remove button's rectangle comes from the row delegate; any other click lands a third
        // of the way across the row at its vertical centre.
        const QPoint at =
            onRemoveButton
                ? static_cast<QueueRowDelegate *>(list->itemDelegate())->removeButtonRect(rect).center()
                : QPoint(rect.left() + rect.width() / 3, rect.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void initTestCase() { test::startMpd(m_mpd); }

    void init()
    {
        m_vm = std::make_unique<PlayerViewModel>();
        // Each test gets a fresh player state and a panel shown over it.
        QVERIFY(test::showViewOver(m_view, m_vm.get(), QSize(300, 400)));
    }

    void cleanup()
    {
        // Destroys the panel before the player state it was shown over, then empties MPD for the
        // next test.
        m_view.reset();
        m_vm.reset();
        m_mpd->stopAndClear();
    }

    void listsTheQueueAndMarksTheCurrentEntry()
    {
        auto *count = m_view->findChild<TextLabel *>(QStringLiteral("count"));
        QCOMPARE(count->text(), QStringLiteral("0 tracks"));
        // Nothing is queued yet, so the panel starts empty.
        QCOMPARE(m_view->model()->rowCount(), 0);

        queueNorthernLights();
        QCOMPARE(count->text(), QStringLiteral("3 tracks"));
        QCOMPARE(filesOf(m_view->model()->queue()), filesOf(northern().tracks));
        for (int row = 0; row < 3; ++row)
            QVERIFY(!m_view->model()->isCurrent(row)); // stopped, no current song

        // Playing through MPD directly shows nothing until the refresh reads the new state.
        m_mpd->command(QStringLiteral("play 1"));
        QCoro::waitFor(m_vm->refresh());
        QVERIFY(!m_view->model()->isCurrent(0));
        QVERIFY(m_view->model()->isCurrent(1));
        // The current row carries MPD's song id.
        QVERIFY(m_view->model()->trackAt(1).songId.has_value());
    }

    void clickingARowPlaysIt()
    {
        queueNorthernLights();
        // The third row, at position 2.
        click(2, false);
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentPos(), std::optional<qint64>(2), kWait);
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("play"));
        QCOMPARE(m_vm->nowPlaying()->currentFile(), northern().tracks.at(2).file);
    }

    // A press, a move and a release (a drag over the list) is no click: no row plays.
    void aDragPlaysNothing()
    {
        queueNorthernLights();
        QListView *list = m_view->listView();
        const QRect first = list->visualRect(m_view->model()->index(0));
        const QRect last = list->visualRect(m_view->model()->index(2));
        const QPoint from(first.left() + first.width() / 3, first.center().y());
        const QPoint to(last.left() + last.width() / 3, last.center().y());
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list->viewport(), (from + to) / 2);
        QTest::mouseMove(list->viewport(), to);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
        // A command the release sent went out before this read, on an earlier connection.
        QCoro::waitFor(m_vm->refresh());
        // The second read comes after any command the release sent, so the state checked below
        // includes its effect.
        QCoro::waitFor(m_vm->refresh());
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("stop"));
        QCOMPARE(m_vm->nowPlaying()->currentPos(), std::nullopt);

        click(1, false); // a click still plays
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentPos(), std::optional<qint64>(1), kWait);
    }

    void removeButtonRemovesOnlyThatEntry()
    {
        queueNorthernLights();
        // The middle row, so the rows on either side show that only one entry went.
        click(1, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->model()->rowCount(), 2, kWait);
        const QStringList left{northern().tracks.at(0).file, northern().tracks.at(2).file};
        QCOMPARE(m_mpd->queuedFiles(), left);
        QCOMPARE(filesOf(m_view->model()->queue()), left);
        QCOMPARE(m_view->findChild<TextLabel *>(QStringLiteral("count"))->text(), QStringLiteral("2 tracks"));
        QCoro::waitFor(m_vm->refresh());
        // The state is read again after the removal to see it did not start playback.
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("stop")); // removing starts nothing
    }

    void aClickAfterTheQueueChangedStillHitsTheEntryShown()
    {
        queueNorthernLights();
        // Another client takes the first entry away; the panel has not read the queue since.
        m_mpd->command(QStringLiteral("delete 0"));
        click(1, true); // shown at position 1: Harbour Lights, which MPD now holds at position 0
        // Only the third track is left, so the click removed the entry the row showed and not
        // whatever MPD held at position 1.
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), QStringList{northern().tracks.at(2).file}, kWait);

        m_mpd->command(QStringLiteral("clear"));
        for (const Track &track : northern().tracks)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(track.file.text()));
        QCoro::waitFor(m_vm->refresh());
        // Queue reread, then changed again behind the panel's back.
        m_mpd->command(QStringLiteral("delete 0"));
        click(2, false); // shown at position 2: Slow Thaw, now at position 1 (position 2 is gone)
        // The click plays the entry it showed even though its shown position no longer exists.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentFile(), northern().tracks.at(2).file, kWait);
    }

    void aClickOnAnEntryThatLeftTheQueueDoesNothing()
    {
        queueNorthernLights();
        // The last entry goes behind the panel's back, so both clicks on row 2 aim at a song no
        // longer queued.
        m_mpd->command(QStringLiteral("delete 2"));
        click(2, true);
        click(2, false);
        // The panel shows two rows once it has reread the queue.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->model()->rowCount(), 2, kWait);
        QCoro::waitFor(m_vm->refresh());
        // Two files are still queued and nothing plays: neither stale click reached another entry.
        QCOMPARE(m_mpd->queuedFiles().size(), 2);
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("stop"));
    }

    void clearButtonEmptiesTheQueue()
    {
        queueNorthernLights();
        auto *clear = m_view->findChild<SymbolButton *>(QStringLiteral("clearQueue"));
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear queue"));
        clear->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_view->model()->rowCount(), 0, kWait);
        QCOMPARE(m_view->findChild<TextLabel *>(QStringLiteral("count"))->text(), QStringLiteral("0 tracks"));
        // MPD's own queue is empty too, not only the panel.
        QVERIFY(m_mpd->queuedFiles().isEmpty());
    }
};

QUENLARK_TEST_MAIN(TestQueueView)
#include "tst_queueview.moc"
