// ctest-timeout: 180
#include "app/QuenlarkApp.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "ui/kit/SymbolButton.h"
#include "ui/nowplaying/MiniPlayerView.h"
#include "ui/nowplaying/MiniPlayerWindowController.h"
#include "ui/settings/SettingsView.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>

// Each test builds its own QuenlarkApp, so windows, actions and the settings window from one test
// do not outlive it; the mini-player controller and the current player state are shared singletons
// and do carry over from test to test.
class TestApp : public QObject {
    Q_OBJECT

private:
    // Set in initTestCase and used by init as the MPD port, so player states that have not been
    // pointed at a test server fail to connect instead of polling a real one.
    quint16 m_closedPort = 0;

private Q_SLOTS:
    // Marking setup as done lets new main windows open straight to their content; listen with no
    // port asks the system for any free local port, and that port's number is all that is kept.
    void initTestCase()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_closedPort = probe.serverPort(); // closed again when probe goes, so nothing answers there
    }

    // Runs before every test; the tests that start a RealMpd move the port onto it afterwards.
    void init()
    {
        // The windows' player states poll; keep them off any MPD this machine may run.
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(m_closedPort);
    }

    void aboutNamesTheProgramAndItsVersion()
    {
        // With version "1.0" the application version is reported as "1.0" and the short version as
        // "1".
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        QuenlarkApp::AboutOptions options = QuenlarkApp::aboutOptions();
        QCOMPARE(options.applicationName, QStringLiteral("Quenlark"));
        QCOMPARE(options.applicationVersion, QStringLiteral("1.0"));
        QCOMPARE(options.version, QStringLiteral("1"));
        QVERIFY(options.credits.startsWith(
            QStringLiteral("A music player for people who care about editions.\n\n")));
        QVERIFY(options.credits.contains(
            QStringLiteral("Bitperfect MPD playback with collector-grade metadata.\n"
                           "Browse by label, producer, engineer, edition and format.")));

        // Clearing the version exercises the "Unknown" fallback and leaves no version set for
        // later tests.
        QCoreApplication::setApplicationVersion(QString());
        QCOMPARE(QuenlarkApp::aboutOptions().applicationVersion, QStringLiteral("Unknown"));

        QuenlarkApp app;
        // The box is returned through a QPointer; after close it must become null, which shows the
        // box deletes itself rather than staying hidden.
        QPointer<QMessageBox> box = app.showAbout();
        QVERIFY(box->isVisible());
        QVERIFY(!box->isModal());
        QVERIFY(box->text().contains(QStringLiteral("Quenlark")));
        box->close();
        QTRY_VERIFY(box.isNull());
    }

    void eachMainWindowHasItsOwnPlayerState()
    {
        QuenlarkApp app;
        MainWindow *first = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // The expected size is clamped to the screen. For example, 1280 x 720 available with 30
        // pixels of top frame gives room of 1280 x 690, so the window must be 900 x 690.
        QCOMPARE(first->minimumSize(), QSize(600, 500));
        // 900 x 700, or less on a screen without room for that with its frame.
        const QSize room =
            first->screen()->availableGeometry().size().shrunkBy(first->windowHandle()->frameMargins());
        QCOMPARE(first->size(), QSize(900, 700).boundedTo(room));
        // The newest window's player state becomes the application's current one, and it starts
        // polling at once.
        QCOMPARE(PlayerViewModel::current(), first->playerView()->vm());
        QVERIFY(first->playerView()->vm()->isPolling());

        // The new-window action does the same as newMainWindow, and the current player state moves
        // to the second window.
        app.newWindowAction()->trigger();
        QCOMPARE(app.mainWindows().size(), 2);
        MainWindow *second = app.mainWindows().last();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QVERIFY(second->playerView()->vm() != first->playerView()->vm());
        QCOMPARE(PlayerViewModel::current(), second->playerView()->vm());

        // Polling follows the window's closing, not its minimising.
        QPointer<PlayerViewModel> firstPlayer(first->playerView()->vm());
        // Minimising must not stop polling; closing must stop it right away, since isPolling is
        // checked with no wait after close.
        first->showMinimized();
        QVERIFY(firstPlayer->isPolling());
        QPointer<MainWindow> closed(first);
        first->close();
        QVERIFY(!firstPlayer->isPolling());
        QVERIFY(second->playerView()->vm()->isPolling());
        // The window takes its player state with it.
        QTRY_VERIFY(closed.isNull());
        QVERIFY(firstPlayer.isNull());
        QCOMPARE(app.mainWindows().size(), 1);
    }

    void menusShowTheApplicationsCommands()
    {
        QuenlarkApp app;
        MainWindow *window = app.newMainWindow();
        const QList<QAction *> menus = window->menuBar()->actions();
        // The File menu holds six entries: the actions at indices 0, 1, 3 and 5, with separators
        // at 2 and 4.
        QCOMPARE(menus.size(), 3);
        const QList<QAction *> file = menus[0]->menu()->actions();
        QCOMPARE(file.size(), 6); // two separators
        QCOMPARE(file[0], app.newWindowAction());
        QCOMPARE(file[1]->text(), QStringLiteral("Close Window"));
        QCOMPARE(file[3], app.settingsAction());
        QCOMPARE(file[5], app.quitAction());
        QCOMPARE(menus[1]->menu()->actions(), QList<QAction *>{app.miniPlayerAction()});
        QCOMPARE(menus[2]->menu()->actions(), QList<QAction *>{app.aboutAction()});
        QCOMPARE(app.miniPlayerAction()->text(), QStringLiteral("Mini Player"));
        QCOMPARE(app.miniPlayerAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
        // The application-wide context is what lets Ctrl+Shift+M work from the settings window
        // later in the mini-player test.
        QCOMPARE(app.miniPlayerAction()->shortcutContext(), Qt::ApplicationShortcut);
    }

    // Ctrl+Shift+M opens the mini player for the player state of the window shown last, tucking that
    // window away, and closes it again from any of the application's windows.
    void miniPlayerCommandTogglesForTheCurrentPlayerState()
    {
        test::RealMpd mpd;
        // The real server must be running before the port is handed to the settings; the queued
        // album's first song is then played so the mini player has a title to show.
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        AppSettings::shared()->setMpdPort(mpd.port());
        mpd.command(QStringLiteral("add \"Aurora Fields/Northern Lights\""));
        mpd.command(QStringLiteral("play 0"));
        MiniPlayerWindowController *controller = MiniPlayerWindowController::shared();
        QuenlarkApp app;
        // With no current player state, triggering the command must not even create the panel.
        PlayerViewModel::setCurrent(nullptr);
        app.miniPlayerAction()->trigger();
        QVERIFY(!controller->panel());

        // The second window, opened last, becomes current, so the mini player must show its player
        // state.
        MainWindow *first = app.newMainWindow();
        MainWindow *second = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(second));
        QTest::keyClick(second, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(controller->isShown());
        auto *view = controller->panel()->findChild<MiniPlayerView *>();
        QCOMPARE(view->vm(), second->playerView()->vm());
        // The title comes from the real server, so this waits up to the process timeout rather
        // than the default.
        QTRY_COMPARE_WITH_TIMEOUT(view->vm()->nowPlaying()->currentTitle(), QStringLiteral("Morning Frost"),
                                  test::kProcessWait);
        QVERIFY(first->isMinimized()); // the first window the application opened
        QVERIFY(!second->isMinimized());

        // Without a player state the command does nothing, even while the mini player is open.
        PlayerViewModel::setCurrent(nullptr);
        app.miniPlayerAction()->trigger();
        QVERIFY(controller->isShown());
        // The current player state is restored so that the next keypress closes the mini player
        // instead of doing nothing.
        PlayerViewModel::setCurrent(second->playerView()->vm());

        // The key is sent to the settings window, not a main window, to show the shortcut works
        // from any window; closing the mini player also restores the window it minimised.
        QWidget *settings = app.showSettings();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTest::keyClick(settings, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!controller->isShown());
        QVERIFY(!first->isMinimized());
        // Stops playback on the server once the test is done with it.
        mpd.command(QStringLiteral("stop"));
    }

    // Closing the window whose player state the mini player shows closes the mini player.
    void closingItsWindowClosesTheMiniPlayer()
    {
        MiniPlayerWindowController *controller = MiniPlayerWindowController::shared();
        QuenlarkApp app;
        MainWindow *window = app.newMainWindow();
        // The window's own mini-player button is used here rather than the action; its colour
        // changing shows the button follows the panel's open state.
        auto *button = window->findChild<SymbolButton *>(QStringLiteral("miniPlayer"));
        const QColor closedColour = button->color();
        button->click();
        QVERIFY(controller->isShown());
        QVERIFY(button->color() != closedColour);
        QPointer<QWidget> panel(controller->panel());
        window->close();
        // The panel is deleted, not just hidden, once the window it belongs to closes.
        QTRY_VERIFY(panel.isNull());
        QVERIFY(!controller->isShown());
    }

    // A window the application opens reads the library of the MPD server the settings name and shows it.
    void aNewWindowShowsTheServersLibrary()
    {
        test::RealMpd mpd;
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        AppSettings::shared()->setMpdPort(mpd.port());
        QuenlarkApp app;
        MainWindow *window = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *bar = window->findChild<BrowseTabBar *>();
        // The tab bar stays hidden until the library has been read, which needs the real server,
        // hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), test::kProcessWait);
        // The caption joins the album count and the track count with a middle dot.
        QCOMPARE(bar->caption(), QStringLiteral("4 albums \u00b7 11 tracks"));
        QVERIFY(window->playerView()->vm()->connection()->connected());
    }

    // Three main windows, opened as the user opens them, see one song played past half: MPD's count rises by
    // one and the history gains one line. The window that counted closes; the two left count the next play,
    // once.
    void aPlayIsCountedOnceWhateverTheWindows()
    {
        test::RealMpd mpd;
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        AppSettings::shared()->setMpdPort(mpd.port());
        // Each song plays again and again, so it is past half at every reading after the seek.
        mpd.command(QStringLiteral("repeat 1"));
        mpd.command(QStringLiteral("single 1"));
        const QString history = AppPaths::dataDir() + QStringLiteral("/play_history.tsv");
        // Removing the history first means its line count starts from zero.
        QFile::remove(history);
        // The history lines of a file.
        const auto linesOf = [&history](const QString &file) {
            QFile lines(history);
            if (!lines.open(QIODevice::ReadOnly))
                return qsizetype(0);
            const QStringList all = QString::fromUtf8(lines.readAll()).split(QLatin1Char('\n'));
            return std::count_if(all.cbegin(), all.cend(), [&file](const QString &line) {
                return line.section(QLatin1Char('\t'), 1, 1) == file;
            });
        };
        QuenlarkApp app;
        MainWindow *first = app.newMainWindow();
        // The first window must be connected before the others open, so all three start out
        // against one server.
        QTRY_VERIFY_WITH_TIMEOUT(first->playerView()->vm()->connection()->connected(), test::kProcessWait);
        app.newWindowAction()->trigger();
        app.newWindowAction()->trigger();
        // Windows are listed in the order they opened, so players.first() belongs to first.
        QList<PlayerViewModel *> players;
        for (MainWindow *window : app.mainWindows())
            players.append(window->playerView()->vm());
        QCOMPARE(players.size(), 3);
        const auto allPlay = [&players](const QString &file) {
            return std::all_of(players.cbegin(), players.cend(), [&file](PlayerViewModel *player) {
                return player->nowPlaying()->currentFile() == file &&
                       player->nowPlaying()->state() == QLatin1String("play");
            });
        };
        // The count is MPD's play_count sticker, stored as text; it is empty when the song has
        // none yet.
        const auto countOf = [&mpd](const QString &file) {
            return mpd.sticker(file, QStringLiteral("play_count"));
        };
        // Every window reads MPD three times more.
        const auto allReadAgain = [&players] {
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (PlayerViewModel *player : std::as_const(players))
                spies.push_back(std::make_unique<QSignalSpy>(player, &PlayerViewModel::refreshFinished));
            return QTest::qWaitFor(
                [&spies] {
                    return std::all_of(spies.cbegin(), spies.cend(),
                                       [](auto &spy) { return spy->size() >= 3; });
                },
                test::kProcessWait);
        };

        const QString frost =
            test::libraryAlbum(QStringLiteral("Aurora Fields/Northern Lights")).tracks.at(0).file;
        // One window starts the song and another seeks it, so the count cannot depend on which
        // window acted.
        QCoro::waitFor(players.last()->enqueueAndPlay(frost));
        QTRY_VERIFY_WITH_TIMEOUT(allPlay(frost), test::kProcessWait);
        QCoro::waitFor(players.at(1)->seek(6));
        QTRY_COMPARE_WITH_TIMEOUT(countOf(frost), std::optional(QStringLiteral("1")), test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(frost), 1, test::kProcessWait);
        QVERIFY(allReadAgain());
        // After the extra refreshes the count and the history must still show one play.
        QCOMPARE(countOf(frost), std::optional(QStringLiteral("1")));
        QCOMPARE(linesOf(frost), 1);

        first->close();
        // The closed window's player state is deleted, so it is dropped before allPlay and
        // allReadAgain touch it again.
        players.removeFirst();
        const QString transit =
            test::libraryAlbum(QStringLiteral("The Quiet Hours/Night Transit")).tracks.at(0).file;
        QCoro::waitFor(players.first()->enqueueAndPlay(transit));
        QTRY_VERIFY_WITH_TIMEOUT(allPlay(transit), test::kProcessWait);
        QCoro::waitFor(players.last()->seek(6));
        QTRY_COMPARE_WITH_TIMEOUT(countOf(transit), std::optional(QStringLiteral("1")), test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(transit), 1, test::kProcessWait);
        QVERIFY(allReadAgain());
        QCOMPARE(countOf(transit), std::optional(QStringLiteral("1")));
        QCOMPARE(linesOf(transit), 1);
        // Counting the second song must leave the first song's count as it was.
        QCOMPARE(countOf(frost), std::optional(QStringLiteral("1")));
        // Clears the server and the history so later tests start without them.
        mpd.stopAndClear();
        QFile::remove(history);
    }

    void oneSettingsWindow()
    {
        QuenlarkApp app;
        QWidget *settings = app.showSettings();
        QVERIFY(settings->isWindow());
        QVERIFY(qobject_cast<SettingsView *>(settings));
        QCOMPARE(settings->windowTitle(), QStringLiteral("Settings"));
        // Neither the action nor a second showSettings call makes another window; both return the
        // one already open.
        app.settingsAction()->trigger();
        QCOMPARE(app.showSettings(), settings);
    }

    void incomingUrlsAreHandedOn()
    {
        QuenlarkApp app;
        QSignalSpy received(&app, &QuenlarkApp::urlReceived);
        const QUrl url(QStringLiteral("quenlark://identify?album=/music/A&discogsId=12"));
        app.openUrl(url);
        // The signal is emitted inside openUrl, since the count is checked with no wait, and it
        // carries the URL unchanged.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toUrl(), url);
    }
};

QUENLARK_TEST_MAIN(TestApp)
#include "tst_app.moc"
