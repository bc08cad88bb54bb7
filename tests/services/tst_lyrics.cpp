/*
 * Tests the lyrics service against an HTTP fixture for lrclib. It covers the exact-match request
 * built from artist, title, album and whole-second duration, and the fall-back to a search when
 * that fails or the duration is unusable. It also checks which search answers count as a hit, and
 * how LRC time tags and timed lines are parsed. init serves a full exact record and a search list
 * by default, and tests replace either route with the answer they need.
 */
#include "services/Endpoints.h"
#include "services/LyricsService.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
Q_DECLARE_METATYPE(test::HttpFixture::Reply)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Exact look-up query: artist, track, album and duration in that order, spaces as %20 and the
// album's ampersand as %26.
const QByteArray kExactTarget =
    "/api/"
    "get?artist_name=Blue%20Owl&track_name=Night%20Songs&album_name=Night%20Songs%20%26%20Other%20Stories"
    "&duration=215";
// The search sends only track and artist, in that order.
const QByteArray kSearchTarget = "/api/search?track_name=Night%20Songs&artist_name=Blue%20Owl";

QByteArray reply(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/lrclib/") + QLatin1String(name));
}

// Looks up the fixed song with a newly constructed default LookUps and the given duration in
// seconds.
std::optional<LyricsResult> lookUp(double duration)
{
    return run(LyricsService::fetchLyrics(LyricsService::LookUps(), QStringLiteral("Blue Owl"),
                                          QStringLiteral("Night Songs"),
                                          QStringLiteral("Night Songs & Other Stories"), duration));
}

// "id@time text" per line, the time to the millisecond, for comparing parses at a glance.
QStringList described(const QList<SyncedLine> &lines)
{
    QStringList out;
    for (const SyncedLine &line : lines)
        out.append(QString::number(line.id) + QLatin1Char('@') + QString::number(line.time, 'f', 3) +
                   QLatin1Char(' ') + line.text);
    return out;
}

} // namespace

class LyricsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    void init()
    {
        server = test::openServiceFixture({Endpoints::Service::Lrclib});
        server->serveJson("/api/get", reply("get.json"));
        server->serveJson("/api/search", reply("search.json"));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void exactMatchRequestAndRecord()
    {
        const std::optional<LyricsResult> lyrics = lookUp(215.9);

        QCOMPARE(targets(), QList<QByteArray>{kExactTarget}); // 215.9 s sent as 215, no search
        QCOMPARE(server->requests().first().header("User-Agent"),
                 QByteArray("Quenlark/1.0 (https://github.com/quenlark/quenlark)"));
        QVERIFY(lyrics);
        QCOMPARE(
            lyrics->plainLyrics,
            QStringLiteral("Lanterns on the water\n\nNight songs, night songs\nNight songs, night songs"));
        // The timed text is handed over raw, header tags included.
        QVERIFY(lyrics->syncedLyrics->startsWith(QLatin1String("[ar:Blue Owl]\n")));
        QCOMPARE(lyrics->instrumental, false);
        QCOMPARE(test::metadataCacheEntryCount(), 0); // lyrics are never cached
    }

    // An exact record without any lyrics still counts as found, so no search follows.
    void exactAnswerWithoutLyricsIsUsed()
    {
        server->serveJson("/api/get", reply("get-no-lyrics.json"));
        const std::optional<LyricsResult> lyrics = lookUp(215);
        QCOMPARE(targets(), QList<QByteArray>{kExactTarget});
        QCOMPARE(lyrics, LyricsResult{}); // nulls are absent, a non-boolean flag is false
    }

    // Each of these failed exact look-ups leads on to the search: an error status, a JSON array
    // where an object is expected, or no answer within the 300 ms time-out set below.
    void failedExactMatchFallsBackToSearch_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("404") << HttpFixture::Reply(404, "{\"code\":404,\"name\":\"TrackNotFound\"}");
        QTest::newRow("500") << HttpFixture::Reply(500);
        QTest::newRow("array root") << HttpFixture::Reply(200, "[]");
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    void failedExactMatchFallsBackToSearch()
    {
        QFETCH(HttpFixture::Reply, answer);
        WebClient::setTransferTimeout(300ms);
        server->serve("/api/get", answer);

        const std::optional<LyricsResult> lyrics = lookUp(215);
        QCOMPARE(targets(), QList<QByteArray>({kExactTarget, kSearchTarget}));
        QCOMPARE(server->requests().last().header("User-Agent"),
                 QByteArray("Quenlark/1.0 (https://github.com/quenlark/quenlark)"));
        QVERIFY(lyrics);
        QCOMPARE(lyrics->plainLyrics, QStringLiteral("Live lanterns")); // the first hit, whatever it is
        QCOMPARE(lyrics->syncedLyrics, std::nullopt);
    }

    // Durations that cannot be sent as whole seconds (NaN, infinite, negative or too large) skip
    // the exact request entirely, and the search alone still finds lyrics.
    void durationThatIsNoSignatureGoesStraightToSearch_data()
    {
        QTest::addColumn<double>("duration");
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("negative") << -3.0;
        QTest::newRow("beyond whole numbers") << 1e12;
    }
    void durationThatIsNoSignatureGoesStraightToSearch()
    {
        QFETCH(double, duration);
        QVERIFY(lookUp(duration));
        QCOMPARE(targets(), QList<QByteArray>{kSearchTarget});
    }

    // No result when the search list is empty, or has any element that is not an object even with
    // a usable object first. The same holds when the root is an object, the status is an error, or
    // the connection drops.
    void searchWithoutUsableHitGivesNone_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("no hits") << HttpFixture::Reply(200, "[]");
        QTest::newRow("a hit that is not an object")
            << HttpFixture::Reply(200, "[{\"plainLyrics\":\"x\"}, 3]");
        QTest::newRow("object root") << HttpFixture::Reply(200, "{\"plainLyrics\":\"x\"}");
        QTest::newRow("503") << HttpFixture::Reply(503, "[{\"plainLyrics\":\"x\"}]");
        QTest::newRow("dropped") << HttpFixture::Reply().dropped();
    }
    void searchWithoutUsableHitGivesNone()
    {
        QFETCH(HttpFixture::Reply, answer);
        server->serve("/api/get", HttpFixture::Reply(404));
        server->serve("/api/search", answer);
        QCOMPARE(lookUp(215), std::nullopt);
        // A failed search does not repeat the exact request.
        QCOMPARE(server->requestCount("/api/get"), 1);
    }

    // parseTime reads minutes:seconds with an optional fraction, so "01:23.45" is 60 + 23.45 =
    // 83.45. An unreadable fraction adds nothing. In "01:.5" the empty piece before the dot is
    // dropped, so 5 is read as whole seconds, giving 65. Three fields, missing seconds, spaces, a
    // sign, NaN, infinity or more than a day give nothing.
    void timeTags_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("minutes, seconds, hundredths") << "01:23.45" << std::optional<double>(83.45);
        QTest::newRow("no fraction") << "1:02" << std::optional<double>(62);
        QTest::newRow("tenths") << "00:05.5" << std::optional<double>(5.5);
        QTest::newRow("unreadable fraction adds nothing") << "01:23.4x" << std::optional<double>(83);
        QTest::newRow("empty whole seconds piece dropped") << "01:.5" << std::optional<double>(65);
        QTest::newRow("three fields") << "1:2:3" << std::optional<double>();
        QTest::newRow("header") << "ar:Some Artist" << std::optional<double>();
        QTest::newRow("no seconds") << "01:" << std::optional<double>();
        QTest::newRow("seconds of dots only") << "01:.." << std::optional<double>();
        QTest::newRow("spaces") << "01: 02" << std::optional<double>();
        QTest::newRow("negative") << "-1:00" << std::optional<double>();
        QTest::newRow("longer than a day") << "99999:00" << std::optional<double>();
        QTest::newRow("infinite minutes") << "1e999:00" << std::optional<double>();
        QTest::newRow("not a number") << "nan:00" << std::optional<double>();
    }
    void timeTags()
    {
        QFETCH(QString, tag);
        QFETCH(std::optional<double>, seconds);
        const std::optional<double> time = LyricsService::parseTime(tag);
        QCOMPARE(time.has_value(), seconds.has_value());
        if (seconds)
            QCOMPARE(*time, *seconds);
    }

    void lrcTextWithHeadersGapsAndRepeatedLine()
    {
        // The timed text of the record init serves, which the comment below describes line by
        // line.
        const QJsonObject record = QJsonDocument::fromJson(reply("get.json")).object();
        const QString lrc = *LyricsService::parseLyricsJSON(record).syncedLyrics;
        // Nine lines: three headers, a line, an empty line, a line led by two time tags, a line without
        // words, an indented line, and the empty rest after the last line feed.
        QCOMPARE(
            described(LyricsService::parseSyncedLyrics(lrc)),
            QStringList({"3@12.300 Lanterns on the water", "5@20.000 Night songs, night songs", "6@31.100 ",
                         "7@40.050 The tide comes in", "14@65.500 Night songs, night songs"}));
    }

    // Ids follow the text. When no line carries two tags, text order is kept even if times run
    // backwards, but once a line repeats, all lines come out ordered by time. A tag must lead its
    // line after leading whitespace. Tabs around the words go while a carriage return stays, and a
    // later tag that is no time stays in the words. An offset tag does not shift times, and lines
    // with absurd times are dropped.
    void lrcLines_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("times running backwards keep text order")
            << "[00:30.00]b\n[00:10.00]a" << QStringList({"0@30.000 b", "1@10.000 a"});
        QTest::newRow("a tag not at the start is no timed line")
            << "words [00:01.00]\n\t[00:02.00]\tindented\t" << QStringList({"1@2.000 indented"});
        QTest::newRow("a carriage return stays in the words")
            << "[00:01.00]one\r\n[00:02.00]two" << QStringList({"0@1.000 one\r", "1@2.000 two"});
        QTest::newRow("a second tag that is no time stays in the words")
            << "[00:01.00][Chorus] la" << QStringList({"0@1.000 [Chorus] la"});
        QTest::newRow("an offset tag changes nothing")
            << "[offset:+500]\n[00:01.00]one" << QStringList({"1@1.000 one"});
        QTest::newRow("repeats are placed by time")
            << "[00:30.00]b\n[00:10.00][00:40.00]a\n[00:20.00]c"
            << QStringList({"1@10.000 a", "2@20.000 c", "0@30.000 b", "4@40.000 a"});
        QTest::newRow("absurd times dropped with their line")
            << "[00:01.00]one\n[-1:05.00]minus\n[9999999:00]late" << QStringList({"0@1.000 one"});
        QTest::newRow("no timed lines") << "just words\n" << QStringList();
    }
    void lrcLines()
    {
        QFETCH(QString, lrc);
        QFETCH(QStringList, lines);
        QCOMPARE(described(LyricsService::parseSyncedLyrics(lrc)), lines);
    }
};

QUENLARK_TEST_MAIN(LyricsTest)
#include "tst_lyrics.moc"
