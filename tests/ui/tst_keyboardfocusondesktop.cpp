// ctest-desktop
// ctest-desktop-scale: 2
// ctest-timeout: 240
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"
#include "support/LayoutChecks.h"
#include "support/LoadedWindow.h"
#include "support/MeasuredDR.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/CoverSlotView.h"
#include "ui/albums/AlbumCell.h"
#include "ui/editions/DRComparisonPopover.h"
#include "ui/editions/EditionViews.h"
#include "ui/home/HomeAlbumRow.h"
#include "ui/home/HomeView.h"
#include "ui/kit/PlainButton.h"
#include "ui/nowplaying/NowPlayingFullView.h"
#include "ui/settings/MusicSourcesTab.h"
#include "ui/settings/SettingsView.h"
#include "ui/tracks/TrackRow.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/PlayerView.h"
#include "ui/window/WindowNavigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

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

// A palette a desktop gives the program: the style's own light one, or light text on dark grounds.
struct Look {
    const char *name;
    QPalette palette;
};

QList<Look> looks()
{
    QPalette dark = QApplication::style()->standardPalette();
    const QColor text(0xf5, 0xf5, 0xf7);
    for (const auto &[role, colour] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, QColor(0x26, 0x26, 0x28)},
             {QPalette::Base, QColor(0x1e, 0x1e, 0x20)},
             {QPalette::AlternateBase, QColor(0x2c, 0x2c, 0x2e)},
             {QPalette::Button, QColor(0x35, 0x35, 0x38)},
             {QPalette::WindowText, text},
             {QPalette::Text, text},
             {QPalette::ButtonText, text},
             {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
             {QPalette::HighlightedText, Qt::white}})
        dark.setColor(role, colour);
    return {{"light", QApplication::style()->standardPalette()}, {"dark", dark}};
}

// The program's controls whose focus must show on a background of their own, and where they are.
enum class Marked { SelectedTab, IdentifyPressing, ScanObi, SelectedPlayerMode, OtherPlayerMode };

struct MarkRow {
    Marked control;
    Look look;
};

// How plainly a control shows that it holds the focus: its picture with the focus against its picture
// without, pixel by pixel. A mark the eye sees at once changes some pixels by half the range or more, and
// changes by a clear margin at least as many pixels as a line one device pixel wide round the part it
// marks (the whole control, or one tab of a tab bar, the label of a radio button).
constexpr int kClearChange = 96;

QString markProblem(QWidget *control, const QString &shotName)
{
    control->setFocus(Qt::TabFocusReason);
    settle();
    const QImage withFocus = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->clearFocus();
    settle();
    const QImage withoutFocus = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    control->setFocus(Qt::TabFocusReason);

    int largest = 0;
    qsizetype clear = 0;
    QRect marked;
    for (int y = 0; y < withFocus.height(); ++y) {
        for (int x = 0; x < withFocus.width(); ++x) {
            const QRgb a = withFocus.pixel(x, y);
            const QRgb b = withoutFocus.pixel(x, y);
            const int change = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b))});
            largest = std::max(largest, change);
            if (change >= kClearChange) {
                ++clear;
                marked |= QRect(x, y, 1, 1);
            }
        }
    }
    QImage pair(withFocus.width() * 2 + 4, withFocus.height(), QImage::Format_RGB32);
    pair.fill(Qt::magenta);
    QPainter painter(&pair);
    painter.drawImage(0, 0, withoutFocus);
    painter.drawImage(withFocus.width() + 4, 0, withFocus);
    painter.end();
    test::saveScreenshot(pair, shotName + QStringLiteral(".png"));

    const qsizetype outline = 2 * (marked.width() + marked.height());
    if (largest >= 128 && !marked.isEmpty() && clear >= outline)
        return {};
    return QStringLiteral("faint focus mark (largest change %1, %2 pixels changed clearly, want %3): ")
               .arg(largest)
               .arg(clear)
               .arg(outline) +
           test::describe(control);
}

// Names a control for a picture's file: its class and object name, without what a file name cannot hold.
QString shotNameOf(const QString &prefix, const QWidget *control)
{
    QString name = prefix + QLatin1Char('-') + QString::fromLatin1(control->metaObject()->className()) +
                   QLatin1Char('-') + control->objectName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]")), QStringLiteral("_"));
    return name +
           QStringLiteral("-scale%1").arg(std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR")));
}

// The application's palette for the life of a test.
class PaletteForTest {
public:
    explicit PaletteForTest(const QPalette &palette) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteForTest() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

// A stop of the Tab key and where it is drawn: its rectangle in the window, as if no view were scrolled.
struct Stop {
    QWidget *control;
    QRect drawn;
};

QRect unscrolledRect(const QWidget *control, const QWidget *window)
{
    QPoint at;
    for (const QWidget *w = control; w && w != window; w = w->parentWidget()) {
        // What a scroll area scrolls starts at its view's corner, whatever part of it shows.
        const auto *area = w->parentWidget()
                               ? qobject_cast<const QScrollArea *>(w->parentWidget()->parentWidget())
                               : nullptr;
        if (!(area && area->widget() == w))
            at += w->pos();
    }
    return QRect(at, control->size());
}

// The stops of a round that lie in `region`, in the round's order, leaving out those that hold other stops
// (a scrolling view holds what it scrolls).
QList<Stop> stopsIn(const QList<QWidget *> &round, const QWidget *region, const QWidget *window)
{
    QList<Stop> stops;
    for (QWidget *control : round) {
        if (!region->isAncestorOf(control))
            continue;
        const bool holdsOthers = std::any_of(round.cbegin(), round.cend(), [control](const QWidget *other) {
            return other != control && control->isAncestorOf(other);
        });
        if (!holdsOthers)
            stops.append({control, unscrolledRect(control, window)});
    }
    return stops;
}

// What goes against reading order, top to bottom and left to right: a stop that the Tab key reaches after
// one drawn straight below it (their widths overlap), or after one drawn to its right on the same line
// (their heights overlap by half the lower one).
QStringList readingOrderProblems(const QList<Stop> &stops)
{
    QStringList problems;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        for (qsizetype j = i + 1; j < stops.size(); ++j) {
            const QRect &a = stops.at(i).drawn;
            const QRect &b = stops.at(j).drawn;
            const int wide = std::min(a.x() + a.width(), b.x() + b.width()) - std::max(a.x(), b.x());
            const int high = std::min(a.y() + a.height(), b.y() + b.height()) - std::max(a.y(), b.y());
            const char *where = nullptr;
            if (wide > 0 && b.y() + b.height() <= a.y())
                where = "above";
            else if (high > 0 && 2 * high >= std::min(a.height(), b.height()) && b.x() + b.width() <= a.x())
                where = "left of";
            if (where)
                problems.append(QStringLiteral("%1 comes after %2, though drawn %3 it")
                                    .arg(test::describe(stops.at(j).control),
                                         test::describe(stops.at(i).control), QLatin1String(where)));
        }
    }
    return problems;
}

// The scroll areas among the stops that have nothing to scroll: nothing for the keyboard to do there.
QStringList idleStops(const QList<QWidget *> &round)
{
    QStringList idle;
    for (const QWidget *control : round) {
        const auto *area = qobject_cast<const QScrollArea *>(control);
        if (area && area->verticalScrollBar()->maximum() == area->verticalScrollBar()->minimum() &&
            area->horizontalScrollBar()->maximum() == area->horizontalScrollBar()->minimum())
            idle.append(QStringLiteral("a stop with nothing to scroll: ") + test::describe(control));
    }
    return idle;
}

QString scaleSuffix()
{
    return QStringLiteral("scale%1").arg(std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR")));
}

} // namespace

Q_DECLARE_METATYPE(WindowRow)
Q_DECLARE_METATYPE(LeavingRow)
Q_DECLARE_METATYPE(MarkRow)
Q_DECLARE_METATYPE(Look)

// A main window over a real MPD on a real desktop, driven from the keyboard: wherever the Tab key takes the
// focus, the control that holds it is in sight and shows it, and a control that goes hands the focus to the
// page in front, never to a control the user cannot see.
class KeyboardFocusOnDesktopTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;
    std::unique_ptr<CoverSlotView> m_coverSlot;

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
                                 test::kProcessWait))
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

    // The window at `size` showing Northern Lights, which has another edition, with its tracks measured:
    // the page with its "Other editions" card and a DR badge on each track row.
    AlbumDetailView *openAlbumWithOtherEditions(QSize size)
    {
        if (!openWindow(size, BrowseMode::Albums))
            return nullptr;
        const QList<Album> albums = m_vm->library()->albums();
        const auto original = std::find_if(albums.cbegin(), albums.cend(), [](const Album &album) {
            return album.id == QLatin1String("Aurora Fields/Northern Lights");
        });
        if (original == albums.cend())
            return nullptr;
        int dr = 10;
        for (const Track &track : original->tracks) {
            const QString path =
                AppSettings::shared()->musicLibraryPath() + QLatin1Char('/') + track.file.text();
            if (!test::storeMeasured(path, dr++))
                return nullptr;
        }
        m_view->navigation()->openAlbum(*original);
        const auto ready = [&] {
            AlbumDetailView *page = m_view->albumPage();
            if (!page || !page->isVisible() || !page->findChild<QWidget *>(QStringLiteral("editionMenu")))
                return false;
            const QList<TrackRow *> rows = page->trackList()->rows();
            return !rows.isEmpty() && std::all_of(rows.cbegin(), rows.cend(), [](const TrackRow *row) {
                const auto *badge = row->findChild<QWidget *>(QStringLiteral("drButton"));
                return badge && badge->isVisible();
            });
        };
        if (!QTest::qWaitFor(ready, 30000))
            return nullptr;
        settle();
        m_view->activateWindow();
        return m_view->albumPage();
    }

    // The control of `marked` in a window made for it, in sight; null when it did not come.
    QWidget *markedControl(Marked marked)
    {
        switch (marked) {
        case Marked::SelectedTab:
            if (!openWindow(QSize(900, 700), BrowseMode::Home))
                return nullptr;
            return m_view->findChild<BrowseTabBar *>()->button(BrowseMode::Home);
        case Marked::IdentifyPressing:
        case Marked::ScanObi: {
            // The album page's cover, a light picture: the buttons' dark pane lies over it.
            m_coverSlot = std::make_unique<CoverSlotView>();
            QPixmap picture(CoverSlotView::kImageSide, CoverSlotView::kImageSide);
            picture.fill(QColor(0xe8, 0xe4, 0xd8));
            m_coverSlot->showImage(picture);
            m_coverSlot->setIdentificationShown(true);
            m_coverSlot->show();
            m_coverSlot->activateWindow();
            if (!QTest::qWaitForWindowActive(m_coverSlot.get()))
                return nullptr;
            settle();
            return marked == Marked::ScanObi ? m_coverSlot->scanButton() : m_coverSlot->identifyButton();
        }
        case Marked::SelectedPlayerMode:
        case Marked::OtherPlayerMode: {
            if (!openWindow(QSize(900, 700), BrowseMode::Home))
                return nullptr;
            m_view->navigation()->setShowFullPlayer(true);
            auto *player = m_view->findChild<NowPlayingFullView *>();
            if (!QTest::qWaitFor([player] { return player && player->isVisible(); }, test::kProcessWait))
                return nullptr;
            settle();
            for (NowPlayingFullView::FullScreenMode mode : NowPlayingFullView::allModes()) {
                if ((mode == player->mode()) == (marked == Marked::SelectedPlayerMode))
                    return child(QStringLiteral("tab-") + NowPlayingFullView::tabSymbol(mode));
            }
            return nullptr;
        }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::startMpdForWindows(m_mpd);
        // As the program does: a track row's DR badge opens the DR comparison.
        DRComparisonPopover::install();
    }

    void cleanupTestCase() { EditionViews::setDRComparisonMaker({}); }

    void cleanup()
    {
        m_coverSlot.reset();
        m_view.reset();
        m_vm.reset();
        // An album page measures its album: no measurement of one test writes its value under the next.
        PlayerAnalysis::albumScanPool()->waitForDone();
        QDir(AppPaths::dataDir() + QStringLiteral("/dr14")).removeRecursively();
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

    // A control on a fill of its own (the accent, a dark pane over the cover, the full-screen player's
    // backdrop, lit or not) marks the focus as plainly as any other, on a light and on a dark desktop.
    void aControlOnAFillOfItsOwnShowsTheFocusPlainly_data()
    {
        QTest::addColumn<MarkRow>("row");
        const QList<std::pair<const char *, Marked>> controls{
            {"selected tab", Marked::SelectedTab},
            {"Identify pressing", Marked::IdentifyPressing},
            {"Scan OBI", Marked::ScanObi},
            {"full-screen player's selected mode", Marked::SelectedPlayerMode},
            {"full-screen player's other mode", Marked::OtherPlayerMode}};
        for (const Look &look : looks()) {
            for (const auto &[name, control] : controls)
                QTest::addRow("%s, %s", name, look.name) << MarkRow{control, look};
        }
    }
    void aControlOnAFillOfItsOwnShowsTheFocusPlainly()
    {
        QFETCH(MarkRow, row);
        PaletteForTest palette(row.look.palette);
        QWidget *control = markedControl(row.control);
        QVERIFY(control && control->isVisible());
        const QString problem = markProblem(control, shotNameOf(QString::fromLatin1(row.look.name), control));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The settings window, on each of its tabs: every stop of the Tab key marks the focus plainly, on a
    // light and on a dark desktop.
    void everyStopOfTheSettingsWindowShowsTheFocusPlainly_data()
    {
        QTest::addColumn<Look>("look");
        for (const Look &look : looks())
            QTest::newRow(look.name) << look;
    }
    void everyStopOfTheSettingsWindowShowsTheFocusPlainly()
    {
        QFETCH(Look, look);
        PaletteForTest palette(look.palette);
        SettingsView settings;
        settings.setWindowFlag(Qt::Window);
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));

        QStringList problems;
        for (int tab = 0; tab < settings.count(); ++tab) {
            settings.setCurrentIndex(tab);
            settings.tabBar()->setFocus(Qt::TabFocusReason);
            settle();
            QList<QWidget *> reached{settings.tabBar()};
            for (int press = 0; press < 100; ++press) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                settle();
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused && (settings.isAncestorOf(focused) || focused == &settings));
                if (reached.contains(focused))
                    break;
                reached.append(focused);
            }
            QVERIFY2(reached.size() > 1, qPrintable(settings.tabText(tab)));
            for (QWidget *stop : std::as_const(reached)) {
                const QString shot = shotNameOf(
                    QStringLiteral("settings-%1-%2").arg(QLatin1String(look.name), settings.tabText(tab)),
                    stop);
                if (const QString problem = markProblem(stop, shot); !problem.isEmpty())
                    problems.append(problem);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The menu of an "Other editions" row is a stop of the Tab key, after its row, and Space or Enter opens
    // it.
    void theTabKeyReachesTheMenuOfAnOtherEdition_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void theTabKeyReachesTheMenuOfAnOtherEdition()
    {
        QFETCH(int, key);
        QVERIFY(openWindow(QSize(900, 700), BrowseMode::Albums));
        const QList<Album> albums = m_vm->library()->albums();
        const auto original = std::find_if(albums.cbegin(), albums.cend(), [](const Album &album) {
            return album.title == QLatin1String("Northern Lights");
        });
        QVERIFY(original != albums.cend());
        m_view->navigation()->openAlbum(*original);
        QToolButton *menuButton = nullptr;
        QTRY_VERIFY((menuButton = m_view->findChild<QToolButton *>(QStringLiteral("editionMenu"))) &&
                    menuButton->isVisible());
        settle();
        pageFocus(std::nullopt)->setFocus(Qt::TabFocusReason);

        const TabRound round = tabRound();
        const qsizetype at = round.reached.indexOf(menuButton);
        QVERIFY2(at > 0, qPrintable(QString::number(round.reached.size())));
        QCOMPARE(round.reached.at(at - 1)->objectName(), QStringLiteral("editionButton"));
        QVERIFY2(round.problems.isEmpty(), qPrintable(round.problems.join(QLatin1Char('\n'))));
        const QString problem = markProblem(menuButton, shotNameOf(QStringLiteral("album-page"), menuButton));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The menu runs a loop of its own while it is open: it is closed from there.
        QPointer<QMenu> opened;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&opened] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                opened = menu;
                menu->close();
            }
        });
        watch.start(10);
        menuButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(menuButton, Qt::Key(key));
        QTRY_VERIFY(opened);
        QCOMPARE(opened->objectName(), QStringLiteral("editionMenu"));
    }

    // On Home, the Tab key reaches each row's arrows and the tiles in view, in the row's order. Space on an
    // arrow pages the row; the arrow keys move along the tiles, paging the row; Enter opens a tile's album.
    void theKeyboardReachesAndUsesHomesRows()
    {
        QVERIFY(openWindow(QSize(900, 700), BrowseMode::Home));
        HomeView *home = nullptr;
        for (HomeView *view : m_view->findChildren<HomeView *>()) {
            if (view->isVisible())
                home = view;
        }
        QVERIFY(home);
        HomeAlbumRow *row = nullptr;
        const auto pagingRow = [&] {
            for (HomeAlbumRow *candidate : home->rows()) {
                if (!row && candidate->isComplete() && candidate->cells().size() > candidate->roomForTiles())
                    row = candidate;
            }
            return row != nullptr;
        };
        QTRY_VERIFY(!home->isLoading() && pagingRow());
        settle();
        const QList<AlbumCell *> cells = row->cells();
        const int room = row->roomForTiles();
        auto *back = row->findChild<QAbstractButton *>(QStringLiteral("scrollTilesBack"));
        auto *on = row->findChild<QAbstractButton *>(QStringLiteral("scrollTilesOn"));

        const TabRound round = tabRound();
        QVERIFY2(round.problems.isEmpty(), qPrintable(round.problems.join(QLatin1Char('\n'))));
        qsizetype previous = round.reached.indexOf(on);
        QVERIFY(previous >= 0);
        for (int i = 0; i < room; ++i) {
            const qsizetype at = round.reached.indexOf(cells.at(i));
            QCOMPARE(at, previous + 1);
            previous = at;
        }
        for (QWidget *control : {static_cast<QWidget *>(on), static_cast<QWidget *>(cells.at(0))}) {
            const QString problem = markProblem(control, shotNameOf(QStringLiteral("home"), control));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }

        on->setFocus(Qt::TabFocusReason);
        QTest::keyClick(on, Qt::Key_Space);
        QCOMPARE(row->firstTileInView(), 1);
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Space);
        QCOMPARE(row->firstTileInView(), 0);

        cells.at(room - 1)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cells.at(room - 1), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), cells.at(room));
        QCOMPARE(row->firstTileInView(), 1);
        QVERIFY(cells.at(room)->isVisible());
        for (int i = room; i > 0; --i)
            QTest::keyClick(cells.at(i), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), cells.at(0));
        QCOMPARE(row->firstTileInView(), 0);

        QTest::keyClick(cells.at(0), Qt::Key_Return);
        QTRY_VERIFY(m_view->navigation()->selectedAlbum());
        QCOMPARE(m_view->navigation()->selectedAlbum()->id, cells.at(0)->album().id);
    }

    // The Tab key goes round a page in the order it is drawn, top to bottom and left to right: on an album
    // page with other editions, the card comes before the tracks, and each track row is gone through once,
    // its DR badge with it; on Home, each row's title line and then its tiles. No stop is a view with
    // nothing to scroll.
    void theTabKeyFollowsThePageAsDrawn_data()
    {
        QTest::addColumn<WindowRow>("row");
        QTest::newRow("album page, default") << WindowRow{QSize(900, 700), std::nullopt};
        QTest::newRow("album page, minimum") << WindowRow{QSize(600, 500), std::nullopt};
        QTest::newRow("Home, default") << WindowRow{QSize(900, 700), BrowseMode::Home};
        QTest::newRow("Home, minimum") << WindowRow{QSize(600, 500), BrowseMode::Home};
    }
    void theTabKeyFollowsThePageAsDrawn()
    {
        QFETCH(WindowRow, row);
        QWidget *page = nullptr;
        if (row.tab) {
            QVERIFY(openWindow(row.window, row.tab));
            // Home at its width: the side panels would leave room for one tile a row.
            m_view->navigation()->setShowLyrics(false);
            m_view->navigation()->setShowQueue(false);
            for (HomeView *view : m_view->findChildren<HomeView *>()) {
                if (view->isVisible())
                    page = view;
            }
            QVERIFY(page);
            QTRY_VERIFY(!static_cast<HomeView *>(page)->isLoading());
            settle();
        } else {
            page = openAlbumWithOtherEditions(row.window);
            QVERIFY(page);
        }
        QTRY_VERIFY(QApplication::focusWidget());
        pageFocus(row.tab)->setFocus(Qt::TabFocusReason);
        settle();

        const TabRound round = tabRound();
        QVERIFY2(round.problems.isEmpty(), qPrintable(round.problems.join(QLatin1Char('\n'))));
        const QStringList idle = idleStops(round.reached);
        QVERIFY2(idle.isEmpty(), qPrintable(idle.join(QLatin1Char('\n'))));
        const QList<Stop> stops = stopsIn(round.reached, page, m_view.get());
        QVERIFY2(stops.size() > 3, qPrintable(QString::number(stops.size())));
        const QStringList problems = readingOrderProblems(stops);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        QWidget *shown = stops.first().control;
        if (!row.tab) {
            auto *album = static_cast<AlbumDetailView *>(page);
            const auto at = [&round](const QWidget *control) { return round.reached.indexOf(control); };
            QWidget *card = album->findChild<QWidget *>(QStringLiteral("editionButton"));
            QWidget *menu = album->findChild<QWidget *>(QStringLiteral("editionMenu"));
            QVERIFY(at(card) >= 0 && at(menu) == at(card) + 1);
            // Each row's stops come together, in the rows' order, after the card.
            qsizetype previous = at(menu);
            for (const TrackRow *trackRow : album->trackList()->rows()) {
                QList<qsizetype> places;
                for (qsizetype i = 0; i < round.reached.size(); ++i) {
                    if (trackRow == round.reached.at(i) || trackRow->isAncestorOf(round.reached.at(i)))
                        places.append(i);
                }
                QVERIFY(!places.isEmpty());
                QVERIFY2(places.first() > previous, qPrintable(test::describe(trackRow)));
                QCOMPARE(places.last() - places.first() + 1, places.size());
                QVERIFY(places.contains(at(trackRow->findChild<QWidget *>(QStringLiteral("drButton")))));
                previous = places.last();
            }
            shown = card;
        }
        shown->setFocus(Qt::TabFocusReason);
        settle();
        test::saveScreenshot(m_view->grab().toImage(),
                             QStringLiteral("tab-order-%1-%2x%3-%4.png")
                                 .arg(row.tab ? QStringLiteral("home") : QStringLiteral("album-page"))
                                 .arg(row.window.width())
                                 .arg(row.window.height())
                                 .arg(scaleSuffix()));
    }

    // Settings → Sources: the Tab key goes from the tab bar down the sources, each row's ⊖ in turn, and
    // only then to "Add source..." below them.
    void theTabKeyFollowsTheSourcesAsDrawn()
    {
        SettingsView settings;
        settings.setWindowFlag(Qt::Window);
        settings.setCurrentWidget(settings.sourcesTab());
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
        settle();
        const QList<QWidget *> removes =
            settings.sourcesTab()->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^remove-")));
        QVERIFY(removes.size() >= 2);
        QWidget *add = settings.sourcesTab()->findChild<QWidget *>(QStringLiteral("addSourceButton"));
        QVERIFY(add);

        settings.tabBar()->setFocus(Qt::TabFocusReason);
        settle();
        QList<QWidget *> round{settings.tabBar()};
        for (int press = 0; press < 100; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && (settings.isAncestorOf(focused) || focused == &settings));
            if (round.contains(focused))
                break;
            round.append(focused);
        }
        for (const QWidget *remove : removes)
            QVERIFY2(round.indexOf(remove) > 0 && round.indexOf(remove) < round.indexOf(add),
                     qPrintable(test::describe(remove)));
        const QStringList idle = idleStops(round);
        QVERIFY2(idle.isEmpty(), qPrintable(idle.join(QLatin1Char('\n'))));
        const QStringList problems = readingOrderProblems(stopsIn(round, &settings, &settings));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        add->setFocus(Qt::TabFocusReason);
        settle();
        test::saveScreenshot(settings.grab().toImage(),
                             QStringLiteral("tab-order-settings-sources-%1.png").arg(scaleSuffix()));
    }

    // A tab that holds the focus, of the window's tab bar or of the full-screen player's modes, is selected
    // by Return or Enter as by Space.
    void aFocusedTabIsSelectedByReturnAsBySpace_data()
    {
        QTest::addColumn<bool>("fullPlayer");
        QTest::addColumn<int>("key");
        for (const auto &[where, fullPlayer] :
             {std::pair{"tab bar", false}, std::pair{"full-screen player", true}}) {
            QTest::addRow("%s, Space", where) << fullPlayer << int(Qt::Key_Space);
            QTest::addRow("%s, Return", where) << fullPlayer << int(Qt::Key_Return);
            QTest::addRow("%s, Enter", where) << fullPlayer << int(Qt::Key_Enter);
        }
    }
    void aFocusedTabIsSelectedByReturnAsBySpace()
    {
        QFETCH(bool, fullPlayer);
        QFETCH(int, key);
        QVERIFY(openWindow(QSize(900, 700), BrowseMode::Home));
        if (!fullPlayer) {
            BrowseTabButton *tab = m_view->findChild<BrowseTabBar *>()->button(BrowseMode::Albums);
            tab->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), tab);
            QTest::keyClick(tab, Qt::Key(key));
            QTRY_COMPARE(m_view->navigation()->browseMode(), BrowseMode::Albums);
            QVERIFY(tab->isSelected());
            return;
        }
        m_view->navigation()->setShowFullPlayer(true);
        auto *player = m_view->findChild<NowPlayingFullView *>();
        QTRY_VERIFY(player && player->isVisible());
        settle();
        const QList<NowPlayingFullView::FullScreenMode> modes = NowPlayingFullView::allModes();
        const auto other = std::find_if(modes.cbegin(), modes.cend(),
                                        [player](auto mode) { return mode != player->mode(); });
        QVERIFY(other != modes.cend());
        QWidget *tab = child(QStringLiteral("tab-") + NowPlayingFullView::tabSymbol(*other));
        QVERIFY(tab);
        tab->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), tab);
        QTest::keyClick(tab, Qt::Key(key));
        QTRY_VERIFY(player->mode() == *other);
    }
};

QUENLARK_TEST_MAIN(KeyboardFocusOnDesktopTest)
#include "tst_keyboardfocusondesktop.moc"
