// ctest-timeout: 180
#include "core/AppSettings.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "services/LyricsLookup.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "ui/kit/TextLabel.h"
#include "ui/nowplaying/LyricsView.h"
#include "ui/nowplaying/SyncedLyricsView.h"
#include "ui/window/PlayerView.h"

#include <QCoroTask>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>

#include <cmath>
#include <memory>

using test::HttpFixture;

namespace {

// Tests the lyrics panel at two levels: the synced list widget alone, fed lines by hand, and the
// LyricsView inside a player window, driven by a real MPD server and a web fixture that answers
// for the lyrics service. The server tests set the song and position through playPaused, which
// changes MPD's queue and then refreshes the view model. They count the panel's lookups through
// exactTargets, which reads the fixture's request log. init resets the fixture's routes and log
// before every test, so request counts start at zero and each test gets the Morning Frost answer
// unless it serves another.
const QString kMorningFrost = QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac");
const QString kDepartureBoard = QStringLiteral("The Quiet Hours/Night Transit/1-01 Departure Board.mp3");

// The fixture's lyrics of "Morning Frost", a 10-second song: five timed lines, one of them empty.
const QByteArray kMorningFrostLyrics =
    "{\"trackName\":\"Morning Frost\",\"artistName\":\"Aurora Fields\",\"instrumental\":false,"
    "\"plainLyrics\":\"Frost on the window\\n\\nMorning comes slow\\nBreath in the cold air\\nLight on the "
    "snow\","
    "\"syncedLyrics\":\"[00:00.50]Frost on the window\\n[00:02.00]\\n[00:04.00]Morning comes slow\\n"
    "[00:06.00]Breath in the cold air\\n[00:08.00]Light on the snow\"}";

// Builds `count` lines where line n carries n, n as a double and the text "Line number n";
// numberedLines(3), for example, gives three lines whose second values are 0, 1 and 2.
QList<SyncedLine> numberedLines(int count)
{
    QList<SyncedLine> lines;
    for (int n = 0; n < count; ++n)
        lines.append({n, double(n), QStringLiteral("Line number %1").arg(n)});
    return lines;
}

// Shows the widget and fails the calling test if its window is not exposed within QTest's default
// wait.
void showAndWait(QWidget &widget)
{
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

// Blocks until the coroutine task finishes, with QCoro::waitFor running the event loop meanwhile,
// so the task's effects are in place when this returns.
template <typename T> void run(QCoro::Task<T> &&task)
{
    QCoro::waitFor(std::move(task));
}

// Names the page the lyrics content stack shows now by its current widget's object name, such as
// "syncedLyrics" or "loading".
QString pageOf(const LyricsView &view)
{
    return view.findChild<QStackedWidget *>(QStringLiteral("lyricsContent"))->currentWidget()->objectName();
}

// Returns the badge's text only while the badge would be visible within the view, and an empty
// string when it is hidden, so a test that expects no badge passes even if the hidden label keeps
// old text.
QString badgeOf(const LyricsView &view)
{
    const auto *badge = view.findChild<TextLabel *>(QStringLiteral("lyricsBadge"));
    return badge->isVisibleTo(&view) ? badge->text() : QString();
}

// Expected style of a row for one marking: its font, its colour role (resolved against the view's
// palette in the test) and its margin.
struct Look {
    QFont font;
    SystemColor color;
    int margin;
};

// What changes between two paints of the synced list.
enum class ListChange { Narrower, OtherLines };

// Lines long enough to wrap in a narrow list, each of them with `word` in it.
QList<SyncedLine> wrappingLines(const QString &word)
{
    // Six lines, each timed at its index; `word` lets two sets of lines differ only in their text.
    QList<SyncedLine> lines;
    for (int n = 0; n < 6; ++n)
        lines.append(
            {n, double(n),
             QStringLiteral("Line %1 with the word %2 and a tail that wraps when narrow").arg(n).arg(word)});
    return lines;
}

} // namespace

// Registers the custom types so data-driven tests can add them as QTest columns and QFETCH them.
Q_DECLARE_METATYPE(Look)
Q_DECLARE_METATYPE(SyncedLyricsView::Look)
Q_DECLARE_METATYPE(ListChange)

class TestLyricsView : public QObject {
    Q_OBJECT

private:
    // The real MPD server that all tests of the class share, started once in initTestCase.
    std::unique_ptr<test::RealMpd> m_mpd;
    // Web fixture answering for the lyrics service; init resets its routes and request log before
    // each test.
    std::unique_ptr<HttpFixture> m_web;

    // Queues the files and stands paused at `seconds` into the first, and has the player state read it.
    void playPaused(PlayerViewModel &vm, const QStringList &files, double seconds)
    {
        // Clearing first makes the given files the whole queue, so index 0 is the first of them.
        m_mpd->command(QStringLiteral("clear"));
        for (const QString &file : files)
            m_mpd->command(QStringLiteral("add \"%1\"").arg(file));
        m_mpd->command(QStringLiteral("play 0"));
        // Pausing right after play keeps the position fixed, so the current line cannot move while
        // the test checks it.
        m_mpd->command(QStringLiteral("pause 1"));
        m_mpd->command(QStringLiteral("seekcur %1").arg(seconds));
        // The view model learns of the new song and position only on refresh, so the test reads
        // state after this returns.
        run(vm.refresh());
    }

    // Targets of the requests to the exact-match path, in order, leaving out search requests;
    // their count is how many lookups the panel made.
    QList<QByteArray> exactTargets() const
    {
        QList<QByteArray> targets;
        for (const HttpFixture::Request &request : m_web->requests()) {
            if (request.path == "/api/get")
                targets.append(request.target);
        }
        return targets;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        // Fails the whole run with the server's start error when MPD did not come up.
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        // Points the app's settings at the test server before any view model is made.
        AppSettings::shared()->setMpdHost(m_mpd->host());
        AppSettings::shared()->setMpdPort(m_mpd->port());
        AppSettings::shared()->setHasCompletedSetup(true);
        m_web = test::openServiceFixture({Endpoints::Service::Lrclib});
    }

    void init()
    {
        m_web->clearRoutes();
        m_web->clearRequests();
        // Every test starts with the Morning Frost lyrics on the exact path and an empty result
        // list on search.
        m_web->serveJson("/api/get", kMorningFrostLyrics);
        m_web->serveJson("/api/search", "[]");
    }

    void cleanupTestCase()
    {
        // Stops the playback that earlier tests left paused before the fixture closes.
        m_mpd->command(QStringLiteral("stop"));
        test::closeServiceFixture(m_web);
    }

    // --- the synced list ---

    void rowsLookByTheirMarking_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<Look>("look");
        // The test sets index 1 as current, so position 0 is past, 1 is current and 2 is future;
        // only the current row takes the bold title font and the margin of 6.
        QTest::newRow("past") << 0 << Look{TextStyles::font(TextStyle::Body), SystemColor::Tertiary, 2};
        QTest::newRow("current") << 1
                                 << Look{TextStyles::font(TextStyle::Title3, TextStyles::Bold),
                                         SystemColor::Primary, 6};
        QTest::newRow("future") << 2 << Look{TextStyles::font(TextStyle::Body), SystemColor::Secondary, 2};
    }
    void rowsLookByTheirMarking()
    {
        QFETCH(int, position);
        QFETCH(Look, look);
        SyncedLyricsView view(SyncedLyricsView::panelLook());
        view.resize(320, 300);
        showAndWait(view);
        view.setLines(numberedLines(3), 1);
        // Lines set together with an index are styled at once, without animation, so the looks can
        // be read right away.
        QVERIFY(!view.isAnimating());
        QCOMPARE(view.rowFont(position), look.font);
        QCOMPARE(view.rowColor(position), SystemColors::color(look.color, view.palette()));
        QCOMPARE(view.rowMargin(position), qreal(look.margin));
        // Rows are inset 16 pixels on each side; a viewport 300 pixels wide, for example, gives
        // rows 268 wide that start at x 16.
        QCOMPARE(view.rowRect(position).left(), 16);
        QCOMPARE(view.rowRect(position).width(), view.viewport()->width() - 32);
    }

    void noLineIsCurrentBeforeTheFirst()
    {
        SyncedLyricsView view(SyncedLyricsView::panelLook());
        // With no current index, every row counts as future and takes the secondary colour.
        view.setLines(numberedLines(3), std::nullopt);
        for (int position : {0, 1, 2})
            QCOMPARE(view.rowColor(position), SystemColors::color(SystemColor::Secondary, view.palette()));
    }

    void changeOfLineAnimatesAndCentresTheRow()
    {
        SyncedLyricsView view(SyncedLyricsView::panelLook());
        view.resize(320, 300);
        showAndWait(view);
        view.setLines(numberedLines(60), 0);
        QCOMPARE(view.verticalScrollBar()->value(), 0);

        view.setCurrentIndex(30);
        QVERIFY(view.isAnimating());
        QCOMPARE(view.rowFont(30), TextStyles::font(TextStyle::Body)); // the change has only begun
        QTRY_VERIFY(!view.isAnimating());
        QCOMPARE(view.rowFont(30), TextStyles::font(TextStyle::Title3, TextStyles::Bold));
        QCOMPARE(view.rowFont(0), TextStyles::font(TextStyle::Body));
        // The one-pixel tolerance allows for integer halving of the viewport height and of the
        // row's centre.
        QVERIFY2(std::abs(view.rowRect(30).center().y() - view.viewport()->height() / 2) <= 1,
                 qPrintable(QStringLiteral("row centre at %1").arg(view.rowRect(30).center().y())));

        // A change to none marks every line future and scrolls nothing.
        const int scrolled = view.verticalScrollBar()->value();
        view.setCurrentIndex(std::nullopt);
        QTRY_VERIFY(!view.isAnimating());
        QCOMPARE(view.verticalScrollBar()->value(), scrolled);
        QCOMPARE(view.rowColor(0), SystemColors::color(SystemColor::Secondary, view.palette()));
    }

    // Each font a row passes through costs an engine and its glyphs the first time it is drawn: a change
    // of marking must step through the few fonts between its two looks, the same ones at every change.
    void changeOfMarkingPassesThroughFewFonts()
    {
        SyncedLyricsView view(SyncedLyricsView::fullScreenLook());
        view.resize(480, 300);
        showAndWait(view);
        view.setLines(numberedLines(10), 0);
        const QFont from = SyncedLyricsView::fullScreenLook().future.font;
        const QFont to = SyncedLyricsView::fullScreenLook().current.font;
        // One font is allowed per pixel of size difference, one per 100 of weight difference, and
        // one for the start; sizes 17 and 28 with weights 400 and 700, for example, allow 11 + 3 +
        // 1 = 15 fonts.
        const int steps = std::abs(QFontInfo(to).pixelSize() - QFontInfo(from).pixelSize()) +
                          std::abs(to.weight() - from.weight()) / 100 + 1;
        QSet<QString> fonts;
        for (int line : {1, 2, 3}) {
            view.setCurrentIndex(line);
            // Samples the animating row between short runs of the event loop of at most 5 ms each,
            // collecting every distinct font key it passes through.
            while (view.isAnimating()) {
                const QFont font = view.rowFont(line);
                // Weights must stay on whole hundreds so that the intermediate fonts are few and
                // the same at every change.
                QCOMPARE(font.weight() % 100, 0);
                fonts.insert(font.key());
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        // The set is gathered over three changes between the same two looks, yet it is held to the
        // count for one change, so the changes must reuse their fonts.
        QVERIFY2(fonts.size() <= steps,
                 qPrintable(QStringLiteral("%1 fonts, at most %2 expected").arg(fonts.size()).arg(steps)));
    }

    void listShownWithAnIndexDoesNotScroll()
    {
        SyncedLyricsView view(SyncedLyricsView::panelLook());
        view.resize(320, 300);
        showAndWait(view);
        view.setLines(numberedLines(60), 40);
        QVERIFY(!view.isAnimating());
        // Lets any queued scroll or animation run before the scroll position is read.
        QCoreApplication::processEvents();
        QCOMPARE(view.verticalScrollBar()->value(), 0);
        QCOMPARE(view.rowFont(40), TextStyles::font(TextStyle::Title3, TextStyles::Bold)); // marked at once
    }

    void emptyLineIsABlankRowOfNormalHeight()
    {
        SyncedLyricsView view(SyncedLyricsView::panelLook());
        view.resize(320, 300);
        // Row 0 is current, so rows 1 and 2 share the future look and their heights can be
        // compared.
        view.setLines({{0, 1, QStringLiteral("Words")}, {1, 2, QString()}, {2, 3, QStringLiteral("More")}},
                      0);
        // An empty line is laid out as a single space, so it keeps the height of a text line.
        QCOMPARE(view.rowText(1), QStringLiteral(" "));
        QCOMPARE(view.rowRect(1).height(), view.rowRect(2).height());
        // More than twice the 2-pixel margin, so the row holds a line of text besides its margins.
        QVERIFY(view.rowRect(1).height() > 2 * 2);
    }

    // The rows' texts are laid out once and kept: after a change, the list paints what a list shown in
    // the changed state from the start paints, and its rows are as high.
    void changedListPaintsAsANewOne_data()
    {
        QTest::addColumn<SyncedLyricsView::Look>("look");
        QTest::addColumn<ListChange>("change");
        QTest::newRow("panel, narrower") << SyncedLyricsView::panelLook() << ListChange::Narrower;
        QTest::newRow("panel, other lines") << SyncedLyricsView::panelLook() << ListChange::OtherLines;
        QTest::newRow("full screen, narrower") << SyncedLyricsView::fullScreenLook() << ListChange::Narrower;
        QTest::newRow("full screen, other lines")
            << SyncedLyricsView::fullScreenLook() << ListChange::OtherLines;
    }
    void changedListPaintsAsANewOne()
    {
        QFETCH(SyncedLyricsView::Look, look);
        QFETCH(ListChange, change);
        const QSize wide(520, 400);
        // Only the narrower case changes the size; the other case keeps the view 520 wide and
        // changes the text.
        const QSize changedSize = change == ListChange::Narrower ? QSize(260, 400) : wide;
        const QList<SyncedLine> changedLines = wrappingLines(
            change == ListChange::OtherLines ? QStringLiteral("other") : QStringLiteral("first"));

        SyncedLyricsView changed(look);
        changed.resize(wide);
        showAndWait(changed);
        changed.setLines(wrappingLines(QStringLiteral("first")), 2);
        // The image and row height are taken before the change, to show that the change altered
        // what is painted.
        const QImage before = changed.viewport()->grab().toImage();
        const int heightBefore = changed.rowRect(2).height();
        changed.resize(changedSize);
        if (change == ListChange::OtherLines)
            changed.setLines(changedLines, 2);

        // A second view, shown in the changed state from the start, is the reference that the
        // changed view must match pixel for pixel.
        SyncedLyricsView fresh(look);
        fresh.resize(changedSize);
        showAndWait(fresh);
        fresh.setLines(changedLines, 2);

        const QImage after = changed.viewport()->grab().toImage();
        QVERIFY(after != before);
        QCOMPARE(after, fresh.viewport()->grab().toImage());
        // The row rectangles must match as well as the pixels, so the kept layouts are redone for
        // the new width or text.
        for (int row = 0; row < changedLines.size(); ++row)
            QCOMPARE(changed.rowRect(row), fresh.rowRect(row));
        if (change == ListChange::Narrower)
            QVERIFY(changed.rowRect(2).height() > heightBefore); // the narrower list wraps the lines anew
    }

    // --- the panel, on a real server playing a song and the web fixture answering for it ---

    void panelShowsSyncedLinesThatFollowThePosition()
    {
        PlayerViewModel vm;
        playPaused(vm, {kMorningFrost}, 1);
        QCOMPARE(vm.nowPlaying()->currentTitle(), QStringLiteral("Morning Frost"));
        PlayerView window(&vm);
        window.resize(900, 700);
        showAndWait(window);
        window.setShowLyrics(true);
        auto *lyrics = window.findChild<LyricsView *>();
        QVERIFY(lyrics);
        // The panel settles to 320 pixels wide in the 900-pixel window.
        QTRY_COMPARE(lyrics->width(), 320);

        QTRY_COMPARE(pageOf(*lyrics), QStringLiteral("syncedLyrics"));
        QCOMPARE(badgeOf(*lyrics), QStringLiteral("Synced"));
        // Exactly one lookup, whose query names the artist and track URL-encoded.
        QCOMPARE(exactTargets().size(), 1);
        QVERIFY(exactTargets().first().contains("artist_name=Aurora%20Fields&track_name=Morning%20Frost"));
        SyncedLyricsView *synced = lyrics->syncedView();
        // Five lines, counting the empty one at 2.00.
        QCOMPARE(synced->lines().size(), 5);
        QCOMPARE(synced->currentIndex(), 0);

        // At 6.5 seconds the lines at 0.5, 2, 4 and 6 have started and the one at 8 has not, so
        // index 3 is current.
        m_mpd->command(QStringLiteral("seekcur 6.5"));
        run(vm.refresh());
        QCOMPARE(synced->currentIndex(), 3);
        QCOMPARE(synced->rowText(3), QStringLiteral("Breath in the cold air"));
        QTRY_VERIFY(!synced->isAnimating());

        // The window while the song plays; written to $QUENLARK_SCREENSHOT_DIR/lyrics-panel.png when set.
        m_mpd->command(QStringLiteral("pause 0"));
        // Refreshing lets the window take the playing state before it is grabbed; pausing again
        // afterwards leaves the server paused for later tests.
        run(vm.refresh());
        const QImage image = window.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("lyrics-panel.png")));
        m_mpd->command(QStringLiteral("pause 1"));
    }

    void switchingThePanelOffAndOnLooksUpAgain()
    {
        PlayerViewModel vm;
        playPaused(vm, {kMorningFrost}, 1);
        PlayerView window(&vm);
        showAndWait(window);
        window.setShowLyrics(true);
        // A guarded pointer, so the test can check that hiding the panel deletes it.
        QPointer<LyricsView> first = window.findChild<LyricsView *>();
        QTRY_COMPARE(pageOf(*first), QStringLiteral("syncedLyrics"));

        window.setShowLyrics(false);
        QVERIFY(first.isNull());
        // Showing the panel again makes a new panel that looks the song up anew, as the second
        // request below shows.
        window.setShowLyrics(true);
        auto *second = window.findChild<LyricsView *>();
        QVERIFY(second);
        QTRY_COMPARE(exactTargets().size(), 2);
        QTRY_COMPARE(pageOf(*second), QStringLiteral("syncedLyrics"));
    }

    void pollThatChangesTitleAndArtistLooksUpTheNewArtist()
    {
        PlayerViewModel vm;
        // Queuing both songs lets "play 1" switch to the second song without changing the queue.
        playPaused(vm, {kMorningFrost, kDepartureBoard}, 1);
        LyricsView lyrics(&vm);
        showAndWait(lyrics);
        QTRY_COMPARE(pageOf(lyrics), QStringLiteral("syncedLyrics"));

        m_mpd->command(QStringLiteral("play 1"));
        m_mpd->command(QStringLiteral("pause 1"));
        run(vm.refresh());
        QCOMPARE(vm.nowPlaying()->currentArtist(), QStringLiteral("The Quiet Hours"));
        QTRY_COMPARE(exactTargets().size(), 2);
        QVERIFY2(
            exactTargets().last().contains("artist_name=The%20Quiet%20Hours&track_name=Departure%20Board"),
            exactTargets().last().constData());
        // The lookup records the last track as the artist and title joined by a bar.
        QCOMPARE(lyrics.lookup()->lastFetchedTrack(), QStringLiteral("The Quiet Hours|Departure Board"));
        QTRY_COMPARE(pageOf(lyrics), QStringLiteral("syncedLyrics"));
    }

    // With the queue cleared MPD has no song (the title shows "---"): nothing is looked up, and the song
    // that comes back shows its lyrics again without a second request.
    void noSongIsNotLookedUp()
    {
        PlayerViewModel vm;
        playPaused(vm, {kMorningFrost}, 1);
        LyricsView lyrics(&vm);
        showAndWait(lyrics);
        QTRY_COMPARE(pageOf(lyrics), QStringLiteral("syncedLyrics"));

        m_mpd->command(QStringLiteral("clear"));
        // After the clear, the refresh finds no song in MPD.
        run(vm.refresh());
        QCOMPARE(vm.nowPlaying()->currentTitle(), QStringLiteral("---"));
        playPaused(vm, {kMorningFrost}, 1);
        // A plain compare rather than a wait: the same song coming back shows the synced page at
        // once.
        QCOMPARE(pageOf(lyrics), QStringLiteral("syncedLyrics"));

        // Another song's request, once it has come, shows that no other went out before it.
        playPaused(vm, {kDepartureBoard}, 1);
        // Only two lookups in all, first Morning Frost and then Departure Board, so neither the
        // empty state nor the return of Morning Frost made a request.
        QTRY_COMPARE(exactTargets().size(), 2);
        QVERIFY2(exactTargets().first().contains("track_name=Morning%20Frost"),
                 exactTargets().first().constData());
        QVERIFY2(exactTargets().last().contains("track_name=Departure%20Board"),
                 exactTargets().last().constData());
    }

    void panelShowsEachCase_data()
    {
        // Each row pairs an answer on the exact path with the page and badge it must lead to; the
        // instrumental row shows that timed lines still earn the Synced badge, and an empty badge
        // means the badge is hidden.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("badge");
        QTest::newRow("instrumental with timed lines")
            << QByteArray("{\"instrumental\":true,\"syncedLyrics\":\"[00:01.00]la\"}") << "instrumental"
            << "Synced";
        QTest::newRow("nothing") << QByteArray("{}") << "noLyrics"
                                 << "";
        QTest::newRow("plain") << QByteArray("{\"plainLyrics\":\"Frost\"}") << "plainLyrics"
                               << "Unsynced";
    }
    void panelShowsEachCase()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, page);
        QFETCH(QString, badge);
        // Serves this row's answer on the exact path for this test.
        m_web->serveJson("/api/get", answer);
        PlayerViewModel vm;
        playPaused(vm, {kMorningFrost}, 1);
        LyricsView lyrics(&vm);
        QCOMPARE(pageOf(lyrics), QStringLiteral("empty")); // nothing before it is shown
        lyrics.show();                                     // looks the song up at once
        // The lookup has started but no answer has arrived yet, so the loading page shows.
        QCOMPARE(pageOf(lyrics), QStringLiteral("loading"));
        QTRY_COMPARE(pageOf(lyrics), page);
        QCOMPARE(badgeOf(lyrics), badge);
    }
};

QUENLARK_TEST_MAIN(TestLyricsView)
#include "tst_lyricsview.moc"
