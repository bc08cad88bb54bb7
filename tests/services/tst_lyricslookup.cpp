/*
 * Tests the pieces behind a lyrics panel: LyricsSync's choice of the current line and its marking
 * of lines around it, and LyricsLookup feeding a LyricsState through its started and finished
 * signals. The look-up cases cover the key guard that skips nameless or repeated songs, and how
 * each kind of answer maps to panel content and badge. They also cover panels sharing one
 * in-flight look-up through a common LookUps, and the dropping of results that are stale or whose
 * look-up is gone.
 */
#include "services/Endpoints.h"
#include "services/LyricsLookup.h"
#include "services/LyricsState.h"
#include "services/LyricsSync.h"
#include "support/HttpFixture.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <array>

#include <cmath>
#include <memory>

using test::HttpFixture;
using Content = LyricsState::PanelContent;
using Badge = LyricsState::Badge;
using Marking = LyricsSync::LineMarking;

namespace {

// Lines with ids 0, 1, 2 and so on and text "line N", at the given times in the given order.
QList<SyncedLine> linesAt(std::initializer_list<double> times)
{
    QList<SyncedLine> lines;
    for (double time : times)
        lines.append({int(lines.size()), time, QStringLiteral("line %1").arg(lines.size())});
    return lines;
}

// A panel's lyrics state fed by one look-up, as the panel feeds its own.
struct Panel {
    // The look-up reads the song through a callable on every fetch, so assigning song changes the
    // key of the next fetchIfNeeded. lookup is declared last so it is built after song and state
    // and destroyed before them.
    explicit Panel(LyricsSong song, LyricsService::LookUps lookUps = {})
        : song(std::move(song)),
          lookup(
              LyricsLookup::panelKeys(), [this] { return this->song; }, std::move(lookUps))
    {
        // beginLookup runs directly on the start signal, so loading is already set when
        // fetchIfNeeded returns.
        QObject::connect(&lookup, &LyricsLookup::lookupStarted, [this] { state.beginLookup(); });
        QObject::connect(
            &lookup, &LyricsLookup::lookupFinished,
            [this](const std::optional<LyricsResult> &result) { state.applyPanelResult(result); });
    }

    LyricsSong song;
    LyricsState state;
    LyricsLookup lookup;
};

const LyricsSong kSong{QStringLiteral("Blue Owl"), QStringLiteral("Night Songs"),
                       QStringLiteral("Night Songs"), 215};

// One expected outcome: the exact and search replies, whether a search must happen, and the
// panel's resulting content, badge, number of timed lines and plain text.
struct Case {
    HttpFixture::Reply exact;
    HttpFixture::Reply search;
    bool searched = false;
    Content content = Content::Empty;
    Badge badge = Badge::None;
    int syncedLines = 0;
    std::optional<QString> plain;
};

HttpFixture::Reply json(const char *body)
{
    return HttpFixture::Reply(200, QByteArray(body));
}

// A not-found exact answer, used wherever the search must follow.
const HttpFixture::Reply kNotFound(404, "{\"code\":404,\"name\":\"TrackNotFound\"}");

} // namespace

Q_DECLARE_METATYPE(Case)
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

class TestLyricsLookup : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

private Q_SLOTS:
    // No default routes: each look-up test serves the answers it needs.
    void init() { server = test::openServiceFixture({Endpoints::Service::Lrclib}); }

    void cleanup() { test::closeServiceFixture(server); }

    // currentLineIndex walks the list from the front and keeps the last line whose time is not
    // after elapsed, stopping at the first line that is later or has a NaN time. With times 10,
    // 30, 20 and 25 s elapsed, 10 is taken, 30 stops the scan and 20 is never reached, giving 0. A
    // NaN elapsed, a NaN first time or no lines give none.
    void currentLineIndexScansInListOrder_data()
    {
        QTest::addColumn<QList<SyncedLine>>("lines");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<std::optional<int>>("index");
        const QList<SyncedLine> ordered = linesAt({10, 20, 30});
        QTest::newRow("before the first line") << ordered << 9.9 << std::optional<int>();
        QTest::newRow("at the first line") << ordered << 10.0 << std::optional<int>(0);
        QTest::newRow("just before the third") << ordered << 29.9 << std::optional<int>(1);
        QTest::newRow("long after the last") << ordered << 1000.0 << std::optional<int>(2);
        QTest::newRow("times out of order stop at the first later one")
            << linesAt({10, 30, 20}) << 25.0 << std::optional<int>(0);
        QTest::newRow("a time that is not a number stops the scan")
            << linesAt({10, std::nan(""), 20}) << 25.0 << std::optional<int>(0);
        QTest::newRow("elapsed not a number") << ordered << double(std::nan("")) << std::optional<int>();
        QTest::newRow("first time not a number")
            << linesAt({std::nan(""), 20}) << 25.0 << std::optional<int>();
        QTest::newRow("no lines") << QList<SyncedLine>() << 25.0 << std::optional<int>();
    }
    void currentLineIndexScansInListOrder()
    {
        QFETCH(QList<SyncedLine>, lines);
        QFETCH(double, elapsed);
        QFETCH(std::optional<int>, index);
        QCOMPARE(LyricsSync::currentLineIndex(lines, elapsed), index);
    }

    // Positions before the current one are past, the current one current, later ones future; with
    // no current line every line is future.
    void linesAreMarkedByPosition()
    {
        QCOMPARE(LyricsSync::marking(0, 1), Marking::Past);
        QCOMPARE(LyricsSync::marking(1, 1), Marking::Current);
        QCOMPARE(LyricsSync::marking(2, 1), Marking::Future);
        for (int position : {0, 1, 2})
            QCOMPARE(LyricsSync::marking(position, std::nullopt), Marking::Future); // before the first line
    }

    // The key is artist and title joined by a bar, so a song with neither is skipped without a
    // request, and changing only the album keeps the key and is skipped too.
    void guardSkipsSongWithoutNameAndRepeatedKey()
    {
        server->serveJson("/api/get", "{\"plainLyrics\":\"words\"}");
        Panel panel({{}, {}, QStringLiteral("Album"), 100});
        QSignalSpy started(&panel.lookup, &LyricsLookup::lookupStarted);
        QVERIFY(!panel.lookup.fetchIfNeeded()); // the key is "|"
        QCOMPARE(panel.lookup.lastFetchedTrack(), QString());

        panel.song = kSong;
        QVERIFY(panel.lookup.fetchIfNeeded());
        QCOMPARE(panel.lookup.lastFetchedTrack(), QStringLiteral("Blue Owl|Night Songs"));
        // QTRY_VERIFY then waits until the answer has arrived.
        QVERIFY(panel.state.loading);
        QTRY_VERIFY(!panel.state.loading);

        panel.song.album = QStringLiteral("Another Album"); // same artist and title: same key
        QVERIFY(!panel.lookup.fetchIfNeeded());
        QCOMPARE(started.count(), 1);
        QCOMPARE(server->requestCount("/api/get"), 1);
        QCOMPARE(panel.state.plainLyrics, QStringLiteral("words"));
    }

    // An exact record without lyrics ends the look-up with nothing to show. An instrumental record
    // with timed text shows the instrumental note yet keeps the Synced badge and its two lines. An
    // empty line after a tag still counts as a timed line. Timed text with no time tag gives no
    // lines and no Synced badge, leaving the plain text or the instrumental note. An empty plain
    // text is still shown as Plain.
    void resultHandlingOfThePanel_data()
    {
        QTest::addColumn<Case>("row");
        const HttpFixture::Reply noHit = json("[]");
        QTest::newRow("exact answer without lyrics: no search, nothing to show")
            << Case{json("{\"instrumental\":false}"), noHit, false, Content::NoLyrics, Badge::None, 0, {}};
        QTest::newRow("no exact answer, a search hit is shown")
            << Case{kNotFound,
                    json("[{\"plainLyrics\":\"found words\"}]"),
                    true,
                    Content::Plain,
                    Badge::Unsynced,
                    0,
                    QStringLiteral("found words")};
        QTest::newRow("nothing anywhere")
            << Case{kNotFound, noHit, true, Content::NoLyrics, Badge::None, 0, {}};
        QTest::newRow("timed and instrumental: the note with the Synced badge")
            << Case{json("{\"instrumental\":true,\"syncedLyrics\":\"[00:01.00]a\\n[00:02.00]b\"}"),
                    noHit,
                    false,
                    Content::Instrumental,
                    Badge::Synced,
                    2,
                    {}};
        QTest::newRow("timed lines") << Case{json("{\"syncedLyrics\":\"[00:01.00]a\\n\\n[00:02.00]\"}"),
                                             noHit,
                                             false,
                                             Content::Synced,
                                             Badge::Synced,
                                             2,
                                             {}};
        QTest::newRow("empty plain text, no timed text: Unsynced and an empty text") << Case{
            json("{\"plainLyrics\":\"\"}"), noHit, false, Content::Plain, Badge::Unsynced, 0, QString()};
        QTest::newRow("untimed timed text with plain text: the plain text")
            << Case{json("{\"syncedLyrics\":\"a\\nb\",\"plainLyrics\":\"a b\"}"),
                    noHit,
                    false,
                    Content::Plain,
                    Badge::Unsynced,
                    0,
                    QStringLiteral("a b")};
        QTest::newRow("untimed timed text, instrumental")
            << Case{json("{\"syncedLyrics\":\"a\\nb\",\"instrumental\":true}"),
                    noHit,
                    false,
                    Content::Instrumental,
                    Badge::None,
                    0,
                    {}};
        QTest::newRow("untimed timed text alone: nothing to show") << Case{
            json("{\"syncedLyrics\":\"[ar:x]\\nb\"}"), noHit, false, Content::NoLyrics, Badge::None, 0, {}};
        QTest::newRow("empty timed text is not parsed")
            << Case{json("{\"syncedLyrics\":\"\"}"), noHit, false, Content::NoLyrics, Badge::None, 0, {}};
    }
    void resultHandlingOfThePanel()
    {
        QFETCH(Case, row);
        server->serve("/api/get", row.exact);
        server->serve("/api/search", row.search);
        Panel panel(kSong);
        QSignalSpy finished(&panel.lookup, &LyricsLookup::lookupFinished);
        QVERIFY(panel.lookup.fetchIfNeeded());
        // Right after the fetch starts, the panel shows Loading with no badge.
        QCOMPARE(panel.state.panelContent(), Content::Loading);
        QCOMPARE(panel.state.badge(), Badge::None);

        QVERIFY(finished.wait());
        QCOMPARE(server->requestCount("/api/search"), row.searched ? 1 : 0);
        QCOMPARE(panel.state.panelContent(), row.content);
        QCOMPARE(panel.state.badge(), row.badge);
        QCOMPARE(panel.state.syncedLines.size(), row.syncedLines);
        QCOMPARE(panel.state.plainLyrics, row.plain);
    }

    // The lyrics panels of three windows ask for the song that starts at the same moment: one look-up's
    // requests go out, and every panel shows its answer. A look-up that has ended is not joined.
    void panelsAskingAtOnceShareOneLookUp_data()
    {
        QTest::addColumn<HttpFixture::Reply>("exact");
        QTest::addColumn<int>("searches");
        QTest::addColumn<std::optional<QString>>("plain");
        QTest::newRow("the exact match")
            << json("{\"plainLyrics\":\"words\"}") << 0 << std::optional<QString>(QStringLiteral("words"));
        QTest::newRow("a search after no exact match")
            << kNotFound << 1 << std::optional<QString>(QStringLiteral("found words"));
    }
    // All three panels call fetchIfNeeded before the event loop runs, so with the same LookUps
    // they join one look-up: one exact request, and one search only when that fails. The later
    // panel asks after the shared look-up has ended and sends its own exact request, raising the
    // count to two.
    void panelsAskingAtOnceShareOneLookUp()
    {
        QFETCH(HttpFixture::Reply, exact);
        QFETCH(int, searches);
        QFETCH(std::optional<QString>, plain);
        server->serve("/api/get", exact);
        server->serveJson("/api/search", "[{\"plainLyrics\":\"found words\"}]");
        const LyricsService::LookUps lookUps;
        std::array<std::unique_ptr<Panel>, 3> windows;
        for (auto &panel : windows) {
            panel = std::make_unique<Panel>(kSong, lookUps);
            QVERIFY(panel->lookup.fetchIfNeeded());
        }
        for (const auto &panel : windows) {
            QTRY_VERIFY(!panel->state.loading);
            QCOMPARE(panel->state.plainLyrics, plain);
        }
        QCOMPARE(server->requestCount("/api/get"), 1);
        QCOMPARE(server->requestCount("/api/search"), searches);

        Panel later(kSong, lookUps);
        QVERIFY(later.lookup.fetchIfNeeded());
        QTRY_VERIFY(!later.state.loading);
        QCOMPARE(server->requestCount("/api/get"), 2);
    }

    void lateResultOfAnEarlierKeyIsDropped()
    {
        // Only the first song's query, with an empty album and 100 s, answers after 200 ms; any
        // other query falls to the next rule and answers after 1000 ms.
        const QByteArray first = "artist_name=Blue%20Owl&track_name=First&album_name=&duration=100";
        server->serve("/api/get", first, json("{\"plainLyrics\":\"first\"}").delayed(200));
        server->serve("/api/get", json("{\"plainLyrics\":\"second\"}").delayed(1000));
        Panel panel({QStringLiteral("Blue Owl"), QStringLiteral("First"), {}, 100});
        QSignalSpy finished(&panel.lookup, &LyricsLookup::lookupFinished);
        QVERIFY(panel.lookup.fetchIfNeeded());
        // Changing the title changes the key, so the second fetch starts while the first is still
        // pending.
        panel.song.title = QStringLiteral("Second");
        QVERIFY(panel.lookup.fetchIfNeeded());

        // The first answer comes back long before the second, and is not delivered.
        QVERIFY(finished.wait(10000));
        // The wait returns on the first delivery, which is the second song's, and it stays the
        // only one.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(panel.state.plainLyrics, QStringLiteral("second"));
        QCOMPARE(server->requestCount("/api/get"), 2);
    }

    // The look-up is destroyed while its delayed answer is still pending; the witness uses the
    // same LookUps and the same song.
    void resultForADestroyedLookupIsDropped()
    {
        server->serve("/api/get", json("{\"plainLyrics\":\"late\"}").delayed(100));
        bool delivered = false;
        const LyricsService::LookUps lookUps;
        {
            LyricsLookup lookup(
                LyricsLookup::panelKeys(), [] { return kSong; }, lookUps);
            // Connected with the test object as context, so only an emission from the destroyed
            // look-up could set the flag.
            connect(&lookup, &LyricsLookup::lookupFinished, this, [&delivered] { delivered = true; });
            QVERIFY(lookup.fetchIfNeeded());
        }
        // A second look-up of the same song proves the first one's answer has come back (and was not
        // delivered through the destroyed object).
        LyricsLookup witness(
            LyricsLookup::panelKeys(), [] { return kSong; }, lookUps);
        QSignalSpy finished(&witness, &LyricsLookup::lookupFinished);
        QVERIFY(witness.fetchIfNeeded());
        QVERIFY(finished.wait());
        QVERIFY(!delivered);
    }
};

QUENLARK_TEST_MAIN(TestLyricsLookup)
#include "tst_lyricslookup.moc"
