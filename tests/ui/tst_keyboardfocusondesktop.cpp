// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 240
#include "player/PlayerViewModel.h"
#include "support/LayoutChecks.h"
#include "support/LoadedWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Where the window stands: a tab, or (no tab) the first album's page.
struct WindowRow {
    QSize window;
    std::optional<BrowseMode> tab;
};

// A control that holds the focus on a tab's view or the first album's page, and how it goes. `after` is the
// tab whose view is in front then, none for the album page.
struct LeavingRow {
    const char *control;
    std::optional<BrowseMode> tab;
    std::function<void(PlayerView &, QWidget &)> remove;
    std::optional<BrowseMode> after;
};

// What a user sees of the control that holds the focus: empty when it is in sight and painted otherwise than
// without the focus, else what is wrong with it.
QString focusProblem(QWidget *focused, QWidget *window)
{
    // The part of it that its parents (the window's scrolling views among them) leave in sight.
    QRect shown = focused->rect();
    for (const QWidget *w = focused; w != window && w->parentWidget(); w = w->parentWidget())
        shown = (shown.translated(w->pos())) & w->parentWidget()->rect();
    if (!focused->isVisible() || shown.isEmpty())
        return QStringLiteral("out of sight: ") + test::describe(focused);
    const QImage withFocus = focused->grab().toImage();
    focused->clearFocus();
    const QImage withoutFocus = focused->grab().toImage();
    focused->setFocus(Qt::TabFocusReason);
    if (withFocus == withoutFocus)
        return QStringLiteral("no focus cue: ") + test::describe(focused);
    return {};
}

} // namespace

Q_DECLARE_METATYPE(WindowRow)
Q_DECLARE_METATYPE(LeavingRow)

// A main window over a real MPD on a real desktop, driven from the keyboard: wherever the Tab key takes the
// focus, the control that holds it is in sight and shows it, and a control that goes hands the focus to the
// page in front, never to a control the user cannot see.
class KeyboardFocusOnDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // The window at `size` with both side panels open, showing `tab`, or the first album's page; active,
    // so that it takes the keyboard.
    bool openWindow(QSize size, std::optional<BrowseMode> tab)
    {
        if (!test::openLoadedWindow(m_vm, m_view, size))
            return false;
        m_view->navigation()->setShowLyrics(true);
        m_view->navigation()->setShowQueue(true);
        if (tab) {
            m_view->navigation()->setBrowseMode(*tab);
        } else {
            m_view->navigation()->openAlbum(m_vm->library()->albums().first());
            if (!QTest::qWaitFor([this] { return m_view->albumPage() && m_view->albumPage()->isVisible(); },
                                 10000))
                return false;
        }
        m_view->activateWindow();
        if (!QTest::qWaitForWindowActive(m_view.get()))
            return false;
        settle();
        return true;
    }

    QWidget *child(const QString &name) const { return m_view->findChild<QWidget *>(name); }

    // The widget that takes the focus when the view of a tab (or of the album page) is given it.
    QWidget *pageFocus(std::optional<BrowseMode> tab) const
    {
        QWidget *view = tab ? child(QStringLiteral("tab:") + BrowseModes::rawValue(*tab))
                            : static_cast<QWidget *>(m_view->albumPage());
        while (view && view->focusProxy())
            view = view->focusProxy();
        return view;
    }

    // The controls the Tab key reaches, pressed until the focus comes round to one it reached before, and
    // what is wrong with them: out of sight, showing no focus, or (with `within`) outside that widget.
    struct TabRound {
        QList<QWidget *> reached;
        QStringList problems;
    };
    TabRound tabRound(const QWidget *within = nullptr) const
    {
        TabRound round;
        for (int press = 0; press < 400 && QApplication::focusWidget(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QWidget *focused = QApplication::focusWidget();
            if (!focused || round.reached.contains(focused))
                break;
            round.reached.append(focused);
            if (within && !within->isAncestorOf(focused))
                round.problems.append(QStringLiteral("outside %1: ").arg(within->objectName()) +
                                      test::describe(focused));
            else if (const QString problem = focusProblem(focused, m_view.get()); !problem.isEmpty())
                round.problems.append(problem);
        }
        return round;
    }

private Q_SLOTS:
    void initTestCase() { test::startMpdForWindows(m_mpd); }

    void cleanup()
    {
        m_view.reset();
        m_vm.reset();
    }

    // The window opens with the focus on the page, not on a control of the bar that Space would press, and a
    // click on an empty spot of the now-playing bar leaves it there.
    void theWindowOpensWithTheFocusOnThePage_data()
    {
        QTest::addColumn<WindowRow>("row");
        QTest::newRow("default, Home") << WindowRow{QSize(900, 700), BrowseMode::Home};
        QTest::newRow("minimum, Tracks") << WindowRow{QSize(600, 500), BrowseMode::Tracks};
        QTest::newRow("default, album page") << WindowRow{QSize(900, 700), std::nullopt};
    }
    void theWindowOpensWithTheFocusOnThePage()
    {
        QFETCH(WindowRow, row);
        QVERIFY(openWindow(row.window, row.tab));
        QTRY_COMPARE(QApplication::focusWidget(), pageFocus(row.tab));
        auto *bar = m_view->findChild<NowPlayingBar *>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() - 4));
        settle();
        QCOMPARE(QApplication::focusWidget(), pageFocus(row.tab));
    }

    // The Tab key walks every control of the window round to the first again: each one that takes the focus
    // is in sight and paints itself otherwise than without it.
    void everyControlTheTabKeyReachesShowsTheFocus_data()
    {
        QTest::addColumn<WindowRow>("row");
        const QList<std::pair<const char *, QSize>> sizes{{"default", QSize(900, 700)},
                                                          {"minimum", QSize(600, 500)}};
        for (const auto &[name, size] : sizes) {
            for (BrowseMode tab : BrowseModes::allCases())
                QTest::addRow("%s, %s", name, qPrintable(BrowseModes::rawValue(tab))) << WindowRow{size, tab};
            QTest::addRow("%s, album page", name) << WindowRow{size, std::nullopt};
        }
    }
    void everyControlTheTabKeyReachesShowsTheFocus()
    {
        QFETCH(WindowRow, row);
        QVERIFY(openWindow(row.window, row.tab));
        auto *bar = m_view->findChild<NowPlayingBar *>();
        QTRY_VERIFY(QApplication::focusWidget());

        const TabRound round = tabRound();
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(round.reached.size() > 10, qPrintable(QString::number(round.reached.size())));
        QVERIFY2(round.problems.isEmpty(), qPrintable(round.problems.join(QLatin1Char('\n'))));

        if (row.tab == BrowseMode::Home) {
            child(QStringLiteral("queue"))->setFocus(Qt::TabFocusReason);
            settle();
            test::saveScreenshot(bar->grab().toImage(),
                                 QStringLiteral("focused-queue-button-%1-scale%2.png")
                                     .arg(row.window.width())
                                     .arg(std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"))));
        }
    }

    // A control that holds the focus goes (hidden itself, with its panel or with its page): the view of
    // the page in front takes the focus.
    void theFocusLeavesAControlThatGoesForThePage_data()
    {
        QTest::addColumn<LeavingRow>("row");
        QTest::newRow("hidden") << LeavingRow{"clearQueue", BrowseMode::Albums,
                                              [](PlayerView &, QWidget &control) { control.hide(); },
                                              BrowseMode::Albums};
        QTest::newRow("queue panel closed") << LeavingRow{
            "clearQueue", std::nullopt,
            [](PlayerView &view, QWidget &) { view.navigation()->setShowQueue(false); }, std::nullopt};
        QTest::newRow("album page closed") << LeavingRow{
            "backButton", std::nullopt,
            [](PlayerView &view, QWidget &) { view.navigation()->setSelectedAlbum(std::nullopt); },
            BrowseMode::Home};
        QTest::newRow("tab changed") << LeavingRow{
            "header:Title", BrowseMode::Tracks,
            [](PlayerView &view, QWidget &) { view.navigation()->setBrowseMode(BrowseMode::Albums); },
            BrowseMode::Albums};
    }
    void theFocusLeavesAControlThatGoesForThePage()
    {
        QFETCH(LeavingRow, row);
        QVERIFY(openWindow(QSize(900, 700), row.tab));
        QWidget *control = child(QLatin1String(row.control));
        QVERIFY2(control && control->isVisible(), row.control);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), control);

        row.remove(*m_view, *control);
        QTRY_VERIFY(pageFocus(row.after) && QApplication::focusWidget() == pageFocus(row.after));
        QVERIFY(QApplication::focusWidget()->isVisible());
    }

    // The full-screen player covers the whole window: the Tab key goes round its own controls, each in sight
    // and showing the focus, and never to a control under it; once it has gone, the page has the focus.
    void theFullScreenPlayerKeepsTheTabKeyToItself()
    {
        QVERIFY(openWindow(QSize(900, 700), BrowseMode::Home));
        m_view->navigation()->setShowFullPlayer(true);
        QWidget *layer = child(QStringLiteral("fullPlayer"));
        QTRY_VERIFY(layer->isVisible() && layer->geometry() == m_view->rect());
        settle();

        const TabRound round = tabRound(layer);
        QVERIFY(QApplication::focusWidget());
        QVERIFY(round.reached.size() > 1);
        QVERIFY2(round.problems.isEmpty(), qPrintable(round.problems.join(QLatin1Char('\n'))));

        m_view->navigation()->setShowFullPlayer(false);
        QTRY_VERIFY(!layer->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), pageFocus(BrowseMode::Home));
    }
};

QUENLARK_TEST_MAIN(KeyboardFocusOnDesktopTest)
#include "tst_keyboardfocusondesktop.moc"
