// ctest-timeout: 120
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "services/LyricsLookup.h"
#include "support/FakeMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TextInk.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/kit/CapsuleProgressBar.h"
#include "ui/kit/QueueListModel.h"
#include "ui/kit/SymbolButton.h"
#include "ui/nowplaying/MiniLyricsPanel.h"
#include "ui/nowplaying/MiniPlayerView.h"
#include "ui/nowplaying/MiniPlayerWindowController.h"
#include "ui/nowplaying/MiniQueuePanel.h"
#include "ui/nowplaying/SyncedLyricsView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using test::HttpFixture;
using test::ScriptedPlayer;

namespace {

// Two queued entries in the player's reply format: file, title, artist, a 10 s length, position
// and id each, with OK closing the reply; only positions 0 and 1 exist in the queue.
const QByteArray kQueue =
    "file: A/01.flac\nTitle: Frost\nArtist: Aurora\nTime: 10\nduration: 10.000\nPos: 0\nId: 1\n"
    "file: A/02.flac\nTitle: Thaw\nArtist: Aurora\nTime: 10\nduration: 10.000\nPos: 1\nId: 2\nOK\n";
// The current-song reply for the first queue entry; it adds an album, which the player bar shows
// on its own line.
const QByteArray kFrost = "file: A/01.flac\nTitle: Frost\nArtist: Aurora\nAlbum: Lights\nPos: 0\nId: 1\nOK\n";
// Status reply: playing queue position 0 (id 1), 1 s elapsed of a 10 s song, with queue version 2.
const QByteArray kPlayingFrost =
    "state: play\nplaylist: 2\nsong: 0\nsongid: 1\nelapsed: 1.000\nduration: 10.000\nOK\n";

// One cover case: the status and current-song replies to play, and the file the view should show a
// cover for, or nothing when the placeholder is expected.
struct CoverRow {
    QByteArray status;
    QByteArray song;
    std::optional<QString> file;
};

// One expected parser result: the line's id, its start time in seconds and its text.
struct ParsedLine {
    int id;
    double time;
    QString text;
};

// An LRC text and the lines the parser should return from it, in order.
struct ParserRow {
    QString lrc;
    QList<ParsedLine> lines;
};

// A look-up's answer as the lyrics service sends it.
QByteArray lyricsJson(const char *plain, const char *synced, bool instrumental = false)
{
    // Quotes the text and writes each newline as the two characters backslash and n, so multi-line
    // lyrics stay one JSON string; a null pointer becomes JSON null, which differs from an empty
    // string (the "empty timed lyrics" case needs "" and not null).
    const auto field = [](const char *text) {
        return text ? QByteArray("\"") + QByteArray(text).replace("\n", "\\n") + "\"" : QByteArray("null");
    };
    // For example, lyricsJson("words", nullptr) gives
    // {"instrumental":false,"plainLyrics":"words","syncedLyrics":null}.
    return "{\"instrumental\":" + QByteArray(instrumental ? "true" : "false") +
           ",\"plainLyrics\":" + field(plain) + ",\"syncedLyrics\":" + field(synced) + "}";
}

// Runs the event loop until the events posted so far (a song change's deferred look-up among them) ran.
void letPostedEventsRun()
{
    // The queued lambda lands behind every event already posted, so once it has run, those earlier
    // events have run too; QTRY_VERIFY spins the event loop until then, or fails on its timeout.
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(ran);
}

// One shown main window and a panel controller that minimises it and gives it back.
struct OneMainWindow {
    // Declared before the controller, so it is built first and destroyed after it.
    QWidget window;
    MiniPlayerWindowController controller;
    OneMainWindow()
    {
        // Shown first: a window that is hidden or already minimised is not minimised by the
        // controller (see nothingQualifiesNothingIsMinimised).
        window.show();
        // The controller asks this callback for its candidates; here the list holds only this one
        // window.
        controller.setMainWindows([this] { return QList<QWidget *>{&window}; });
    }
};

} // namespace

// Lets QTest::addColumn and QFETCH carry these structs as data-table cells.
Q_DECLARE_METATYPE(CoverRow)
Q_DECLARE_METATYPE(ParserRow)

class TestMiniPlayer : public QObject {
    Q_OBJECT

private:
    // The local web fixture answering the lyrics service's routes, opened once for the whole test
    // case.
    std::unique_ptr<HttpFixture> m_web;

    // A player that plays "Frost", the first of two queued songs, 1 s into its 10 s.
    static std::unique_ptr<ScriptedPlayer> playingFrost()
    {
        // Built with the current-song reply and the queue; the status is scripted next and polled,
        // so the model already holds a playing state before any view is made from it.
        auto player = std::make_unique<ScriptedPlayer>(kFrost, kQueue);
        player->script(kPlayingFrost);
        player->refresh();
        return player;
    }

private Q_SLOTS:
    // Only the lyrics service's endpoint is pointed at the fixture.
    void initTestCase() { m_web = test::openServiceFixture({Endpoints::Service::Lrclib}); }

    void init()
    {
        // Each test starts with no routes and no recorded requests, so request counts belong to
        // that test alone.
        m_web->clearRoutes();
        m_web->clearRequests();
        // A search always answers with an empty list, so a lookup that falls back to searching
        // finds nothing.
        m_web->serveJson("/api/search", "[]");
        // Drops any frame a previous test saved, so the panel opens centred unless a test saves
        // one itself.
        QSettings().remove(MiniPlayerWindowController::frameKey());
    }

    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    // --- the player bar ---

    void coverFollowsTheCurrentEntry_data()
    {
        QTest::addColumn<CoverRow>("row");
        // An empty current-song reply: no song at all.
        const QByteArray noSong = "OK\n";
        QTest::newRow("stopped without a song: placeholder")
            << CoverRow{"state: stop\nplaylist: 2\nOK\n", noSong, {}};
        QTest::newRow("stopped with a title: the entry's cover")
            << CoverRow{"state: stop\nplaylist: 2\nsong: 0\nOK\n", kFrost, QStringLiteral("A/01.flac")};
        // A title of "---" still counts as a song, so its entry's cover is shown.
        QTest::newRow("playing a song titled ---: the entry's cover") << CoverRow{
            kPlayingFrost, "file: A/02.flac\nTitle: ---\nPos: 1\nId: 2\nOK\n", QStringLiteral("A/02.flac")};
        // Without a Pos field there is no current queue entry, even while playing.
        QTest::newRow("no current position: placeholder")
            << CoverRow{kPlayingFrost, "file: A/01.flac\nTitle: Frost\nOK\n", {}};
        // Position 8 lies outside the two-entry queue, so no entry matches.
        QTest::newRow("a position outside the queue: placeholder")
            << CoverRow{kPlayingFrost, "file: A/09.flac\nTitle: Gone\nPos: 8\nOK\n", {}};
    }

    void coverFollowsTheCurrentEntry()
    {
        QFETCH(CoverRow, row);
        // The view is made before the status is scripted, so it must follow the change instead of
        // reading a state that was already there.
        ScriptedPlayer player(row.song, kQueue);
        MiniPlayerView view(player.model.get(), {});
        player.script(row.status);
        player.refresh();
        QCOMPARE(view.coverFile(), row.file);
        const auto *cover = view.findChild<QWidget *>(QStringLiteral("coverView"));
        // The cover sits in a paged parent whose currentIndex is 1 for the cover and 0 for the
        // placeholder.
        QCOMPARE(cover->parentWidget()->property("currentIndex").toInt(), row.file ? 1 : 0);
    }

    void timeAndBarOnlyWhileTheSongHasALength_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("time");
        // Without a duration the time text is empty and both the label and the bar are hidden.
        QTest::newRow("no length") << QByteArray("state: play\nplaylist: 2\nelapsed: 3.000\nOK\n")
                                   << QString();
        // 42.9 s is cut down to whole seconds, giving 0:42; 195 s is 3 min 15 s; the bar's
        // fraction is 42.9 / 195, about 0.22.
        QTest::newRow("42.9 s of 195 s")
            << QByteArray("state: play\nplaylist: 2\nelapsed: 42.900\nduration: 195.000\nOK\n")
            << QStringLiteral("0:42 / 3:15");
    }

    void timeAndBarOnlyWhileTheSongHasALength()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, time);
        ScriptedPlayer player(kFrost, kQueue);
        MiniPlayerView view(player.model.get(), {});
        player.script(status);
        player.refresh();
        QCOMPARE(view.timeText(), time);
        const auto *label = view.findChild<QLabel *>(QStringLiteral("time"));
        // isVisibleTo compares against the view, so this holds even though the view is never
        // shown.
        QCOMPARE(label->isVisibleTo(&view), !time.isEmpty());
        QCOMPARE(label->text(), time);
        QCOMPARE(view.progressBar()->isVisibleTo(&view), !time.isEmpty());
        if (!time.isEmpty())
            QCOMPARE(view.progressBar()->fraction(), 42.9 / 195.0);
    }

    void accentedCapitalsShowWhole_data()
    {
        // The scale handed to the line check: 1 and 2 both have to keep the accents whole.
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }
    // "Ísbrú" never reads "İsbrú": the title, artist and album lines are as tall as their accented capitals.
    void accentedCapitalsShowWhole()
    {
        QFETCH(qreal, ratio);
        const QByteArray song =
            "file: A/01.flac\nTitle: Ísbrú\nArtist: Élan\nAlbum: Åland Ñandú\nPos: 0\nId: 1\nOK\n";
        // The queue here holds only this one entry, at position 0 with id 1, matching the status
        // that kPlayingFrost reports.
        ScriptedPlayer player(song, "file: A/01.flac\nTitle: Ísbrú\nTime: 10\nPos: 0\nId: 1\nOK\n");
        player.script(kPlayingFrost);
        player.refresh();
        MiniPlayerView view(player.model.get(), {});
        view.show();
        // Waits because the labels take the song only once the shown view has been updated.
        QTRY_COMPARE(view.findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Ísbrú"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("album"))->text(), QStringLiteral("Åland Ñandú"));
        // Returns a description of each text line drawn shorter than its glyphs; these are joined
        // into the failure message.
        const QStringList cut = test::linesCutShort(&view, ratio);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // The screenshot is saved only at scale 1, so one image is kept per run.
        if (ratio == 1)
            QVERIFY(test::saveScreenshot(view.grab().toImage(), QStringLiteral("mini-player-accents.png")));
    }

    void panelsAreExclusive()
    {
        auto player = playingFrost();
        // Served so that opening the lyrics panel gets an answer instead of a failed lookup.
        m_web->serveJson("/api/get", lyricsJson("words", nullptr));
        MiniPlayerView view(player->model.get(), {});
        view.show();
        // Measured before any panel opens, so it is the height that closing every panel has to
        // give back.
        const int closedHeight = view.sizeHint().height();
        auto *queueButton = view.findChild<SymbolButton *>(QStringLiteral("queueToggle"));
        auto *lyricsButton = view.findChild<SymbolButton *>(QStringLiteral("lyricsToggle"));

        queueButton->click();
        QVERIFY(view.showQueue() && !view.showLyrics());
        // The toggle of the open panel is drawn white.
        QCOMPARE(queueButton->color(), QColor(Qt::white));
        // The queue panel adds more than 200 px to the view's preferred height.
        QVERIFY(view.sizeHint().height() > closedHeight + 200);

        lyricsButton->click();
        QVERIFY(!view.showQueue() && view.showLyrics());
        // Switching to lyrics removes the queue panel altogether, not just hiding it.
        QVERIFY(!view.queuePanel());
        QCOMPARE(lyricsButton->color(), QColor(Qt::white));
        QVERIFY(queueButton->color() != QColor(Qt::white));

        queueButton->click();
        QVERIFY(view.showQueue() && !view.showLyrics());
        // A second click on the open panel's toggle closes it, leaving neither panel open and the
        // view back at its closed height.
        queueButton->click();
        QVERIFY(!view.showQueue() && !view.showLyrics());
        QCOMPARE(view.sizeHint().height(), closedHeight);
    }

    void transportButtonsCallThePlayer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("command");
        QTest::newRow("previous") << QStringLiteral("previous") << QStringLiteral("previous");
        // While playing, play/pause sends "pause 1", an explicit pause and not a toggle.
        QTest::newRow("play/pause while playing") << QStringLiteral("playPause") << QStringLiteral("pause 1");
        QTest::newRow("next") << QStringLiteral("next") << QStringLiteral("next");
    }

    void transportButtonsCallThePlayer()
    {
        QFETCH(QString, button);
        QFETCH(QString, command);
        auto player = playingFrost();
        MiniPlayerView view(player->model.get(), {});
        // The pause symbol confirms the view read the playing state before the click.
        QCOMPARE(view.findChild<SymbolButton *>(QStringLiteral("playPause"))->symbol(),
                 QStringLiteral("pause.fill"));
        // Throws away the lines sent so far, so only commands caused by the click are checked.
        player->newLines();
        view.findChild<QAbstractButton *>(button)->click();
        QStringList sent;
        // Accumulates across reads, since the command may arrive after a few event-loop turns.
        QTRY_VERIFY((sent += player->newLines()).contains(command));
    }

    void closeControlCallsOnClose()
    {
        auto player = playingFrost();
        int closes = 0;
        // The callback handed to the view is its only way to close; the count shows the click
        // calls it exactly once.
        MiniPlayerView view(player->model.get(), [&closes] { ++closes; });
        view.findChild<QAbstractButton *>(QStringLiteral("close"))->click();
        QCOMPARE(closes, 1);
    }

    void queueOpensOnTheCurrentRowAndFollowsIt()
    {
        QByteArray queue;
        // Thirty entries are enough to make the queue list scroll; each id is its position plus
        // one.
        for (int pos = 0; pos < 30; ++pos)
            queue += QStringLiteral("file: Q/%1.flac\nTitle: Song %1\nTime: 10\nPos: %1\nId: %2\n")
                         .arg(pos)
                         .arg(pos + 1)
                         .toUtf8();
        queue += "OK\n";
        // The current-song reply for a given queue position, built in the same form as the queue
        // entries.
        const auto song = [](int pos) {
            return QStringLiteral("file: Q/%1.flac\nTitle: Song %1\nPos: %1\nId: %2\nOK\n")
                .arg(pos)
                .arg(pos + 1)
                .toUtf8();
        };
        // The status still names song 0, yet the panel centres position 20, the Pos of this
        // current-song reply.
        ScriptedPlayer player(song(20), queue);
        player.script(kPlayingFrost);
        player.refresh();
        MiniPlayerView view(player.model.get(), {});
        view.show();
        // The list needs real geometry before a scroll value means anything.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.toggleQueue();
        MiniQueuePanel *panel = view.queuePanel();
        QScrollBar *bar = panel->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->value() > 0);
        // The first placement jumps straight to the row; only later changes animate.
        QVERIFY(!panel->isScrolling()); // placed at once
        QCOMPARE(std::optional<int>(bar->value()), panel->centredScrollValue(20));

        // Whether the scroll is animated, seen right after the panel took up the change.
        std::optional<bool> animated;
        // The panel is the context object, and its own handler was connected earlier, so this runs
        // after it and sees whether the change started an animation.
        connect(player.model.get()->nowPlaying(), &NowPlaying::currentPosChanged, panel,
                [&] { animated = panel->isScrolling(); });
        // Scripts a new current song, position 5, while the status stays the same.
        player.script(kPlayingFrost, song(5));
        player.refresh();
        QCOMPARE(animated, std::optional<bool>(true));
        QTRY_VERIFY(!panel->isScrolling());
        const QRect row = panel->listView()->visualRect(panel->model()->index(5));
        // After the animation, row 5's centre is within 1 px of the viewport's middle.
        QVERIFY(qAbs(row.center().y() - panel->listView()->viewport()->height() / 2) <= 1);
    }

    void theQueueScrollBarIsLightOnTheDarkPanel()
    {
        QByteArray queue;
        for (int pos = 0; pos < 30; ++pos)
            queue += QStringLiteral("file: Q/%1.flac\nTitle: Song %1\nTime: 10\nPos: %1\nId: %2\n")
                         .arg(pos)
                         .arg(pos + 1)
                         .toUtf8();
        queue += "OK\n";
        // The current song is position 0, so the list starts at the top with the scroll bar at its
        // lowest value.
        ScriptedPlayer player(QByteArray("file: Q/0.flac\nTitle: Song 0\nPos: 0\nId: 1\nOK\n"), queue);
        player.script(kPlayingFrost);
        player.refresh();
        // A main window lets the controller show its panel the way the application does.
        OneMainWindow main;
        main.controller.show(player.model.get());
        QWidget *panel = main.controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        auto *view = panel->findChild<MiniPlayerView *>();
        view->toggleQueue();
        QScrollBar *bar = view->queuePanel()->listView()->verticalScrollBar();
        // Waits until the bar is visible and has a range, so there is a knob to measure.
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);

        // Drawn over the panel's dark glass: a knob that stands out, and nothing as light as a groove or
        // a handle of the desktop's light look.
        const QRect onPanel(bar->mapTo(panel, QPoint(0, 0)), bar->size());
        const QImage shown = panel->grab(onPanel).toImage();
        int lightest = 0;
        int knob = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int lightness = shown.pixelColor(x, y).lightness();
                lightest = std::max(lightest, lightness);
                // HSL lightness runs from 0 to 255; pixels above 70 are taken as the knob.
                knob += lightness > 70 ? 1 : 0;
            }
        }
        // Nothing in the bar reaches 170, so no light groove or handle is drawn; the failure
        // message names the lightest value found.
        QVERIFY2(lightest < 170, qPrintable(QString::number(lightest)));
        QVERIFY(knob > 0);
        test::saveScreenshot(panel->grab().toImage(), QStringLiteral("mini-player-queue-scroll-bar.png"));
        main.controller.close();
    }

    // --- the lyrics panel ---

    void lyricsParser_data()
    {
        QTest::addColumn<ParserRow>("row");
        // Leading blanks mean the line does not start with a tag, so it is skipped.
        QTest::newRow("indented line skipped") << ParserRow{QStringLiteral("  [00:05.00]indented"), {}};
        QTest::newRow("minutes and seconds with hundredths")
            << ParserRow{QStringLiteral("[00:12.50]word"), {{0, 12.5, QStringLiteral("word")}}};
        QTest::newRow("three numbers skipped") << ParserRow{QStringLiteral("[1:2:3]x"), {}};
        // A tag with nothing after it still makes a line, with empty text.
        QTest::newRow("nothing after the tag") << ParserRow{QStringLiteral("[00:05]"), {{0, 5, QString()}}};
        QTest::newRow("fraction that is not digits skipped") << ParserRow{QStringLiteral("[00:05.5x]a"), {}};
        QTest::newRow("line numbers count skipped lines, text trimmed of blanks and tabs")
            << ParserRow{QStringLiteral("[ar:Someone]\n[01:02.25] \tsung\t \nplain\n[02:00.00]end"),
                         {{1, 62.25, QStringLiteral("sung")}, {3, 120, QStringLiteral("end")}}};
    }

    void lyricsParser()
    {
        QFETCH(ParserRow, row);
        // Static parser, tested with no panel or player.
        const QList<SyncedLine> lines = MiniLyricsPanel::parseSyncedLyrics(row.lrc);
        QCOMPARE(lines.size(), row.lines.size());
        for (int n = 0; n < lines.size(); ++n) {
            QCOMPARE(lines[n].id, row.lines[n].id);
            // QCOMPARE on doubles is a fuzzy comparison, so 62.25 and 120 match despite
            // floating-point arithmetic.
            QCOMPARE(lines[n].time, row.lines[n].time);
            QCOMPARE(lines[n].text, row.lines[n].text);
        }
    }

    void lyricsShowWhatTheResultHolds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("text");
        // Instrumental with no text goes to the no-lyrics page.
        QTest::newRow("instrumental without text")
            << lyricsJson(nullptr, nullptr, true) << QStringLiteral("noLyrics")
            << QStringLiteral("No lyrics found");
        // An empty synced text falls back to the plain lyrics.
        QTest::newRow("empty timed lyrics with plain ones")
            << lyricsJson("plain words", "") << QStringLiteral("plain") << QStringLiteral("plain words");
        // A timed line with no text is shown as a musical note (U+266A).
        QTest::newRow("timed lines, an empty one as a note")
            << lyricsJson("a", "[00:00.50]first\n[00:00.90]\n[00:05.00]third") << QStringLiteral("synced")
            << QStringLiteral("first|\u266a|third");
        // An answer without any of the expected fields counts as nothing found.
        QTest::newRow("nothing found")
            << QByteArray("{\"other\":1}") << QStringLiteral("noLyrics") << QStringLiteral("No lyrics found");
    }

    void lyricsShowWhatTheResultHolds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, page);
        QFETCH(QString, text);
        m_web->serveJson("/api/get", answer);
        auto player = playingFrost();
        MiniPlayerView view(player->model.get(), {});
        view.toggleLyrics();
        MiniLyricsPanel *lyrics = view.lyricsPanel();
        // Right after opening, the request is still pending, so the loading page shows.
        QCOMPARE(lyrics->pageName(), QStringLiteral("loading"));
        QTRY_VERIFY(!lyrics->isLoading());
        QCOMPARE(lyrics->pageName(), page);
        if (page == QLatin1String("synced")) {
            QStringList rows;
            for (int n = 0; n < lyrics->syncedView()->lines().size(); ++n)
                rows.append(lyrics->syncedView()->rowText(n));
            QCOMPARE(rows.join(QLatin1Char('|')), text);
            // Lines start at 0.5, 0.9 and 5.0 s; at 1 s the latest one already begun is index 1,
            // at 0.9 s.
            QCOMPARE(lyrics->syncedView()->currentIndex(), std::optional<int>(1)); // 1 s into the song
        } else {
            QCOMPARE(lyrics
                         ->findChild<QLabel *>(page == QLatin1String("plain")
                                                   ? QStringLiteral("plainText")
                                                   : QStringLiteral("noLyricsText"))
                         ->text(),
                     text);
        }
    }

    void lyricsAreLookedUpOncePerArtistAndTitle()
    {
        m_web->serveJson("/api/get", lyricsJson("words", nullptr));
        auto player = playingFrost();
        MiniPlayerView view(player->model.get(), {});
        // Building the view sends no request while the lyrics panel is closed.
        QCOMPARE(m_web->requestCount("/api/get"), 0); // nothing while the panel is closed

        view.toggleLyrics();
        // The lookup key is artist and title joined by a dash.
        QCOMPARE(view.lyricsPanel()->lastLyricsTrack(), QStringLiteral("Aurora-Frost"));
        QTRY_VERIFY(!view.lyricsPanel()->isLoading());
        // Closing and reopening keeps the answer already shown, without asking again.
        view.toggleLyrics();
        view.toggleLyrics();
        QCOMPARE(view.lyricsPanel()->pageName(), QStringLiteral("plain"));

        // Another version of the song: another file, the same artist and title.
        QSignalSpy started(view.lyricsPanel()->lookup(), &LyricsLookup::lookupStarted);
        // A different file with the same artist and title is the same key, so no lookup starts.
        player->script(kPlayingFrost,
                       QByteArray("file: B/01.flac\nTitle: Frost\nArtist: Aurora\nPos: 0\nId: 1\nOK\n"));
        player->refresh();
        // A song change's lookup is posted, not run at once, so the posted events must run before
        // counting.
        letPostedEventsRun();
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_web->requestCount("/api/get"), 1);
        QCOMPARE(view.lyricsPanel()->pageName(), QStringLiteral("plain"));

        // The next song is looked up with its own artist and title, once the whole poll is in.
        player->script(kPlayingFrost,
                       QByteArray("file: A/02.flac\nTitle: Thaw\nArtist: Aurora\nPos: 1\nId: 2\nOK\n"));
        player->refresh();
        QTRY_COMPARE(started.count(), 1);
        QCOMPARE(view.lyricsPanel()->lastLyricsTrack(), QStringLiteral("Aurora-Thaw"));
    }

    void aSongWithoutNameIsLookedUpOnce()
    {
        // The service answers with neither plain nor synced lyrics.
        m_web->serveJson("/api/get", lyricsJson(nullptr, nullptr));
        // An empty title and no artist give the key "-".
        ScriptedPlayer player("file: x.flac\nTitle: \nPos: 0\nId: 1\nOK\n", kQueue);
        player.script(kPlayingFrost);
        player.refresh();
        MiniPlayerView view(player.model.get(), {});
        view.toggleLyrics();
        QCOMPARE(view.lyricsPanel()->lastLyricsTrack(), QStringLiteral("-"));
        QTRY_VERIFY(!view.lyricsPanel()->isLoading());
        // Every request to the fixture counts, whatever its route.
        const int requests = int(m_web->requests().size());
        QVERIFY(requests > 0);
        // Reopening for the same empty key must not send another request.
        view.toggleLyrics();
        view.toggleLyrics();
        letPostedEventsRun();
        QCOMPARE(int(m_web->requests().size()), requests);
    }

    // --- the window ---

    void toggleOpensAndClosesAndRestoresTheMainWindow()
    {
        auto player = playingFrost();
        QWidget first;
        QWidget second;
        first.show();
        second.show();
        MiniPlayerWindowController controller;
        // Two candidate windows; only the first is minimised.
        controller.setMainWindows([&] { return QList<QWidget *>{&first, &second}; });
        QSignalSpy shown(&controller, &MiniPlayerWindowController::shownChanged);

        controller.toggle(player->model.get());
        QVERIFY(controller.isShown());
        QVERIFY(first.isMinimized());
        QVERIFY(!second.isMinimized());
        QWidget *panel = controller.panel();
        // The panel is a frameless, always-on-top tool window that takes no focus and has a
        // see-through background.
        QVERIFY(panel->windowFlags() & Qt::Tool);
        QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(panel->width(), 320);

        // The panel's height follows the view.
        const int height = panel->height();
        // Opening the queue grows the view, and the panel follows its height.
        panel->findChild<MiniPlayerView *>()->toggleQueue();
        QTRY_VERIFY(panel->height() > height + 200);

        // A guard pointer that turns null once the panel is deleted; the wait below allows the
        // deletion to happen during a later event-loop turn.
        QPointer<QWidget> closing(panel);
        controller.toggle(player->model.get());
        QVERIFY(!controller.isShown());
        QVERIFY(!first.isMinimized());
        QTRY_VERIFY(closing.isNull());
        // Exactly two changes: shown, then hidden.
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.at(0).at(0).toBool(), true);
        QCOMPARE(shown.at(1).at(0).toBool(), false);
    }

    void eachClosePathRestoresTheWindowOnce_data()
    {
        // Both ways of closing have to restore the main window exactly once.
        QTest::addColumn<bool>("byViewControl");
        QTest::newRow("the view's close control") << true;
        QTest::newRow("close()") << false;
    }

    void eachClosePathRestoresTheWindowOnce()
    {
        QFETCH(bool, byViewControl);
        auto player = playingFrost();
        OneMainWindow mainWindow;
        // The bindings refer to the members of mainWindow, not to copies.
        auto &[window, controller] = mainWindow;
        controller.show(player->model.get());
        QVERIFY(window.isMinimized());
        if (byViewControl)
            controller.panel()->findChild<QAbstractButton *>(QStringLiteral("close"))->click();
        else
            controller.close();
        // The panel is gone at once, not after an event-loop turn.
        QVERIFY(!controller.panel());
        QVERIFY(!window.isMinimized());

        // Restored once: a later close leaves a window minimised since alone.
        window.showMinimized();
        controller.close();
        QVERIFY(window.isMinimized());

        // The next toggle builds a new panel.
        controller.toggle(player->model.get());
        QVERIFY(controller.isShown());
    }

    void nothingQualifiesNothingIsMinimised()
    {
        auto player = playingFrost();
        QWidget minimised;
        // One window is already minimised and the other was never shown; neither qualifies, so
        // none is minimised and closing leaves both as they were.
        minimised.showMinimized();
        QWidget hidden;
        MiniPlayerWindowController controller;
        controller.setMainWindows([&] { return QList<QWidget *>{&minimised, &hidden}; });
        controller.show(player->model.get());
        QVERIFY(!controller.minimizedWindow());
        controller.close();
        QVERIFY(minimised.isMinimized());
        QVERIFY(!hidden.isVisible());
    }

    void showWhileShownOnlyRaises()
    {
        // Two players let the test tell which model the panel keeps.
        auto first = playingFrost();
        auto second = playingFrost();
        MiniPlayerWindowController controller;
        controller.show(first->model.get());
        QWidget *panel = controller.panel();
        // A second show keeps the same panel and its view's first model, yet the controller now
        // holds the second model.
        controller.show(second->model.get());
        QCOMPARE(controller.panel(), panel);
        QCOMPARE(panel->findChild<MiniPlayerView *>()->vm(), first->model.get());
        QCOMPARE(controller.vm(), second->model.get());
    }

    void withoutAPlayerStateTheToggleDoesNothing()
    {
        auto player = playingFrost();
        MiniPlayerWindowController controller;
        // With nothing shown, a toggle without a model does nothing.
        controller.toggle(nullptr);
        QVERIFY(!controller.panel());
        controller.show(player->model.get());
        // While shown, a toggle without a model leaves the panel open.
        controller.toggle(nullptr);
        QVERIFY(controller.isShown());
    }

    void thePanelGoesWithItsPlayerState()
    {
        auto player = playingFrost();
        OneMainWindow mainWindow;
        auto &[window, controller] = mainWindow;
        controller.show(player->model.get());
        QPointer<QWidget> panel(controller.panel());
        QSignalSpy shown(&controller, &MiniPlayerWindowController::shownChanged);
        // Destroying the player destroys its model; the panel goes with it at once, shownChanged
        // fires once, and the main window is restored, after an event-loop turn.
        player.reset();
        QVERIFY(panel.isNull());
        QVERIFY(!controller.isShown());
        QCOMPARE(shown.count(), 1);
        QTRY_VERIFY(!window.isMinimized());
    }

    void draggingTheBackgroundMovesThePanel()
    {
        auto player = playingFrost();
        MiniPlayerWindowController controller;
        controller.show(player->model.get());
        QWidget *panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QPoint start = panel->pos();
        // The margin above the cover is background.
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(160, 4));
        // A move by (40, 26) from the press point moves the panel by the same offset.
        QTest::mouseMove(panel, QPoint(200, 30));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(200, 30));
        QTRY_COMPARE(panel->pos(), start + QPoint(40, 26));
        // The saved frame is stored as base64 text of saved geometry; restoring it into a probe
        // widget checks the stored position.
        const QByteArray saved = QByteArray::fromBase64(
            QSettings().value(MiniPlayerWindowController::frameKey()).toString().toLatin1());
        QWidget probe;
        QVERIFY(probe.restoreGeometry(saved));
        QCOMPARE(probe.pos(), start + QPoint(40, 26));
    }

    void theFrameIsKeptForTheNextPanel()
    {
        auto player = playingFrost();
        {
            MiniPlayerWindowController controller;
            controller.show(player->model.get());
            QWidget *panel = controller.panel();
            // With no saved frame, the panel opens centred on the primary screen's available area,
            // within 1 px.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QVERIFY(qAbs(panel->geometry().center().x() - screen.center().x()) <= 1);
            QVERIFY(qAbs(panel->geometry().center().y() - screen.center().y()) <= 1);
            panel->move(40, 50);
            QTRY_COMPARE(panel->pos(), QPoint(40, 50));
            // Closing saves the frame to the settings.
            controller.close();
        }
        QVERIFY(!QSettings().value(MiniPlayerWindowController::frameKey()).toString().isEmpty());
        MiniPlayerWindowController next;
        next.show(player->model.get());
        // The next panel opens where the previous one was moved.
        QCOMPARE(next.panel()->pos(), QPoint(40, 50));
        next.close();

        // A text that cannot be restored centres the panel.
        QSettings().setValue(MiniPlayerWindowController::frameKey(), QStringLiteral("not a frame"));
        next.show(player->model.get());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(next.panel()->geometry().center().x() - screen.center().x()) <= 1);
    }
};

// The moc include after this supplies the meta-object code for the Q_OBJECT class in this file,
// which the slots need in order to run as tests.
QUENLARK_TEST_MAIN(TestMiniPlayer)
#include "tst_miniplayer.moc"
