// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 180
#include "player/PlayerViewModel.h"
#include "support/LayoutChecks.h"
#include "support/LoadedWindow.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"
#include "ui/window/PlayerView.h"
#include "ui/window/WindowNavigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>

using test::rectIn;
using test::settle;

namespace {

// A window of the given size with the side panels given open.
struct WindowRow {
    QSize size;
    bool panels = true;
};

// A turn of the wheel in small steps of `delta`, as a touchpad (in pixels) or a smooth wheel (in eighths of
// a degree) reports them.
struct WheelRow {
    WindowRow window;
    QPoint delta;
    bool pixels = false;
};

void addNarrowWindows()
{
    QTest::addColumn<WindowRow>("window");
    QTest::newRow("default size, both panels") << WindowRow{QSize(900, 700)};
    QTest::newRow("minimum size, both panels") << WindowRow{QSize(600, 500)};
}

} // namespace

Q_DECLARE_METATYPE(WindowRow)
Q_DECLARE_METATYPE(WheelRow)

// The main window's tab strip, too narrow for all its tabs beside the side panels: its arrows and the wheel
// over it scroll the tabs in view a whole tab at a time and never select one; the selected tab comes into
// view when it changes.
class TabStripOnDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;
    BrowseTabBar *m_bar = nullptr;

    // Opens the window on the Home tab; the tab strip is then `m_bar`.
    bool openWindow(const WindowRow &row)
    {
        if (!test::openLoadedWindow(m_vm, m_view, row.size))
            return false;
        m_view->navigation()->setShowLyrics(row.panels);
        m_view->navigation()->setShowQueue(row.panels);
        m_bar = m_view->findChild<BrowseTabBar *>();
        if (!QTest::qWaitFor([&] { return m_view->size() == row.size; }))
            return false;
        const auto panelsShown = [&] {
            settle();
            return m_view->findChild<QWidget *>(QStringLiteral("lyricsPanel"))->isVisible() == row.panels &&
                   m_view->findChild<QWidget *>(QStringLiteral("queuePanel"))->isVisible() == row.panels;
        };
        return QTest::qWaitFor(panelsShown) && m_view->navigation()->browseMode() == BrowseMode::Home &&
               m_bar->isVisible();
    }

    QAbstractButton *arrow(const char *name) const
    {
        return m_bar->findChild<QAbstractButton *>(QLatin1String(name));
    }

    // The tab shown whole in the strip, or not shown at all.
    bool inView(BrowseMode mode) const
    {
        const BrowseTabButton *tab = m_bar->button(mode);
        return tab->isVisible() && rectIn(m_bar->tabViewport(), m_bar).contains(rectIn(tab, m_bar));
    }

    // The first tab in view.
    std::optional<BrowseMode> firstInView() const
    {
        settle();
        for (BrowseMode mode : BrowseModes::allCases()) {
            if (inView(mode))
                return mode;
        }
        return std::nullopt;
    }

    int positionOf(BrowseMode mode) const { return int(BrowseModes::allCases().indexOf(mode)); }

    void turnWheel(QPoint delta, bool pixels)
    {
        QWidget *tabs = m_bar->tabViewport();
        const QPoint at = tabs->rect().center();
        QWheelEvent wheel(at, tabs->mapToGlobal(at), pixels ? delta : QPoint(), pixels ? delta * 2 : delta,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &wheel);
    }

    // The page the window shows for its tab.
    QWidget *tabPage() const
    {
        return m_view->findChild<QWidget *>(QStringLiteral("tab:") +
                                            BrowseModes::rawValue(m_view->navigation()->browseMode()));
    }

private Q_SLOTS:
    void initTestCase() { test::startMpdForWindows(m_mpd); }

    void cleanup()
    {
        m_bar = nullptr;
        m_view.reset();
        m_vm.reset();
    }

    // The arrows walk the strip from its first tab to its last and back, one tab a click, while the Home tab
    // stays selected and its page the only one built.
    void arrowsScrollWithoutSelecting_data() { addNarrowWindows(); }
    void arrowsScrollWithoutSelecting()
    {
        QFETCH(WindowRow, window);
        QVERIFY(openWindow(window));
        const QPointer<QWidget> page = tabPage();
        QVERIFY(page);
        QSignalSpy tabChanges(m_view->navigation(), &WindowNavigation::browseModeChanged);
        QAbstractButton *back = arrow("scrollTabsBack");
        QAbstractButton *on = arrow("scrollTabsOn");
        QVERIFY(back->isVisible() && on->isVisible());
        QCOMPARE(firstInView(), BrowseMode::Home);
        QVERIFY(!back->isEnabled());
        QVERIFY(!inView(BrowseMode::Stats));

        int clicks = 0;
        while (on->isEnabled() && clicks < 10) {
            const int first = positionOf(*firstInView());
            QTest::mouseClick(on, Qt::LeftButton);
            ++clicks;
            QCOMPARE(positionOf(*firstInView()), first + 1);
        }
        QVERIFY(!on->isEnabled());
        QVERIFY(inView(BrowseMode::Stats));
        QVERIFY(!inView(BrowseMode::Home));
        test::saveScreenshot(m_view->grab().toImage(),
                             QStringLiteral("tab-strip-scrolled-%1.png").arg(window.size.width()));
        while (back->isEnabled() && clicks < 20) {
            const int first = positionOf(*firstInView());
            QTest::mouseClick(back, Qt::LeftButton);
            ++clicks;
            QCOMPARE(positionOf(*firstInView()), first - 1);
        }
        QCOMPARE(firstInView(), BrowseMode::Home);

        QCOMPARE(tabChanges.count(), 0);
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Home);
        QVERIFY(m_bar->button(BrowseMode::Home)->isSelected());
        QCOMPARE(tabPage(), page.data());
    }

    // The wheel scrolls a tab for each whole notch turned: turns that add up to less do nothing, however
    // many, and a touchpad moves it a tab once the fingers have gone about that tab's width. Either way
    // no tab is selected and no page built.
    void wheelScrollsByWholeNotches_data()
    {
        QTest::addColumn<WheelRow>("row");
        const QList<std::pair<const char *, WindowRow>> windows{{"default size", WindowRow{QSize(900, 700)}},
                                                                {"minimum size", WindowRow{QSize(600, 500)}}};
        for (const auto &[name, window] : windows) {
            QTest::addRow("%s, wheel down", name) << WheelRow{window, QPoint(0, -10)};
            QTest::addRow("%s, sideways", name) << WheelRow{window, QPoint(-10, 2)};
            QTest::addRow("%s, touchpad", name) << WheelRow{window, QPoint(0, -2), true};
        }
    }
    void wheelScrollsByWholeNotches()
    {
        QFETCH(WheelRow, row);
        QVERIFY(openWindow(row.window));
        const QPointer<QWidget> page = tabPage();
        QSignalSpy tabChanges(m_view->navigation(), &WindowNavigation::browseModeChanged);
        QCOMPARE(firstInView(), BrowseMode::Home);

        // Small turns on: one tab once they make a notch (a wheel), or the Home tab's width (a touchpad).
        const int needed = row.pixels ? m_bar->button(BrowseMode::Home)->width() : 120;
        const int step = std::abs(row.delta.x()) > std::abs(row.delta.y()) ? -row.delta.x() : -row.delta.y();
        int turned = 0;
        while (turned + step < needed) {
            turnWheel(row.delta, row.pixels);
            turned += step;
            QCOMPARE(firstInView(), BrowseMode::Home);
        }
        for (int i = 0; i < 40 && firstInView() == BrowseMode::Home; ++i) {
            turnWheel(row.delta, row.pixels);
            turned += step;
        }
        QCOMPARE(positionOf(*firstInView()), positionOf(BrowseMode::Home) + 1);
        QVERIFY2(turned >= needed, qPrintable(QString::number(turned)));
        // A turn back of the same size brings Home back.
        int back = 0;
        for (; back < 40 && firstInView() != BrowseMode::Home; ++back)
            turnWheel(-row.delta, row.pixels);
        QCOMPARE(firstInView(), BrowseMode::Home);
        QVERIFY2(back * step >= needed, qPrintable(QString::number(back)));

        // Whole notches: one tab each, as far as the strip goes, and no further.
        const QPoint notch = row.delta * (120 / step);
        for (int i = 0; i < 3; ++i)
            turnWheel(notch, false);
        QCOMPARE(positionOf(*firstInView()), positionOf(BrowseMode::Home) + 3);
        for (int i = 0; i < 20; ++i)
            turnWheel(notch, false);
        QVERIFY(inView(BrowseMode::Stats));
        QVERIFY(!arrow("scrollTabsOn")->isEnabled());
        // Turns past the end leave nothing owing: the first notch back scrolls back.
        const std::optional<BrowseMode> atEnd = firstInView();
        turnWheel(-notch, false);
        QCOMPARE(positionOf(*firstInView()), positionOf(*atEnd) - 1);

        QCOMPARE(tabChanges.count(), 0);
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Home);
        QCOMPARE(tabPage(), page.data());
    }

    // With room for every tab the strip shows them all, has no arrows and does not scroll.
    void nothingScrollsWhenAllTabsFit()
    {
        QVERIFY(openWindow(WindowRow{QSize(900, 700), false}));
        QSignalSpy tabChanges(m_view->navigation(), &WindowNavigation::browseModeChanged);
        QVERIFY(!arrow("scrollTabsBack")->isVisible() && !arrow("scrollTabsOn")->isVisible());
        for (const QPoint delta : {QPoint(0, -120), QPoint(0, -120), QPoint(-120, 0), QPoint(0, 120)}) {
            turnWheel(delta, false);
            turnWheel(delta / 60, true);
            settle();
            for (BrowseMode mode : BrowseModes::allCases())
                QVERIFY2(inView(mode), qPrintable(BrowseModes::rawValue(mode)));
        }
        QCOMPARE(tabChanges.count(), 0);
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Home);
    }

    // A tab the window selects itself while the strip shows other tabs (a label pick selects Albums, say)
    // comes into view, whichever side it lies on; a tab scrolled away stays away until it changes.
    void theSelectedTabComesIntoView_data() { addNarrowWindows(); }
    void theSelectedTabComesIntoView()
    {
        QFETCH(WindowRow, window);
        QVERIFY(openWindow(window));
        QAbstractButton *back = arrow("scrollTabsBack");
        QAbstractButton *on = arrow("scrollTabsOn");

        // Far to the right of the tabs in view.
        QVERIFY(!inView(BrowseMode::Stats));
        m_view->navigation()->setBrowseMode(BrowseMode::Stats);
        settle();
        QVERIFY(inView(BrowseMode::Stats));
        // Scrolled away, it stays away while the library caption and the filter chip change.
        for (int i = 0; i < 10 && back->isEnabled(); ++i)
            back->click();
        QVERIFY(!inView(BrowseMode::Stats));
        m_view->navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Polar Records")));
        settle();
        QVERIFY(!inView(BrowseMode::Stats));
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Stats);
        m_view->navigation()->setAlbumFilter(std::nullopt);

        // Left of the tabs in view.
        for (int i = 0; i < 10 && on->isEnabled(); ++i)
            on->click();
        QVERIFY(!inView(BrowseMode::Albums));
        m_view->navigation()->setBrowseMode(BrowseMode::Albums);
        settle();
        QVERIFY(inView(BrowseMode::Albums));
        QVERIFY(m_bar->button(BrowseMode::Albums)->isSelected());

        // A click on a tab in view selects it, and it stays in view.
        QVERIFY(inView(BrowseMode::Artists));
        QTest::mouseClick(m_bar->button(BrowseMode::Artists), Qt::LeftButton);
        QTRY_COMPARE(m_view->navigation()->browseMode(), BrowseMode::Artists);
        QVERIFY(inView(BrowseMode::Artists));

        // Under the search overlay the strip keeps its place while the bar beneath changes, and a tab
        // selected meanwhile comes into view when the overlay goes.
        const auto underTheSearch = [this](const std::function<void()> &meanwhile) {
            m_view->navigation()->setShowSearch(true);
            QTRY_VERIFY(!m_bar->isVisible());
            meanwhile();
            m_view->navigation()->setShowSearch(false);
            QTRY_VERIFY(m_bar->isVisible());
        };
        for (int i = 0; i < 10 && on->isEnabled(); ++i)
            on->click();
        const std::optional<BrowseMode> scrolledTo = firstInView();
        underTheSearch([this] {
            m_view->navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Driftwood")));
        });
        QCOMPARE(firstInView(), scrolledTo);
        for (int i = 0; i < 10 && back->isEnabled(); ++i)
            back->click();
        QVERIFY(!inView(BrowseMode::Stats));
        underTheSearch([this] { m_view->navigation()->setBrowseMode(BrowseMode::Stats); });
        QVERIFY(inView(BrowseMode::Stats));
    }
};

QUENLARK_TEST_MAIN(TabStripOnDesktopTest)
#include "tst_tabstripondesktop.moc"
