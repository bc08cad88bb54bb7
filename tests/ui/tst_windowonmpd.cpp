/*
 * Tests drive a whole PlayerView over a PlayerViewModel against a real MPD process that serves a
 * copy of the test music library. initTestCase copies the library into a temporary folder and
 * starts MPD once for all tests. Each test calls openWindow for a fresh view model and view, and
 * cleanup destroys both, restarts MPD if the test stopped it, then calls stopAndClear. Tests stop
 * or restart MPD, or change files and send "update", then poll with the QTRY macros, mostly under
 * test::kProcessWait, until the window shows the change. snapshot writes light and dark pictures
 * only when QUENLARK_SCREENSHOT_DIR is set.
 */
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/FakeGenreLookup.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/kit/SymbolButton.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/PlayerView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The view model's tick interval, set in openWindow before start().
constexpr auto kTick = 100ms;

// Pictures of the window for review, in the light and the dark palette, written only when
// QUENLARK_SCREENSHOT_DIR names a folder (the palettes are left alone otherwise).
void snapshot(QWidget &window, const QString &name)
{
    // Returns before the palette is touched, so without the variable the application palette never
    // changes.
    if (qEnvironmentVariableIsEmpty("QUENLARK_SCREENSHOT_DIR"))
        return;
    // Kept so the application palette is restored after both pictures, leaving later tests on
    // their original look.
    const QPalette saved = QApplication::palette();
    const QList<std::pair<QString, QPalette>> palettes{
        {QStringLiteral("light"), QPalette(QColor(0x1d, 0x1d, 0x1f), QColor(0xf5, 0xf5, 0xf7))},
        {QStringLiteral("dark"), QPalette(QColor(0xf5, 0xf5, 0xf7), QColor(0x26, 0x26, 0x28))}};
    for (const auto &[look, palette] : palettes) {
        QApplication::setPalette(palette);
        // Lets widgets take in the new palette before the window is grabbed.
        QCoreApplication::processEvents();
        // Files are named "<name>-<look>.png", e.g. "no-mpd-light.png".
        test::saveScreenshot(window.grab().toImage(), QStringLiteral("%1-%2.png").arg(name, look));
    }
    QApplication::setPalette(saved);
}

// Looks the child up by object name; tests dereference the result directly, so a renamed widget
// fails with a null pointer.
QWidget *child(const QWidget &root, const char *name)
{
    return root.findChild<QWidget *>(QLatin1String(name));
}

} // namespace

// A whole window over a real MPD, as a new user meets it: MPD missing, started late, lost while playing,
// and its database changed by another client.
class TestWindowOnMpd : public QObject {
    Q_OBJECT

private:
    // MPD serves from this copy, so a test can add files here without touching the source library.
    QTemporaryDir m_music;
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    // Declared after m_vm, so the view, which holds a raw pointer to the view model, is destroyed
    // first.
    std::unique_ptr<PlayerView> m_view;

    // The tick interval and genre lookup are set and the view is attached before start().
    void openWindow()
    {
        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->setTickInterval(kTick);
        m_vm->library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        m_view = std::make_unique<PlayerView>(m_vm.get());
        m_view->resize(900, 700);
        m_view->show();
        m_vm->start();
    }

    LibraryPlaceholder *placeholder() const { return m_view->findChild<LibraryPlaceholder *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Marks setup as completed in the shared settings before any window is opened.
        AppSettings::shared()->setHasCompletedSetup(true);
        QVERIFY(test::copyFolder(test::musicLibrary(), m_music.path()));
        test::startMpd(m_mpd, test::RealMpd::Options{m_music.path(), QString(), 0});
    }

    void cleanup()
    {
        // The view goes before the view model because it was built on m_vm.get().
        m_view.reset();
        m_vm.reset();
        // A test that left MPD stopped gets it restarted here, so the next test starts with MPD
        // running.
        if (!m_mpd->isRunning())
            QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        m_mpd->stopAndClear();
    }

    void withoutMpdTheWindowSaysWhereItLookedAndLoadsOnceMpdAnswers()
    {
        m_mpd->stop();
        openWindow();
        const QString server = QStringLiteral("127.0.0.1:%1").arg(m_mpd->port());
        QTRY_VERIFY(placeholder()->headline().contains(server));
        QVERIFY(placeholder()->isVisible());
        QVERIFY(placeholder()->message().contains(LibraryPlaceholder::settingsFile()));
        // The way to the connection fields.
        QVERIFY(placeholder()->settingsButton()->isVisible());
        QSignalSpy settingsAsked(m_view.get(), &PlayerView::settingsRequested);
        placeholder()->settingsButton()->click();
        QCOMPARE(settingsAsked.size(), 1);
        QCOMPARE(qobject_cast<QLabel *>(child(*m_view, "errorLine"))->text(),
                 PlayerViewModel::noConnectionText());
        QCOMPARE(m_vm->nowPlaying()->currentTitle(), QStringLiteral("---"));
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("stop"));
        snapshot(*m_view, QStringLiteral("no-mpd"));

        // Nobody clicks "Load library": MPD answering is enough.
        QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        // Polls under test::kProcessWait; the library loads on reconnection alone, to the four
        // albums of the copied library.
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->library()->albums().isEmpty(), test::kProcessWait);
        QCOMPARE(m_vm->library()->albums().size(), 4);
        QVERIFY(!placeholder()->isVisible());
        QTRY_VERIFY(!child(*m_view, "errorLine")->isVisible());
    }

    void mpdLostWhilePlayingShowsNothingPlaying()
    {
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->library()->albums().isEmpty(), test::kProcessWait);
        m_view->navigation()->setBrowseMode(BrowseMode::Albums);
        const Album album = m_vm->library()->albums().first();
        // Playback starts from the view model; the play button's symbol and the position line
        // follow MPD's reported state.
        m_vm->playAlbum(album);
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        auto *playPause = m_view->findChild<SymbolButton *>(QStringLiteral("playPause"));
        QTRY_COMPARE(playPause->symbol(), QStringLiteral("pause.fill"));
        QVERIFY(child(*m_view, "position")->isVisible());
        QVERIFY(!m_vm->nowPlaying()->currentAlbum().isEmpty());

        m_mpd->stop();
        // Waits only for the disconnect, then expects the stopped state to be in place at once.
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->connection()->connected(), test::kProcessWait);
        QCOMPARE(m_vm->nowPlaying()->state(), QStringLiteral("stop"));
        QCOMPARE(playPause->symbol(), QStringLiteral("play.fill"));
        QVERIFY(!child(*m_view, "position")->isVisible());     // no running time
        QVERIFY(m_vm->nowPlaying()->currentAlbum().isEmpty()); // no album carries the playing marker
        QVERIFY(!m_vm->nowPlaying()->currentPos());            // nor any queue entry
        QCOMPARE(m_vm->library()->albums().size(), 4);         // the library stays browsable
        snapshot(*m_view, QStringLiteral("mpd-lost-while-playing"));

        // Reconnecting clears the error line again.
        QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        QTRY_VERIFY_WITH_TIMEOUT(m_vm->connection()->connected(), test::kProcessWait);
        QTRY_VERIFY(!child(*m_view, "errorLine")->isVisible());
    }

    void songsAddedByAnotherClientAppearWithoutARestart()
    {
        openWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->library()->albums().isEmpty(), test::kProcessWait);
        auto *bar = m_view->findChild<BrowseTabBar *>();
        // The caption counts albums and tracks of the copied library: 4 and 11.
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
        // Only when pictures are requested: at the narrowest width with lyrics and queue both
        // open, the content stack keeps the window width less 620.
        if (!qEnvironmentVariableIsEmpty("QUENLARK_SCREENSHOT_DIR")) {
            m_view->navigation()->setShowLyrics(true);
            m_view->navigation()->setShowQueue(true);
            m_view->resize(m_view->minimumSizeHint().width(), 700);
            QTRY_COMPARE(child(*m_view, "contentStack")->width(), m_view->width() - 620);
            snapshot(*m_view, QStringLiteral("narrowest-with-both-panels"));
        }

        // One copied track in a new folder should add one album and one track, taking the caption
        // to 5 and 12.
        const QString folder = m_music.path() + QStringLiteral("/Late Arrival/First Light");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(m_music.path() +
                                QStringLiteral("/Aurora Fields/Northern Lights/01 Morning Frost.flac"),
                            folder + QStringLiteral("/01 Morning Frost.flac")));
        const QStringList updated = m_mpd->command(QStringLiteral("update"));
        // MPD's reply must end with the line "OK"; otherwise the reply lines are shown joined by
        // '|'.
        QVERIFY2(!updated.isEmpty() && updated.last() == QLatin1String("OK"), qPrintable(updated.join(u'|')));

        QTRY_COMPARE_WITH_TIMEOUT(bar->caption(), QStringLiteral("5 albums \u00b7 12 tracks"),
                                  test::kProcessWait);

        // Removing the file and folder and updating again brings the caption back to 4 and 11.
        QVERIFY(QFile::remove(folder + QStringLiteral("/01 Morning Frost.flac")));
        QVERIFY(QDir(m_music.path()).rmpath(QStringLiteral("Late Arrival/First Light")));
        m_mpd->command(QStringLiteral("update"));
        QTRY_COMPARE_WITH_TIMEOUT(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"),
                                  test::kProcessWait);
    }
};

QUENLARK_TEST_MAIN(TestWindowOnMpd)
#include "tst_windowonmpd.moc"
