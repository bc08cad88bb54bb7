// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 180
// The settings window on a desktop with a real window manager: where it opens and opens again, as the X
// server has its frame.
#include "app/QuenlarkApp.h"
#include "core/AppSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

namespace {

enum class Place { Middle, TopLeft, BottomRight };

// What happens between two openings of the settings window.
enum class Meanwhile { MovedElsewhere, MovedPartlyOffTheScreen, MainWindowMoved };

// Within a few X pixels: a frame placed at a scale rounds its position.
bool near(QPoint a, QPoint b)
{
    return (a - b).manhattanLength() <= 4;
}

QString describe(const QRect &frame)
{
    return QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Meanwhile)

class SettingsWindowOnDesktopTest : public QObject {
    Q_OBJECT

    test::XDesktop m_x;
    std::unique_ptr<QuenlarkApp> m_app;
    QPointer<MainWindow> m_main;

    QRect frameOf(const QWidget *window) const { return m_x.frame(xcb_window_t(window->winId())); }

    // X server pixels to one device-independent pixel.
    static int scale() { return qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2 : 1; }

    // Moves the main window's frame to a place on the screen and waits until the X server has it there.
    void placeMainWindow(Place place)
    {
        const QRect area = m_main->screen()->availableGeometry();
        const QSize outer = m_main->frameGeometry().size();
        QPoint corner;
        switch (place) {
        case Place::Middle:
            corner = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
            break;
        case Place::TopLeft:
            corner = area.topLeft();
            break;
        case Place::BottomRight:
            corner = area.bottomRight() - QPoint(outer.width() - 1, outer.height() - 1);
            break;
        }
        m_main->move(corner);
        QTRY_VERIFY2(near(frameOf(m_main).topLeft(), corner * scale()),
                     qPrintable(describe(frameOf(m_main))));
    }

    // Asks for the settings from the main window, as its menu does, and waits until the window manager has
    // framed the settings window and it stands still.
    QWidget *openSettings()
    {
        // Asked for from the main window; with none active, the main window that shows is the one it opens
        // over.
        m_main->activateWindow();
        (void)QTest::qWaitFor([this] { return m_main->isActiveWindow(); }, 5000);
        m_app->settingsAction()->trigger();
        QWidget *settings = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("settingsWindow"))
                settings = window;
        }
        if (!settings || !QTest::qWaitForWindowExposed(settings))
            return nullptr;
        QRect last;
        int still = 0;
        // Still over several reads in a row: the window manager and the program are done placing it.
        const bool settled = QTest::qWaitFor(
            [&] {
                const QRect now = frameOf(settings);
                still = (!now.isEmpty() && now == last) ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            test::kProcessWait);
        return settled ? settings : nullptr;
    }

    void closeSettings(QWidget *settings)
    {
        m_x.askToClose(xcb_window_t(settings->winId()));
        QTRY_VERIFY(!settings->isVisible());
    }

    // The settings window stands over the main window, centred on it, and wholly on the screen.
    // The window manager may report the frame before it has placed it, so this waits for the place.
    void verifyCentredOnMainWindow(const QWidget *settings)
    {
        QRect frame, main;
        const auto centred = [&] {
            frame = frameOf(settings);
            main = frameOf(m_main);
            const QPoint off = frame.center() - main.center();
            return m_x.screen().contains(frame) && std::abs(off.x()) <= 2 * scale() &&
                   std::abs(off.y()) <= 2 * scale();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(
            centred(),
            qPrintable(QStringLiteral("settings %1, main window %2").arg(describe(frame), describe(main))),
            test::kProcessWait);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.ready(), "runs on an X display");
        QGuiApplication::setQuitOnLastWindowClosed(false);
        AppSettings::shared()->setHasCompletedSetup(true);
    }

    void init()
    {
        QSettings().remove(MainWindow::geometryKey());
        m_app = std::make_unique<QuenlarkApp>();
        m_main = m_app->newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QTRY_VERIFY(!frameOf(m_main).isEmpty());
    }

    void cleanup() { m_app.reset(); }

    void opensCentredOnItsWindow_data()
    {
        QTest::addColumn<Place>("place");
        QTest::newRow("main window in the middle") << Place::Middle;
        QTest::newRow("main window in the top-left corner") << Place::TopLeft;
        QTest::newRow("main window in the bottom-right corner") << Place::BottomRight;
    }
    void opensCentredOnItsWindow()
    {
        QFETCH(Place, place);
        placeMainWindow(place);
        QWidget *settings = openSettings();
        QVERIFY(settings);
        verifyCentredOnMainWindow(settings);
    }

    void opensAgainWhereTheUserLeftIt_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("moved elsewhere by the user") << Meanwhile::MovedElsewhere;
        QTest::newRow("moved partly off the screen by the user") << Meanwhile::MovedPartlyOffTheScreen;
        QTest::newRow("left alone, the main window moved") << Meanwhile::MainWindowMoved;
    }
    void opensAgainWhereTheUserLeftIt()
    {
        QFETCH(Meanwhile, meanwhile);
        placeMainWindow(Place::Middle);
        QWidget *settings = openSettings();
        QVERIFY(settings);
        verifyCentredOnMainWindow(settings);

        const QRect screen = m_x.screen();
        const QSize outer = frameOf(settings).size();
        QPoint left;
        switch (meanwhile) {
        case Meanwhile::MovedElsewhere:
            left = QPoint(40, 60) * scale();
            break;
        case Meanwhile::MovedPartlyOffTheScreen:
            left = QPoint(screen.right() - outer.width() / 3, 90 * scale());
            break;
        case Meanwhile::MainWindowMoved:
            break;
        }
        if (meanwhile != Meanwhile::MainWindowMoved) {
            m_x.moveAsUser(xcb_window_t(settings->winId()), left);
            QTRY_COMPARE(frameOf(settings).topLeft(), left);
        }
        closeSettings(settings);
        if (meanwhile == Meanwhile::MainWindowMoved)
            placeMainWindow(Place::BottomRight);

        QCOMPARE(openSettings(), settings);
        const QRect frame = frameOf(settings);
        QVERIFY2(screen.contains(frame), qPrintable(describe(frame)));
        switch (meanwhile) {
        case Meanwhile::MovedElsewhere:
            QVERIFY2(near(frame.topLeft(), left), qPrintable(describe(frame)));
            break;
        case Meanwhile::MovedPartlyOffTheScreen:
            // Brought back just far enough to stand whole on the screen, at the height the user left it.
            QVERIFY2(near(frame.topRight(), QPoint(screen.right(), left.y())), qPrintable(describe(frame)));
            break;
        case Meanwhile::MainWindowMoved:
            verifyCentredOnMainWindow(settings);
            break;
        }
    }

    // As a dialog of the desktop, the settings window closes with Escape and with Ctrl+W, whether the focus
    // is in a text field or on its tabs; the main window stays.
    void closesWithTheKeysOfADialog_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("inField");
        QTest::newRow("Escape in a field") << QKeySequence(Qt::Key_Escape) << true;
        QTest::newRow("Escape on the tabs") << QKeySequence(Qt::Key_Escape) << false;
        QTest::newRow("Ctrl+W in a field") << QKeySequence(Qt::CTRL | Qt::Key_W) << true;
        QTest::newRow("Ctrl+W on the tabs") << QKeySequence(Qt::CTRL | Qt::Key_W) << false;
    }
    void closesWithTheKeysOfADialog()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, inField);
        auto *settings = qobject_cast<QTabWidget *>(openSettings());
        QVERIFY(settings);
        settings->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QWidget *target = settings->tabBar();
        if (inField)
            target = settings->currentWidget()->findChild<QLineEdit *>();
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);

        QTest::keySequence(target, keys);
        QTRY_VERIFY(!settings->isVisible());
        QVERIFY(m_main->isVisible());
    }
};

QUENLARK_TEST_MAIN(SettingsWindowOnDesktopTest)
#include "tst_settingswindowondesktop.moc"
