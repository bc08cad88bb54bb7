/*
 * Exercises the Discogs service against a local HTTP fixture. Each test starts with an empty
 * metadata cache, both credentials set and canned release and search replies, then runs the
 * service's coroutines to completion with run(). It then checks the requests the fixture recorded
 * and what landed in the cache. Release look-ups go straight to /releases/<id>. The three search
 * calls first hit /database/search, pick an id, fetch that release, and remember the chosen id
 * under a key built from the query. Parsing and ranking are also checked directly on JSON, with no
 * network.
 */
#include "core/AppSettings.h"
#include "services/DiscogsService.h"
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
// Registered so fixture replies can travel through QTest data columns, as the failure tables below
// need.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

// The release id that init() serves; its path /releases/1234567 and cache key
// discogs_release_1234567 are written out literally in the tests, so changing it means changing
// those too.
const qint64 kRelease = 1234567;

// Reads a canned reply body from the discogs replies directory of the test data.
QByteArray reply(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/discogs/") + QLatin1String(name));
}

// init() sets both credentials; a test that clears one makes the service count as unconfigured.
void setCredentials(const QString &key, const QString &secret)
{
    AppSettings::shared()->setDiscogsKey(key);
    AppSettings::shared()->setDiscogsSecret(secret);
}

// Malformed or non-object JSON gives an empty object here, which parseRelease is expected to
// tolerate.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

using Ids = QList<qint64>;
using Search = std::function<QCoro::Task<std::optional<DiscogsRelease>>()>;

} // namespace

// Lets each searchRequestsAndKeys row carry its search call as a lambda, so one test body checks
// every search entry point.
Q_DECLARE_METATYPE(Search)

class DiscogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Request targets (path plus query) in the order the fixture received them; several tests
    // compare the whole list.
    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    void init()
    {
        // Cleared first so a cache hit left by an earlier test cannot hide a request.
        test::clearMetadataCache();
        setCredentials(QStringLiteral("key-123"), QStringLiteral("s3cret/+"));
        // The API endpoint points at the fixture, and the web endpoint is overridden to
        // web.example so page addresses built from paths or ids are predictable.
        server = test::openServiceFixture({Endpoints::Service::Discogs});
        Endpoints::setOverride(Endpoints::Service::DiscogsWeb, QStringLiteral("https://web.example"));
        // Default replies; failure tests replace them with serve().
        server->serveJson("/releases/1234567", reply("release.json"));
        server->serveJson("/database/search", reply("search.json"));
    }

    // Runs after every test function, so each test gets a fresh fixture from init().
    void cleanup() { test::closeServiceFixture(server); }

    // A single look-up must send one request with the app's User-Agent and a Discogs key/secret
    // Authorization header, where the secret's slash and plus go unescaped. It must parse every
    // field of release.json and store the reply body in the cache.
    void releaseLookUpRequestAndRecord()
    {
        const std::optional<DiscogsRelease> release = run(DiscogsService::fetchRelease(kRelease));

        QCOMPARE(targets(), QList<QByteArray>{"/releases/1234567"});
        const HttpFixture::Request request = server->requests().first();
        QCOMPARE(request.header("User-Agent"), QByteArray("Quenlark/1.0"));
        QCOMPARE(request.header("Authorization"), QByteArray("Discogs key=key-123, secret=s3cret/+"));

        QVERIFY(release);
        QCOMPARE(release->id, kRelease);
        QCOMPARE(release->title, QStringLiteral("Blue Hour"));
        QCOMPARE(release->year, 1997);
        QCOMPARE(release->country, QStringLiteral("Sweden"));
        QCOMPARE(release->label, QStringLiteral("Polar Records"));
        QCOMPARE(release->catalogNumber, QStringLiteral("PLR 042"));
        QCOMPARE(release->formats, QStringList({"Vinyl (LP, Album)", "CD", " (Promo)"}));
        QCOMPARE(release->genres, QStringList({"Rock", "Pop"}));
        QCOMPARE(release->styles, QStringList({"Dream Pop", "Shoegaze"}));
        QCOMPARE(release->notes, QStringLiteral("Pressed on 180g vinyl."));
        QCOMPARE(release->imageURL, QStringLiteral("https://i.discogs.com/blue-hour-front.jpg"));
        QCOMPARE(release->url, QStringLiteral("https://www.discogs.com/release/1234567-Nova-Lux-Blue-Hour"));
        // A track without a duration keeps an empty string rather than being dropped.
        const QList<DiscogsRelease::TracklistEntry> tracks{
            {"A1", "Blue Hour", "4:05"}, {"A2", "Lantern", ""}, {"B1", "Tidal", "5:12"}};
        QCOMPARE(release->tracklist, tracks);
        QCOMPARE(release->lowestPrice, QStringLiteral("12.50"));
        // "Mastered By, Lacquer Cut By" counts as mastering only; disambiguation numbers go.
        QCOMPARE(release->masteringEngineer, QStringLiteral("Lena Vark, Ines Holm"));
        QCOMPARE(release->cutBy, QStringLiteral("Tom Ekdal, Per Sand"));
        QCOMPARE(release->pressedAt, QStringLiteral("Nordpress"));
        QCOMPARE(release->recordedAt, QString::fromUtf8("Studio Blå"));
        QCOMPARE(release->mixedAt, QStringLiteral("Hallway Studios"));
        // The expected runout text joins its entries with U+00B7 middle dots.
        QCOMPARE(release->matrixRunout,
                 QString::fromUtf8("Side A: XYZ-1 A \u00B7 XYZ-1 B \u00B7 NORDPRESS 97"));

        // The cache entry is the reply body byte for byte, not a re-serialised object.
        QCOMPARE(test::metadataCacheEntry("discogs_release_1234567"), reply("release.json"));
    }

    // A Discogs that redirects to another server gets no release out of it, and the other server never
    // sees the key and secret; nothing is remembered either.
    void aRedirectToAnotherServerGetsNoCredentials()
    {
        // A second fixture that would serve the same release; any request reaching it means the
        // credentials were forwarded.
        HttpFixture elsewhere;
        elsewhere.serveJson("/releases/1234567", reply("release.json"));
        // The configured server answers with a 302 whose Location is the other fixture's release
        // path.
        server->serve(
            "/releases/1234567",
            HttpFixture::Reply(302, {}, {{"Location", elsewhere.url("/releases/1234567").toEncoded()}}));

        QVERIFY(!run(DiscogsService::fetchRelease(kRelease)));
        QCOMPARE(elsewhere.requests().size(), 0);
        QVERIFY(!test::metadataCacheEntry("discogs_release_1234567"));
    }

    // toPressingInfo carries the parsed fields over and turns the integer year into text. The
    // empty-object case shows a missing year becomes an empty string, not "0", and that such a
    // pressing has no detailed info.
    void releaseBecomesPressing()
    {
        DiscogsRelease release = DiscogsService::parseRelease(kRelease, json(reply("release.json")));
        PressingInfo pressing = release.toPressingInfo();
        QCOMPARE(pressing.discogsId, kRelease);
        QCOMPARE(pressing.catalogNumber, QStringLiteral("PLR 042"));
        QCOMPARE(pressing.label, QStringLiteral("Polar Records"));
        QCOMPARE(pressing.country, QStringLiteral("Sweden"));
        QCOMPARE(pressing.year, QStringLiteral("1997"));
        QCOMPARE(pressing.formats, release.formats);
        QCOMPARE(pressing.masteringEngineer, QStringLiteral("Lena Vark, Ines Holm"));
        QCOMPARE(pressing.url, release.url);
        QCOMPARE(pressing.cutBy, QStringLiteral("Tom Ekdal, Per Sand"));
        QCOMPARE(pressing.pressedAt, QStringLiteral("Nordpress"));
        QCOMPARE(pressing.recordedAt, release.recordedAt);
        QCOMPARE(pressing.mixedAt, QStringLiteral("Hallway Studios"));
        QCOMPARE(pressing.matrixRunout, release.matrixRunout);
        QVERIFY(pressing.hasDetailedInfo());

        release = DiscogsService::parseRelease(kRelease, QJsonObject());
        pressing = release.toPressingInfo();
        QCOMPARE(pressing.year, QString());
        QVERIFY(!pressing.hasDetailedInfo());
    }

    // Fields of the wrong JSON type fall back to defaults instead of being coerced. A year given
    // as text gives 0, labels as a string gives no label, a price as text gives none, and a
    // numeric image uri gives none. A Mastered By credit without a name gives no engineer. With no
    // uri, the page address is built from the web endpoint and the id.
    void emptyReleaseHasDefaults()
    {
        const DiscogsRelease release = DiscogsService::parseRelease(
            42, json("{\"year\":\"1997\",\"labels\":\"x\",\"lowest_price\":\"3\","
                     "\"images\":[{\"uri\":7}],\"extraartists\":[{\"role\":\"Mastered By\"}]}"));
        QCOMPARE(release.year, 0);
        QCOMPARE(release.label, QString());
        QCOMPARE(release.lowestPrice, std::nullopt);
        QCOMPARE(release.imageURL, std::nullopt);
        QCOMPARE(release.masteringEngineer, QString());
        QCOMPARE(release.url, QStringLiteral("https://web.example/release/42"));
    }

    // An absolute uri is kept as is, and a path is joined to the web endpoint. An empty or
    // non-string uri falls back to /release/<id> on that endpoint.
    void releasePageAddress_data()
    {
        QTest::addColumn<QByteArray>("uri");
        QTest::addColumn<QString>("url");
        QTest::newRow("full address") << QByteArray("\"https://www.discogs.com/release/42-X\"")
                                      << "https://www.discogs.com/release/42-X";
        QTest::newRow("path") << QByteArray("\"/Some-Artist-Title/release/42\"")
                              << "https://web.example/Some-Artist-Title/release/42";
        QTest::newRow("empty") << QByteArray("\"\"") << "https://web.example/release/42";
        QTest::newRow("not text") << QByteArray("17") << "https://web.example/release/42";
    }
    void releasePageAddress()
    {
        QFETCH(QByteArray, uri);
        QFETCH(QString, url);
        // Each row's uri is spliced raw into a JSON object, which is why the rows hold JSON
        // literals with their own quotes.
        QCOMPARE(DiscogsService::parseRelease(42, json("{\"uri\":" + uri + "}")).url, url);
    }

    // The second identical call is answered from the cache, so only one request is made.
    void releaseLookUpIsCached()
    {
        QVERIFY(run(DiscogsService::fetchRelease(kRelease)));
        QVERIFY(run(DiscogsService::fetchRelease(kRelease)));
        QCOMPARE(server->requests().size(), 1);

        // A truncated body under the release key must count as a miss: the release is fetched and
        // parsed again, making a second request.
        test::writeMetadataCacheEntry("discogs_release_1234567",
                                      "{\"title\":", 0); // cut short: fetched again
        const auto release = run(DiscogsService::fetchRelease(kRelease));
        QVERIFY(release);
        QCOMPARE(release->title, QStringLiteral("Blue Hour"));
        QCOMPARE(server->requests().size(), 2);
    }

    // A 404, a 503 and a reply that never arrives must each give no release, exactly one request
    // (no retry) and no cache entry at all.
    void failedReleaseLookUpStoresNothing_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("404") << HttpFixture::Reply(404, "{\"message\": \"Release not found.\"}");
        QTest::newRow("503") << HttpFixture::Reply(503);
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    void failedReleaseLookUpStoresNothing()
    {
        QFETCH(HttpFixture::Reply, answer);
        // Shortened so the never-answering row gives up after 300 ms.
        WebClient::setTransferTimeout(300ms);
        server->serve("/releases/1234567", answer);
        QVERIFY(!run(DiscogsService::fetchRelease(kRelease)));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(test::metadataCacheEntryCount(), 0);
    }

    // With an empty secret the service is unconfigured. Every search then returns nothing, with no
    // request and no cache entry. A release fetch still goes out, but without an Authorization
    // header.
    void withoutCredentialsOnlyTheReleaseIsLookedUp()
    {
        setCredentials(QStringLiteral("key-123"), QString());
        QVERIFY(!DiscogsService::isConfigured());

        QVERIFY(!run(DiscogsService::searchByCatalog(QStringLiteral("PLR 042"))));
        QVERIFY(!run(DiscogsService::search(QStringLiteral("Nova Lux"), QStringLiteral("Blue Hour"))));
        QVERIFY(!run(DiscogsService::searchByBarcode(QStringLiteral("5012345678900"))));
        QCOMPARE(server->requests().size(), 0);
        QCOMPARE(test::metadataCacheEntryCount(), 0);

        QVERIFY(run(DiscogsService::fetchRelease(kRelease)));
        QCOMPARE(targets(), QList<QByteArray>{"/releases/1234567"});
        QVERIFY(!server->requests().first().hasHeader("Authorization"));
    }

    // Each row pairs a search call with the query it must send and the cache key that must hold
    // the chosen id. Country and format never reach the query; only catalogue number, label,
    // barcode, or q=artist title with type=release appear, percent-encoded. The key lowercases
    // catalogue, country, label, artist and title but keeps the barcode's case. Empty country and
    // label stay as empty segments, as in discogs_catno_abc 123__lbl_.
    void searchRequestsAndKeys_data()
    {
        QTest::addColumn<Search>("search");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("key");
        QTest::newRow("catalogue, country, label and format")
            << Search(
                   [] { return DiscogsService::searchByCatalog("ABC-123", "Japan", "North & Wind", "cd"); })
            << QByteArray("/database/search?catno=ABC-123&label=North%20%26%20Wind")
            << "discogs_catno_abc-123_japan_lbl_north & wind";
        QTest::newRow("catalogue alone")
            << Search([] { return DiscogsService::searchByCatalog("ABC-123"); })
            << QByteArray("/database/search?catno=ABC-123") << "discogs_catno_abc-123";
        QTest::newRow("catalogue, empty label and country")
            << Search([] { return DiscogsService::searchByCatalog("ABC 123", "", ""); })
            << QByteArray("/database/search?catno=ABC%20123") << "discogs_catno_abc 123__lbl_";
        QTest::newRow("artist and title")
            << Search([] { return DiscogsService::search("Nova Lux", "Blue Hour?"); })
            << QByteArray("/database/search?q=Nova%20Lux%20Blue%20Hour%3F&type=release")
            << "discogs_search_nova lux_blue hour?";
        QTest::newRow("barcode and country")
            << Search([] { return DiscogsService::searchByBarcode("5012345678900X", "JAPAN"); })
            << QByteArray("/database/search?barcode=5012345678900X")
            << "discogs_barcode_5012345678900X_japan";
    }
    void searchRequestsAndKeys()
    {
        QFETCH(Search, search);
        QFETCH(QByteArray, target);
        QFETCH(QString, key);

        const std::optional<DiscogsRelease> release = run(search());
        // A search costs two requests: the search itself, then the release it picked.
        QCOMPARE(targets(), QList<QByteArray>({target, "/releases/1234567"}));
        QCOMPARE(server->requests().first().header("Authorization"),
                 QByteArray("Discogs key=key-123, secret=s3cret/+"));
        QVERIFY(release);
        QCOMPARE(release->id, kRelease);
        // The cache keeps just the chosen id, as text.
        QCOMPARE(test::metadataCacheEntry(key), QByteArray("1234567"));

        // A repeat search follows the stored id to the already cached release, so it sends
        // nothing.
        server->clearRequests();
        QVERIFY(run(search()));
        QCOMPARE(server->requests().size(), 0);
    }

    // rankResults returns hit ids best first. A country is compared regardless of case, and a
    // bootleg or unofficial release sinks. Equal scores keep the order the service sent. A country
    // that is not a string is ignored.
    void ranking_data()
    {
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<std::optional<QString>>("format");
        QTest::addColumn<Ids>("ids");
        const QByteArray bootlegAndCd =
            "[{\"id\":1,\"format\":[\"Vinyl\",\"LP\",\"Unofficial Release\"],\"country\":\"US\"},"
            "{\"id\":2,\"format\":[\"CD\"],\"country\":\"Japan\"}]";
        QTest::newRow("official CD from the preferred country wins")
            << bootlegAndCd << std::optional<QString>("japan") << std::optional<QString>("cd") << Ids{2, 1};
        QTest::newRow("a bootleg sinks without preferences")
            << QByteArray("[{\"id\":1,\"format\":[\"CD\",\"Bootleg\"]},{\"id\":2}]")
            << std::optional<QString>() << std::optional<QString>() << Ids{2, 1};
        QTest::newRow("equal scores keep the service's order")
            << QByteArray("[{\"id\":3,\"format\":[\"CD\"]},{\"id\":1,\"format\":[\"CD\"]}]")
            << std::optional<QString>() << std::optional<QString>("vinyl") << Ids{3, 1};
        // The UK CD still beats the CD with no country even though neither has the wanted SACD
        // format.
        QTest::newRow("SACD missing costs five")
            << QByteArray(
                   "[{\"id\":1,\"format\":[\"CD\"],\"country\":\"UK\"},{\"id\":2,\"format\":[\"CD\"]}]")
            << std::optional<QString>("uk") << std::optional<QString>("SACD") << Ids{1, 2};
        QTest::newRow("a country that is not text does not count")
            << QByteArray("[{\"id\":1,\"country\":7},{\"id\":2,\"country\":\"DE\"}]")
            << std::optional<QString>("de") << std::optional<QString>() << Ids{2, 1};
        // Only 9 survives: a string id, a fraction, a missing id and a negative id are all
        // dropped.
        QTest::newRow("hits without a whole-number id are left out")
            << QByteArray("[{\"id\":\"5\"},{\"id\":2.5},{},{\"id\":-4},{\"id\":9}]")
            << std::optional<QString>() << std::optional<QString>() << Ids{9};
    }
    void ranking()
    {
        QFETCH(QByteArray, results);
        QFETCH(std::optional<QString>, country);
        QFETCH(std::optional<QString>, format);
        QFETCH(Ids, ids);
        QCOMPARE(DiscogsService::rankResults(QJsonDocument::fromJson(results).array(), country, format), ids);
    }

    // Answers that settle the query (no hits, hits with no usable id, a 404) are remembered as a
    // miss. Answers that may differ on retry (no results list, a non-JSON body, 401, 429, a 5xx or
    // a time-out) leave no entry.
    void searchRemembersOnlyDefinitiveAnswers_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("no hits") << HttpFixture::Reply(200, reply("search-empty.json")) << true;
        QTest::newRow("hits without ids")
            << HttpFixture::Reply(200, "{\"results\":[{\"title\":\"x\"}]}") << true;
        QTest::newRow("refused query") << HttpFixture::Reply(404, "{\"message\":\"not found\"}") << true;
        QTest::newRow("no results list") << HttpFixture::Reply(200, "{\"message\":\"busy\"}") << false;
        QTest::newRow("not JSON") << HttpFixture::Reply(200, "<html>portal</html>") << false;
        QTest::newRow("credentials refused")
            << HttpFixture::Reply(401, "{\"message\":\"Invalid consumer key\"}") << false;
        QTest::newRow("rate limited") << HttpFixture::Reply(429) << false;
        QTest::newRow("server error") << HttpFixture::Reply(502) << false;
        QTest::newRow("time-out") << HttpFixture::Reply().never() << false;
    }
    void searchRemembersOnlyDefinitiveAnswers()
    {
        QFETCH(HttpFixture::Reply, answer);
        QFETCH(bool, remembered);
        WebClient::setTransferTimeout(300ms);
        server->serve("/database/search", answer);

        QVERIFY(!run(DiscogsService::searchByBarcode(QStringLiteral("5012345678900"))));
        QCOMPARE(server->requests().size(), 1);
        const std::optional<QByteArray> entry =
            test::metadataCacheEntry(QStringLiteral("discogs_barcode_5012345678900"));
        // A remembered miss is stored as the text (none).
        QCOMPARE(entry, remembered ? std::optional<QByteArray>("(none)") : std::nullopt);

        QVERIFY(!run(DiscogsService::searchByBarcode(QStringLiteral("5012345678900"))));
        // A remembered miss answers the second search without a request; otherwise the search is
        // sent again.
        QCOMPARE(server->requests().size(), remembered ? 1 : 2);
    }

    void storedChoiceIsFollowed()
    {
        // An id already stored under the search key sends the service straight to the release,
        // skipping /database/search.
        test::writeMetadataCacheEntry(QStringLiteral("discogs_search_nova lux_blue hour"), "1234567");
        const auto release =
            run(DiscogsService::search(QStringLiteral("Nova Lux"), QStringLiteral("Blue Hour")));
        QVERIFY(release);
        QCOMPARE(targets(), QList<QByteArray>{"/releases/1234567"});

        server->clearRequests();
        // A stored value that is not a number gives no release and sends nothing, rather than
        // falling back to a fresh search.
        test::writeMetadataCacheEntry(QStringLiteral("discogs_search_nova lux_blue hour"), "not a number");
        QVERIFY(!run(DiscogsService::search(QStringLiteral("Nova Lux"), QStringLiteral("Blue Hour"))));
        QCOMPARE(server->requests().size(), 0);

        // Rewritten with 30 * 86400 + 1 as the last argument, the stored id is no longer followed,
        // and the search is sent once more.
        test::writeMetadataCacheEntry(QStringLiteral("discogs_search_nova lux_blue hour"), "1234567",
                                      30 * 86400 + 1);
        QVERIFY(run(DiscogsService::search(QStringLiteral("Nova Lux"), QStringLiteral("Blue Hour"))));
        QCOMPARE(server->requestCount("/database/search"), 1);
    }
};

QUENLARK_TEST_MAIN(DiscogsTest)
#include "tst_discogs.moc"
