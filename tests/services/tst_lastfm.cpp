/*
 * Tests how LastFMService asks the web service for artist details, album tags and similar artists,
 * how it reads the JSON answers, and what it keeps in the metadata cache. Before each test, init
 * empties the cache, sets the API key and opens a fresh HTTP fixture that serves three canned
 * answers; cleanup closes the fixture. Caching is checked by repeating a call and counting the
 * requests the fixture received. Failures are checked by serving a different reply for the same
 * query and making sure no cache entry is written.
 */
#include "core/AppSettings.h"
#include "services/Endpoints.h"
#include "services/LastFMService.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
// Registered so that HttpFixture::Reply can be a column in the data-driven tests and be read back
// with QFETCH.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

// A key with characters that must be encoded, to show it travels as one query value.
const QString kKey = QStringLiteral("k3y+abc/=");
// kKey as it must appear in the query string, with '+', '/' and '=' percent-encoded; query()
// builds the expected text from it.
const QByteArray kEncodedKey = "k3y%2Babc%2F%3D";

// Reads a canned answer from the fixture's files under services/replies/lastfm/.
QByteArray reply(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/lastfm/") + QLatin1String(name));
}

// Builds the exact query text the service must send: method, then its own parameters, then the
// key, then format=json. Targets are compared as text, so any change in parameter order breaks the
// tests.
QByteArray query(const QByteArray &method, const QByteArray &parameters)
{
    return "method=" + method + "&" + parameters + "&api_key=" + kEncodedKey + "&format=json";
}

// Text that is not a JSON object gives an empty object.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Messages from the quenlark.web category, collected while keyNeverReachesTheLog has recordMessage
// installed.
QStringList g_logged;

// Keeps only quenlark.web messages and passes nothing on to the previous handler, so all other
// output is dropped while this handler is installed.
void recordMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("quenlark.web"))
        g_logged.append(message);
}

} // namespace

class LastFMTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Path and query of each request the fixture received, in the order they arrived.
    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    void init()
    {
        // The cache is emptied first so that entries left by an earlier test cannot answer a call
        // that is meant to reach the server.
        test::clearMetadataCache();
        AppSettings::shared()->setLastfmApiKey(kKey);
        server = test::openServiceFixture({Endpoints::Service::LastFm});
        // Spaces travel as %20, so "Nova Lux" has to match "Nova%20Lux" here.
        server->serveJson("/2.0", query("artist.getinfo", "artist=Nova%20Lux"), reply("artist.json"));
        server->serveJson("/2.0", query("album.getinfo", "artist=Some%20Band&album=Blue"),
                          reply("album.json"));
        server->serveJson("/2.0", query("artist.getsimilar", "artist=Blue%20Owl&limit=50&autocorrect=1"),
                          reply("similar.json"));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void artistLookUpRequestAndRecord()
    {
        const std::optional<LastFMArtist> artist =
            run(LastFMService::fetchArtist(QStringLiteral("Nova Lux")));

        // Exactly one request, carrying the encoded key as a single query value.
        QCOMPARE(targets(), QList<QByteArray>{"/2.0?" + query("artist.getinfo", "artist=Nova%20Lux")});
        QVERIFY(!server->requests().first().header("User-Agent").startsWith("Quenlark"));
        QVERIFY(artist);
        QCOMPARE(artist->name, QStringLiteral("Nova Lux"));
        // The entity "&amp;" is expected exactly as it appears in the reply; the bio is not
        // unescaped.
        QCOMPARE(artist->bio,
                 QStringLiteral("Nova Lux were a British dream pop band formed in London in 1994 &amp; split "
                                "in 2009.\n\nRead more on Last.fm. User-contributed text is available "
                                "under the Creative Commons By-SA License; additional terms may apply."));
        QCOMPARE(artist->summary,
                 QStringLiteral("Nova Lux were a British dream pop band. Read more on Last.fm"));
        // Tags keep their order and their duplicates.
        QCOMPARE(artist->tags, QStringList({"dream pop", "shoegaze", "dream pop"}));
        QCOMPARE(artist->similarArtists, QStringList({"Ada Reyes", "Slow Tides"}));
        QCOMPARE(artist->listeners, QStringLiteral("48211"));
        QCOMPARE(artist->playcount, QStringLiteral("1022334"));
        QCOMPARE(artist->imageURL, QStringLiteral("https://lastfm.example/i/300x300/nova.png"));
        QCOMPARE(artist->url, QStringLiteral("https://www.last.fm/music/Nova+Lux"));
        // The cache holds the raw reply text under a key that uses the lower-cased name.
        QCOMPARE(test::metadataCacheEntry("lfm_artist_nova lux"), reply("artist.json"));

        QVERIFY(run(LastFMService::fetchArtist(QStringLiteral("NOVA LUX"))));
        QCOMPARE(server->requests().size(), 1); // the cache key is lower-cased
    }

    void artistRecordDefaults()
    {
        // Parses without a request: the name is taken from the argument, not from the JSON.
        const LastFMArtist artist = LastFMService::parseArtist(
            QStringLiteral("Asked For"),
            json("{\"image\":[{\"#text\":\"https://x/small.png\"},{\"#text\":\"\"}],"
                 "\"stats\":{\"listeners\":12,\"playcount\":\"7\"},\"tags\":{\"tag\":\"rock\"}}"));
        QCOMPARE(artist.name, QStringLiteral("Asked For"));
        QCOMPARE(artist.imageURL, std::nullopt); // the largest picture is empty
        QCOMPARE(artist.listeners, QString());   // a number, not text
        QCOMPARE(artist.playcount, QStringLiteral("7"));
        // A single "tag" string instead of a list gives no tags.
        QCOMPARE(artist.tags, QStringList());
        QCOMPARE(artist.bio, QString());
    }

    void artistErrorIsNeitherReturnedNorStored()
    {
        // An error object in a 200 reply counts as a failure, so it is not cached and a later call
        // will ask again.
        server->serveJson("/2.0", query("artist.getinfo", "artist=Nova%20Lux"),
                          "{\"error\":6,\"message\":\"The artist you supplied could not be found\"}");
        QVERIFY(!run(LastFMService::fetchArtist(QStringLiteral("Nova Lux"))));
        QCOMPARE(test::metadataCacheEntryCount(), 0);
    }

    void albumTagsRequestAndCache()
    {
        const QStringList tags =
            run(LastFMService::fetchAlbumTags(QStringLiteral("Some Band"), QStringLiteral("Blue")));

        QCOMPARE(targets(),
                 QList<QByteArray>{"/2.0?" + query("album.getinfo", "artist=Some%20Band&album=Blue")});
        QCOMPARE(tags, QStringList({"rock", "indie"}));
        // Tags are cached as one newline-joined text.
        QCOMPARE(test::metadataCacheEntry("lfm_album_some band_blue"), QByteArray("rock\nindie"));

        QCOMPARE(run(LastFMService::fetchAlbumTags(QStringLiteral("Some Band"), QStringLiteral("Blue"))),
                 tags);
        QCOMPARE(server->requests().size(), 1);
    }

    // Rows marked remembered are answers in which Last.fm itself said there are no tags. These are
    // stored as "(empty)", so the repeated call makes no second request; the 404 row still counts
    // because its body is Last.fm's error for an unknown album. Rate limits, a bad key, a 503 and
    // a time-out are not stored, so the repeat makes a second request.
    void albumWithoutTagsIsRememberedOnlyWhenLastFmSaidSo_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("unknown album") << HttpFixture::Reply(200, reply("error-album.json")) << true;
        QTest::newRow("unknown album, 404") << HttpFixture::Reply(404, reply("error-album.json")) << true;
        QTest::newRow("tags as text") << HttpFixture::Reply(200, reply("album-no-tags.json")) << true;
        QTest::newRow("empty tag list")
            << HttpFixture::Reply(200, "{\"album\":{\"tags\":{\"tag\":[]}}}") << true;
        QTest::newRow("rate limit") << HttpFixture::Reply(
                                           200, "{\"error\":29,\"message\":\"Rate Limit Exceeded\"}")
                                    << false;
        QTest::newRow("invalid key") << HttpFixture::Reply(403,
                                                           "{\"error\":10,\"message\":\"Invalid API key\"}")
                                     << false;
        QTest::newRow("service offline") << HttpFixture::Reply(503) << false;
        QTest::newRow("time-out") << HttpFixture::Reply().never() << false;
    }
    void albumWithoutTagsIsRememberedOnlyWhenLastFmSaidSo()
    {
        QFETCH(HttpFixture::Reply, answer);
        QFETCH(bool, remembered);
        // A short time-out lets the row whose reply never comes end quickly.
        WebClient::setTransferTimeout(300ms);
        server->serve("/2.0", query("album.getinfo", "artist=Some%20Band&album=Blue"), answer);

        QCOMPARE(run(LastFMService::fetchAlbumTags(QStringLiteral("Some Band"), QStringLiteral("Blue"))),
                 QStringList());
        QCOMPARE(test::metadataCacheEntry("lfm_album_some band_blue"),
                 remembered ? std::optional<QByteArray>("(empty)") : std::nullopt);
        QCOMPARE(run(LastFMService::fetchAlbumTags(QStringLiteral("Some Band"), QStringLiteral("Blue"))),
                 QStringList());
        QCOMPARE(server->requests().size(), remembered ? 1 : 2);
    }

    void similarArtistsRequestParseAndCache()
    {
        const LastFMService::SimilarArtists similar =
            run(LastFMService::fetchSimilarArtists(QStringLiteral("Blue Owl"), 50));

        QCOMPARE(targets(), QList<QByteArray>{"/2.0?" + query("artist.getsimilar",
                                                              "artist=Blue%20Owl&limit=50&autocorrect=1")});
        // Names are lower-cased. When a name appears twice, the later entry wins. A match that is
        // missing or cannot be read as a plain number becomes 0.0.
        const LastFMService::SimilarArtists expected{
            {"ada reyes", 1.0},   {"slow tides", 0.85},
            {"foo", 0.2},                                 // "FOO" came later and wins
            {"paper moons", 0.0}, {"glass harbour", 0.0}, // missing, and not a number
            {"numbered", 0.0},    {"spaced", 0.0},
            {"endless", 0.0}, // a JSON number, white space, infinity
        };
        QCOMPARE(similar, expected);
        // The raw reply is cached under a key made of the lower-cased name and the limit.
        QCOMPARE(test::metadataCacheEntry("lfm_similar_blue owl_50"), reply("similar.json"));

        QCOMPARE(run(LastFMService::fetchSimilarArtists(QStringLiteral("BLUE OWL"), 50)), expected);
        QCOMPARE(server->requests().size(), 1);
        run(LastFMService::fetchSimilarArtists(QStringLiteral("Blue Owl"),
                                               20)); // another limit, another entry
        QCOMPARE(server->requests().size(), 2);
    }

    void similarArtistsFailuresGiveEmptyMapAndStoreNothing_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        // For every failure the map is empty and the cache is left empty, so the next call asks
        // again.
        QTest::newRow("error object") << HttpFixture::Reply(200, "{\"error\":6,\"message\":\"not found\"}");
        QTest::newRow("not JSON") << HttpFixture::Reply(200, "<html></html>");
        QTest::newRow("list not a list")
            << HttpFixture::Reply(200, "{\"similarartists\":{\"artist\":\"x\"}}");
        QTest::newRow("500") << HttpFixture::Reply(500);
        QTest::newRow("dropped") << HttpFixture::Reply().dropped();
    }
    void similarArtistsFailuresGiveEmptyMapAndStoreNothing()
    {
        QFETCH(HttpFixture::Reply, answer);
        server->serve("/2.0", query("artist.getsimilar", "artist=Blue%20Owl&limit=50&autocorrect=1"), answer);
        QVERIFY(run(LastFMService::fetchSimilarArtists(QStringLiteral("Blue Owl"), 50)).isEmpty());
        QCOMPARE(test::metadataCacheEntryCount(), 0);
    }

    void emptySimilarListIsAnAnswer()
    {
        // A reply with an empty list gives an engaged, empty result, which is a real answer and
        // not a failure.
        const auto similar = LastFMService::parseSimilar("{\"similarartists\":{\"artist\":[]}}");
        QVERIFY(similar);
        QVERIFY(similar->isEmpty());
    }

    void withoutKeyNothingIsAsked()
    {
        // With no key, none of the three calls sends a request or stores anything.
        AppSettings::shared()->setLastfmApiKey(QString());
        QVERIFY(!run(LastFMService::fetchArtist(QStringLiteral("Nova Lux"))));
        QVERIFY(run(LastFMService::fetchAlbumTags(QStringLiteral("Some Band"), QStringLiteral("Blue")))
                    .isEmpty());
        QVERIFY(run(LastFMService::fetchSimilarArtists(QStringLiteral("Blue Owl"), 50)).isEmpty());
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(test::metadataCacheEntryCount(), 0);

        AppSettings::shared()->setLastfmApiKey(kKey);
        // An empty or blank artist name is refused before any request is made, even when a key is
        // set.
        QVERIFY(run(LastFMService::fetchSimilarArtists(QString(), 50)).isEmpty());
        QVERIFY(!run(LastFMService::fetchArtist(QString())));
        QVERIFY(!run(LastFMService::fetchArtist(QStringLiteral(" "))));
        QCOMPARE(server->requests().size(), 0);
    }

    void keyNeverReachesTheLog()
    {
        // Turns on debug output for quenlark.web so that the request line is logged at all.
        QLoggingCategory::setFilterRules(QStringLiteral("quenlark.web.debug=true"));
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        run(LastFMService::fetchSimilarArtists(QStringLiteral("Blue Owl"), 50));
        // The previous handler and filter rules are restored before the checks, so a failing check
        // cannot leave this test's handler installed for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());

        QCOMPARE(g_logged.size(), 1);
        // The one logged request shows the key replaced by REDACTED, and the encoded key appears
        // nowhere in it.
        QVERIFY2(g_logged.first().contains(QLatin1String("api_key=REDACTED")), qPrintable(g_logged.first()));
        QVERIFY(!g_logged.first().contains(QLatin1String(kEncodedKey)));
    }
};

QUENLARK_TEST_MAIN(LastFMTest)
#include "tst_lastfm.moc"
