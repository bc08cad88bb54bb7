// ctest-desktop
// ctest-timeout: 240
// The windows of a new user's first start on a desktop with a real window manager: the setup sheet over its
// window, the ways out of the program while the sheet shows, and the windows' sizes and places.
#include "app/QuenlarkApp.h"
#include "core/AppSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"
#include "ui/kit/Sheet.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlayerView.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// Each value is one way of leaving the program while the setup sheet shows; the data-driven quit
// test covers each of them.
enum class WayOut { CtrlQInSheet, CtrlQInWindow, WindowCloseButton, SheetCloseButton, FileMenuQuit };

} // namespace

// Registered so that QTest::addColumn and QFETCH can carry the enum.
Q_DECLARE_METATYPE(WayOut)

class DesktopWindowsTest : public QObject {
    Q_OBJECT

    test::XDesktop m_x;

    // A main window of a first start, with its setup sheet shown and framed.
    struct FirstStart {
        // The application is created with each FirstStart and destroyed when it goes out of scope;
        // the QPointers become null if the window or sheet is deleted meanwhile.
        std::unique_ptr<QuenlarkApp> app = std::make_unique<QuenlarkApp>();
        QPointer<MainWindow> window;
        QPointer<Sheet> sheet;
    };

    // Clearing the setup flag makes the new window show its sheet. The wait ends only once both X
    // windows appear in the window manager's stacking list, so sheetAbove never compares an index
    // of -1 from a window not yet managed.
    void openFirstStart(FirstStart &start)
    {
        AppSettings::shared()->setHasCompletedSetup(false);
        start.window = start.app->newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(start.window));
        QTRY_VERIFY(start.window->findChild<Sheet *>());
        start.sheet = start.window->findChild<Sheet *>();
        QTRY_VERIFY(start.sheet->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(start.sheet));
        const auto framed = [&] {
            const QList<quint32> stack = m_x.stacking();
            return stack.contains(quint32(start.window->winId())) &&
                   stack.contains(quint32(start.sheet->winId()));
        };
        QTRY_VERIFY_WITH_TIMEOUT(framed(), test::kProcessWait);
    }

    // A later position in the stacking list is treated as higher, so the sheet is above when its
    // index is greater than the window's.
    bool sheetAbove(const FirstStart &start) const
    {
        const QList<quint32> stack = m_x.stacking();
        return stack.indexOf(quint32(start.sheet->winId())) > stack.indexOf(quint32(start.window->winId()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests read stacking and frames from a real X display and stop at once without one.
        QVERIFY2(m_x.ready(), "runs on an X display");
        // Many tests close their windows; this keeps the last close from quitting the test's own
        // application.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    // Forgetting the saved geometry makes each test open its window at the default size and place,
    // not where the previous test left it.
    void init() { QSettings().remove(MainWindow::geometryKey()); }

    void sheetStandsAboveItsWindowInEveryStart()
    {
        // Six separate starts, because the stacking order can differ from one start to the next.
        for (int round = 0; round < 6; ++round) {
            FirstStart start;
            openFirstStart(start);
            // The window manager may still be settling the order; it must end with the sheet on top.
            QTRY_VERIFY2(sheetAbove(start), qPrintable(QStringLiteral("start %1").arg(round + 1)));
            // Bringing the window forward keeps the sheet over it.
            start.window->raise();
            start.window->activateWindow();
            // The window manager may give focus to the sheet instead of the window; either is
            // accepted.
            QTRY_VERIFY(start.window->isActiveWindow() || start.sheet->isActiveWindow());
            QTRY_VERIFY(sheetAbove(start));
            // The window's player view stays disabled while the sheet covers it.
            QVERIFY(!start.window->playerView()->isEnabled());
        }
    }

    void quittingWorksWhileTheSheetShows_data()
    {
        QTest::addColumn<WayOut>("way");
        QTest::newRow("Ctrl+Q in the sheet") << WayOut::CtrlQInSheet;
        QTest::newRow("Ctrl+Q in the main window") << WayOut::CtrlQInWindow;
        QTest::newRow("the main window's close button (Alt+F4)") << WayOut::WindowCloseButton;
        QTest::newRow("the sheet's close request (Alt+F4)") << WayOut::SheetCloseButton;
        QTest::newRow("File, Quit") << WayOut::FileMenuQuit;
    }
    void quittingWorksWhileTheSheetShows()
    {
        QFETCH(WayOut, way);
        FirstStart start;
        openFirstStart(start);
        switch (way) {
        case WayOut::CtrlQInSheet:
            QTest::keyClick(start.sheet->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            break;
        case WayOut::CtrlQInWindow:
            QTest::keyClick(start.window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            break;
        case WayOut::WindowCloseButton:
            // Both close-button rows ask through the X display for a window to close, as Alt+F4
            // would.
            m_x.askToClose(xcb_window_t(start.window->winId()));
            break;
        case WayOut::SheetCloseButton:
            m_x.askToClose(xcb_window_t(start.sheet->winId()));
            break;
        case WayOut::FileMenuQuit: {
            QMenuBar *bar = start.window->menuBar();
            // actions().value(0) gives null on an empty menu bar, which the QVERIFY then reports
            // instead of crashing.
            QMenu *file = bar->actions().value(0) ? bar->actions().first()->menu() : nullptr;
            QVERIFY(file);
            // Clicks the File title at its place in the bar, mapped into window coordinates, then
            // clicks Quit in the popup once it is exposed.
            QTest::mouseClick(start.window->windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(start.window, bar->actionGeometry(file->menuAction()).center()));
            QTRY_VERIFY(file->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(file));
            QTest::mouseClick(file->windowHandle(), Qt::LeftButton, {},
                              file->actionGeometry(start.app->quitAction()).center());
            break;
        }
        }
        // Each way out passes whether the windows end up deleted or only hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!start.window || !start.window->isVisible(), test::kProcessWait);
        QTRY_VERIFY(!start.sheet || !start.sheet->isVisible());
        QVERIFY(start.app->mainWindows().isEmpty() || !start.app->mainWindows().first()->isVisible());
    }

    void mainWindowComesBackWhereItWasClosed()
    {
        QuenlarkApp app;
        AppSettings::shared()->setHasCompletedSetup(true);
        QPointer<MainWindow> first = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // The geometry is set only after the window manager has framed the window.
        QTRY_VERIFY(!m_x.frame(xcb_window_t(first->winId())).isEmpty());
        const QRect wanted(QPoint(310, 170), QSize(1020, 660));
        first->setGeometry(wanted);
        QTRY_COMPARE(first->geometry(), wanted);
        first->close();
        // Waits until the first window is deleted before opening the second, which must then come
        // back at the geometry it closed with.
        QTRY_VERIFY(!first);

        QPointer<MainWindow> second = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QTRY_COMPARE(second->geometry(), wanted);
        const QRect frame = m_x.frame(xcb_window_t(second->winId()));
        // The frame, title bar included, must lie wholly on the screen.
        QVERIFY(m_x.screen().contains(frame));
    }

    // The program's windows on a 1920 x 1080 screen: at scale 2 its room, 960 x 540, is smaller than the
    // main window's default size.
    void windowsFitTheScreenAtEveryScale_data()
    {
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<bool>("setUp");
        QTest::newRow("new user, scale 1") << QByteArray("1") << false;
        QTest::newRow("new user, scale 2") << QByteArray("2") << false;
        QTest::newRow("set up, scale 1") << QByteArray("1") << true;
        QTest::newRow("set up, scale 2") << QByteArray("2") << true;
    }
    void windowsFitTheScreenAtEveryScale()
    {
        QFETCH(QByteArray, scale);
        QFETCH(bool, setUp);
        // The program itself, started as a user would: a home of its own, the setup done or not; a new user
        // gets the main window and its sheet, a user who has set the program up the main window alone.
        QTemporaryDir home;
        // The program runs as its own process with HOME and the XDG folders in a temporary folder,
        // so it starts with no preferences but those written here.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
        // At scale 2 a 1920 x 1080 screen offers 960 x 540, less than the default 900 x 700
        // window, so the window has to shrink to fit.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        if (setUp) {
            // Writing hasCompletedSetup into that home's preferences file gives a user who has
            // already set up, and so no sheet.
            QSettings preferences(home.filePath(QStringLiteral(".config/Quenlark/Quenlark.conf")),
                                  QSettings::IniFormat);
            preferences.setValue(QStringLiteral("hasCompletedSetup"), true);
        }
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUENLARK_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const QRect screen = m_x.screen();
        // Every window framed and wholly on the screen.
        const auto fits = [&] {
            const QList<quint32> windows = m_x.windowsOf(program.processId());
            // A new user needs both the main window and the sheet listed; a set-up user needs one
            // window.
            if (windows.size() < (setUp ? 1 : 2))
                return false;
            for (quint32 window : windows) {
                const QRect frame = m_x.frame(window);
                // An empty frame means the window manager has not framed that window yet, so the
                // check waits.
                if (frame.isEmpty() || !screen.contains(frame))
                    return false;
            }
            return true;
        };
        // Lists every frame of the program for the failure message, as in "480,270 960x540; …".
        const auto describe = [&] {
            QStringList frames;
            for (quint32 window : m_x.windowsOf(program.processId())) {
                const QRect frame = m_x.frame(window);
                frames.append(QStringLiteral("%1,%2 %3x%4")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height()));
            }
            return frames.join(QStringLiteral("; "));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(fits(), qPrintable(describe()), test::kProcessWait);
        // Terminates the program and waits so it does not outlive the test.
        program.terminate();
        QVERIFY(program.waitForFinished(test::kProcessWait));
    }
};

QUENLARK_TEST_MAIN(DesktopWindowsTest)
#include "tst_desktopwindows.moc"
