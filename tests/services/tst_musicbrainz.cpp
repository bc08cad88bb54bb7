/*
 * Drives the MusicBrainz service against a local HTTP fixture that records every request target
 * and header. Before each test the cache is emptied and a fresh fixture serves one canned release
 * body for three release ids and one artist body; cleanup closes it afterwards. The tests check
 * exact request URLs, parsing into MBRelease and MBArtistInfo, raw bodies and search choices
 * stored under lower-cased keys, ids rejected before any request, failures that leave the cache as
 * it was, and spacing between requests. Spacing is zero for the whole case, so only the spacing
 * test waits.
 */
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
// Registered so a fixture reply can be a QTest data column.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

const QString kCd = QStringLiteral("98629010-55e7-4233-9dcb-5a3e8b03a20c");    // GB, CD
const QString kVinyl = QStringLiteral("db4473a2-37e6-42be-83c2-cf361beb807b"); // US, 12" Vinyl
const QString kJapan = QStringLiteral("82ba2a45-d906-4acb-bc1d-4556d25b2029"); // JP, Enhanced CD
const QString kArtist = QStringLiteral("e95e044b-9dfe-482a-8037-bc8a55907913");
// Query appended to every release look-up; targets are compared byte for byte, so the order of the
// includes matters.
const QByteArray kReleaseInc = "?inc=artist-credits+labels+recordings+release-groups+url-rels+artist-rels+"
                               "recording-level-rels+genres&fmt=json";

// Loads a canned reply body from the test data folder by file name.
QByteArray reply(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/musicbrainz/") + QLatin1String(name));
}

// Path without a query; the fixture serves by path, while the recorded target also holds the
// query.
QByteArray releasePath(const QString &id)
{
    return "/ws/2/release/" + id.toLatin1();
}

using Credits = QList<MBRelease::Credit>;

} // namespace

// Registered so credit lists can be a QTest data column.
Q_DECLARE_METATYPE(Credits)

class MusicBrainzTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Path plus query of each request, in the order received.
    QList<QByteArray> targets() const { return server->targets(); }

private Q_SLOTS:
    // Zero spacing keeps the other tests from waiting; requestsAreSpacedAcrossCallers raises it
    // and then sets it back to zero.
    void initTestCase() { MusicBrainzService::requestSpacing().setInterval(0ms); }

    void init()
    {
        test::clearMetadataCache();
        server = test::openServiceFixture({Endpoints::Service::MusicBrainz});
        for (const QString &id : {kCd, kVinyl, kJapan})
            server->serveJson(releasePath(id), reply("release.json"));
        server->serveJson("/ws/2/artist/" + kArtist.toLatin1(), reply("artist.json"));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void releaseLookUpRequestAndRecord()
    {
        // run blocks until the coroutine finishes and hands back its result.
        const std::optional<MBRelease> release = run(MusicBrainzService::fetchRelease(kCd));

        // Exactly one request, carrying the full include list.
        QCOMPARE(targets(), QList<QByteArray>{releasePath(kCd) + kReleaseInc});
        const auto request = server->requests().first();
        QCOMPARE(request.header("User-Agent"),
                 QByteArray("Quenlark/1.0 (https://github.com/quenlark/quenlark)"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));

        QVERIFY(release);
        QCOMPARE(release->id, kCd);
        QCOMPARE(release->title, QStringLiteral("Blue Hour"));
        // Credited artist names are joined with a comma and a space.
        QCOMPARE(release->artist, QStringLiteral("Nova Lux, Ada Reyes"));
        QCOMPARE(release->date, QStringLiteral("1997-05-19"));
        QCOMPARE(release->country, QStringLiteral("GB"));
        QCOMPARE(release->label, QStringLiteral("Polar Records"));
        QCOMPARE(release->catalogNumber, QStringLiteral("PLR 042"));
        QCOMPARE(release->barcode, QStringLiteral("5012345678900"));
        QCOMPARE(release->status, QStringLiteral("Official"));
        // Credits keep their order, and one person with two roles appears twice.
        const Credits credits{{"Mark Hale", "producer (co)"},
                              {"Jo Finch", "engineer (additional)"},
                              {"Iris Vale", "mastering"},
                              {"Sam Ortiz", "mix"},
                              {"Mark Hale", "recording"}};
        QCOMPARE(release->credits, credits);
        QCOMPARE(release->wikipediaSlug, QStringLiteral("Blue_Hour_(%C3%A1lbum)")); // the group's last link
        QCOMPARE(release->genres, QStringList({"dream pop", "shoegaze"}));
        // The role helpers group credits, as the expected lists show: engineers gathers the
        // engineer, mix and recording roles in credit order.
        QCOMPARE(release->producers(), QStringList{"Mark Hale"});
        QCOMPARE(release->engineers(), QStringList({"Jo Finch", "Sam Ortiz", "Mark Hale"}));
        QCOMPARE(release->mastering(), QStringList{"Iris Vale"});

        // The cache holds the raw reply byte for byte under "mb_release_" plus the id.
        QCOMPARE(test::metadataCacheEntry("mb_release_" + kCd), reply("release.json"));
    }

    void artistLookUpRequestAndRecord()
    {
        const std::optional<MBArtistInfo> artist = run(MusicBrainzService::fetchArtist(kArtist));

        // Artist look-ups use a shorter include list than releases.
        QCOMPARE(targets(), QList<QByteArray>{"/ws/2/artist/" + kArtist.toLatin1() +
                                              "?inc=url-rels+artist-rels+genres&fmt=json"});
        QVERIFY(artist);
        QCOMPARE(artist->name, QStringLiteral("Nova Lux"));
        QCOMPARE(artist->type, QStringLiteral("Group"));
        QCOMPARE(artist->beginDate, QStringLiteral("1994"));
        QCOMPARE(artist->endDate, QStringLiteral("2009-11"));
        QCOMPARE(artist->area, QStringLiteral("United Kingdom"));
        QCOMPARE(artist->wikipediaSlug, QStringLiteral("Nova_Lux_(band)")); // the first link
        // Each member's period joins begin and end with an en dash; attributes are kept as one
        // string, trailing separator included.
        const QList<MBArtistInfo::Member> members{
            {"Ada Reyes", "original, lead vocals",
             QString::fromUtf8("1994–present")}, // guitar: same period, dropped
            {"Tom Beck", "drums, ", QString::fromUtf8("1994-03–2001")},
            {"Lee Park", "", ""}, // an end without a begin gives no period
        };
        QCOMPARE(artist->members, members);
        QCOMPARE(test::metadataCacheEntry("mb_artist_" + kArtist), reply("artist.json"));
    }

    void lookUpIsCachedForThirtyDays()
    {
        QVERIFY(run(MusicBrainzService::fetchRelease(kCd)));
        QVERIFY(run(MusicBrainzService::fetchRelease(kCd)));
        // The second fetch is answered from the cache, so only one request reaches the server.
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(MusicBrainzService::cachedRelease(kCd)); // the cache-only look-up sees it too

        // Rewritten 30 days plus one second old (2592001 s), just past the TTL, so the cache-only
        // look-up misses and fetch asks the server again.
        test::writeMetadataCacheEntry("mb_release_" + kCd, reply("release.json"), 30 * 86400 + 1);
        QVERIFY(!MusicBrainzService::cachedRelease(kCd));
        QVERIFY(run(MusicBrainzService::fetchRelease(kCd)));
        QCOMPARE(server->requests().size(), 2);
    }

    // Two error statuses and a reply that never arrives; each must fail the same way.
    void failedLookUpLeavesCacheUntouched_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("404") << HttpFixture::Reply(404, R"({"error":"Not Found"})");
        QTest::newRow("503") << HttpFixture::Reply(503, R"({"error":"rate limited"})");
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    void failedLookUpLeavesCacheUntouched()
    {
        QFETCH(HttpFixture::Reply, answer);
        // Short timeout so the never-answering row ends quickly.
        WebClient::setTransferTimeout(300ms);
        server->serve(releasePath(kCd), answer);
        const QByteArray stale = "{\"title\":\"stale\"}";
        // A 40-day-old entry: after the failed fetch it is neither served, replaced nor removed.
        test::writeMetadataCacheEntry("mb_release_" + kCd, stale, 40 * 86400);

        QVERIFY(!run(MusicBrainzService::fetchRelease(kCd)));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(test::metadataCacheEntry("mb_release_" + kCd), stale);
        // The failure must add no extra file either.
        QCOMPARE(test::metadataCacheEntryCount(), 1);
    }

    void truncatedEntryIsFetchedAgainAndReplaced()
    {
        const QByteArray full = reply("release.json");
        // Half a body does not parse to an object, so it counts as a miss and a good reply
        // overwrites it.
        test::writeMetadataCacheEntry("mb_release_" + kCd, full.left(full.size() / 2));
        const auto release = run(MusicBrainzService::fetchRelease(kCd));
        QVERIFY(release);
        QCOMPARE(release->title, QStringLiteral("Blue Hour"));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(test::metadataCacheEntry("mb_release_" + kCd), full);
    }

    // Each row is a malformed id; zero recorded requests shows it is rejected before any request.
    void idsThatAreNotUuidsAreNeverSent_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("path climb") << "../../artist/" + kArtist;
        QTest::newRow("query smuggled") << kCd + "?inc=x";
        QTest::newRow("braces") << "{" + kCd + "}";
        // One character short of the 36 in the id form.
        QTest::newRow("too short") << kCd.left(35);
    }
    void idsThatAreNotUuidsAreNeverSent()
    {
        QFETCH(QString, id);
        QVERIFY(!run(MusicBrainzService::fetchRelease(id)));
        QVERIFY(!run(MusicBrainzService::fetchArtist(id)));
        QCOMPARE(server->requests().size(), 0);
    }

    // Each row gives optional criteria plus the expected query, cache key and chosen id. Format or
    // country raises the limit from 5 to 25, a label does not; the key is the lower-cased artist
    // and album with "_fmt_", "_cc_" and "_lbl_" suffixes.
    void releaseSearchChoosesAndRemembers_data()
    {
        QTest::addColumn<std::optional<QString>>("format");
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chosen");
        const QByteArray base =
            "query=release%3A%22Blue%20Hour%22%20AND%20artist%3A%22Nova%20Lux%22&fmt=json&limit=";
        const QString key = "mb_search_release_nova lux_blue hour";
        const std::optional<QString> none;
        QTest::newRow("no criteria: first") << none << none << none << base + "5" << key << kCd;
        // The criterion matches part of a release's format without regard to case, as the "cd" row
        // also shows with "Enhanced CD".
        QTest::newRow("vinyl matches 12\" Vinyl")
            << std::optional<QString>("Vinyl") << none << none << base + "25" << key + "_fmt_vinyl" << kVinyl;
        // When no result meets every criterion, the first result is chosen.
        QTest::newRow("no release meets both: first")
            << std::optional<QString>("Vinyl") << std::optional<QString>("GB") << none << base + "25"
            << key + "_fmt_vinyl_cc_gb" << kCd;
        // A lower-case country still matches "JP"; the key keeps the value as lower case.
        QTest::newRow("country in lower case")
            << none << std::optional<QString>("jp") << none << base + "25" << key + "_cc_jp" << kJapan;
        QTest::newRow("cd matches Enhanced CD")
            << std::optional<QString>("cd") << std::optional<QString>("JP") << none << base + "25"
            << key + "_fmt_cd_cc_jp" << kJapan;
        QTest::newRow("format nobody has: first") << std::optional<QString>("Cassette") << none << none
                                                  << base + "25" << key + "_fmt_cassette" << kCd;
        QTest::newRow("label narrows the query")
            << none << none << std::optional<QString>("Polar Records")
            << QByteArray("query=release%3A%22Blue%20Hour%22%20AND%20artist%3A%22Nova%20Lux%22%20AND%20"
                          "label%3A%22Polar%20Records%22&fmt=json&limit=5")
            << key + "_lbl_polar records" << kCd;
        // An empty label leaves the query unchanged but still adds a bare suffix to the key.
        QTest::newRow("empty label: key only")
            << none << none << std::optional<QString>("") << base + "5" << key + "_lbl_" << kCd;
    }
    void releaseSearchChoosesAndRemembers()
    {
        QFETCH(std::optional<QString>, format);
        QFETCH(std::optional<QString>, country);
        QFETCH(std::optional<QString>, label);
        QFETCH(QByteArray, query);
        QFETCH(QString, key);
        QFETCH(QString, chosen);
        server->serveJson("/ws/2/release/", reply("search-release.json"));

        const auto release =
            run(MusicBrainzService::searchRelease("Nova Lux", "Blue Hour", format, country, label));

        QVERIFY(release);
        QCOMPARE(release->id, chosen);
        // A search, then a look-up of the chosen id with the full include list.
        QCOMPARE(targets(),
                 QList<QByteArray>({"/ws/2/release/?" + query, releasePath(chosen) + kReleaseInc}));
        // The choice is remembered as the id's text under the search key.
        QCOMPARE(test::metadataCacheEntry(key), chosen.toLatin1());

        // The same search follows the stored choice without asking again.
        QCOMPARE(run(MusicBrainzService::searchRelease("nova lux", "BLUE HOUR", format, country, label))->id,
                 chosen);
        // Different case maps to the same key, and the look-up comes from the cache, so the count
        // stays at two.
        QCOMPARE(server->requests().size(), 2);
    }

    // Each value is wrapped in escaped double quotes, so spaces, colons and operator words stay
    // inside its field.
    void searchValuesArePhrases_data()
    {
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("words stay with their field")
            << "Songs of the Night"
            << "The Blue Owls"
            << QByteArray(
                   "release%3A%22Songs%20of%20the%20Night%22%20AND%20artist%3A%22The%20Blue%20Owls%22");
        QTest::newRow("colon and parentheses stay in the value")
            << "Live: Night (Deluxe)"
            << "Owl (UK)"
            << QByteArray(
                   "release%3A%22Live%3A%20Night%20%28Deluxe%29%22%20AND%20artist%3A%22Owl%20%28UK%29%22");
        // A quote or backslash gets a backslash before percent-encoding, so a quote becomes %5C%22
        // and a backslash %5C%5C.
        QTest::newRow("double quote and backslash escaped")
            << "The \"Night\" \\ Day"
            << "Owl"
            << QByteArray(
                   "release%3A%22The%20%5C%22Night%5C%22%20%5C%5C%20Day%22%20AND%20artist%3A%22Owl%22");
        QTest::newRow("operators are words of the value")
            << "Love AND Hate -OR- Not"
            << "Owl"
            << QByteArray("release%3A%22Love%20AND%20Hate%20-OR-%20Not%22%20AND%20artist%3A%22Owl%22");
    }
    void searchValuesArePhrases()
    {
        QFETCH(QString, album);
        QFETCH(QString, artist);
        QFETCH(QByteArray, query);
        server->serveJson("/ws/2/release/", reply("search-empty.json"));
        QVERIFY(!run(MusicBrainzService::searchRelease(artist, album)));
        QCOMPARE(targets(), QList<QByteArray>{"/ws/2/release/?query=" + query + "&fmt=json&limit=5"});
    }

    void oversizedAnswerIsAPassingFailure()
    {
        // A JSON object padded past the bound of a metadata answer.
        QByteArray huge = "{\"title\":\"Blue Hour\",\"pad\":\"";
        // The padding alone equals the bound, so the whole body exceeds it by the wrapper's
        // length.
        huge += QByteArray(WebRequest::kMetadataBodyBytes, 'x') + "\"}";
        server->serveJson(releasePath(kCd), huge);
        // Snapshot of a global counter; the oversized reply must raise it.
        const quint64 failuresBefore = WebClient::passingFailureCount();

        QVERIFY(!run(MusicBrainzService::fetchRelease(kCd)));

        QCOMPARE(targets(), QList<QByteArray>{releasePath(kCd) + kReleaseInc});
        // An over-bound body is not cached.
        QCOMPARE(test::metadataCacheEntryCount(), 0);
        QVERIFY(WebClient::passingFailureCount() > failuresBefore);
    }

    void searchWithoutResultsIsRememberedAsNone()
    {
        server->serveJson("/ws/2/release/", reply("search-empty.json"));
        QVERIFY(!run(MusicBrainzService::searchRelease("Nova Lux", "Nothing")));
        // An empty result is stored as a marker, so the repeat below sends no request.
        QCOMPARE(test::metadataCacheEntry("mb_search_release_nova lux_nothing"), QByteArray("(none)"));
        QVERIFY(!run(MusicBrainzService::searchRelease("Nova Lux", "Nothing")));
        QCOMPARE(server->requests().size(), 1);
    }

    // Unlike an empty result, a failed search stores nothing, so the next call asks again.
    void failedSearchStoresNothing_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("503") << HttpFixture::Reply(503);
        QTest::newRow("404") << HttpFixture::Reply(404);
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    void failedSearchStoresNothing()
    {
        QFETCH(HttpFixture::Reply, answer);
        WebClient::setTransferTimeout(300ms);
        server->serve("/ws/2/release/", answer);
        QVERIFY(!run(MusicBrainzService::searchRelease("Nova Lux", "Blue Hour")));
        QCOMPARE(test::metadataCacheEntryCount(), 0);

        // Serving a good answer now succeeds, proving the failure left no negative entry.
        server->serveJson("/ws/2/release/", reply("search-release.json"));
        QVERIFY(run(MusicBrainzService::searchRelease("Nova Lux", "Blue Hour")));
    }

    // The query searches the catalogue-number field, then artist and label; the key holds the
    // lower-cased number and label.
    void catalogueSearch()
    {
        server->serveJson("/ws/2/release/", reply("search-release.json"));
        const auto release =
            run(MusicBrainzService::searchByCatalog("Nova Lux", "PLR 042", QString("Polar Records")));
        QVERIFY(release);
        QCOMPARE(release->catalogNumber, QStringLiteral("PLR 042"));
        QCOMPARE(server->requests().first().target,
                 QByteArray(
                     "/ws/2/release/?query=catno%3A%22PLR%20042%22%20AND%20artist%3A%22Nova%20Lux%22%20AND%20"
                     "label%3A%22Polar%20Records%22&fmt=json&limit=5"));
        QCOMPARE(test::metadataCacheEntry("mb_search_catno_nova lux_plr 042_lbl_polar records"),
                 kCd.toLatin1());
    }

    void artistSearch()
    {
        server->serveJson("/ws/2/artist/", reply("search-artist.json"));
        const auto artist = run(MusicBrainzService::searchArtist("Nova Lux"));
        QVERIFY(artist);
        QCOMPARE(artist->id, kArtist);
        // Artist searches use a limit of 3, then look up the chosen id.
        QCOMPARE(targets(),
                 QList<QByteArray>(
                     {"/ws/2/artist/?query=artist%3A%22Nova%20Lux%22&fmt=json&limit=3",
                      "/ws/2/artist/" + kArtist.toLatin1() + "?inc=url-rels+artist-rels+genres&fmt=json"}));
        QCOMPARE(test::metadataCacheEntry("mb_search_artist_nova lux"), kArtist.toLatin1());

        server->serveJson("/ws/2/artist/",
                          R"({"created":"2026-12-14T09:00:00.000Z","count":0,"offset":0,"artists":[]})");
        // The apostrophe and plus are percent-encoded as %27 and %2B, and the empty answer is
        // remembered as the marker.
        QVERIFY(!run(MusicBrainzService::searchArtist("Guns N' Roses+")));
        QCOMPARE(server->requests().last().target,
                 QByteArray("/ws/2/artist/?query=artist%3A%22Guns%20N%27%20Roses%2B%22&fmt=json&limit=3"));
        QCOMPARE(test::metadataCacheEntry("mb_search_artist_guns n' roses+"), QByteArray("(none)"));
    }

    // fetchCachedRelease reads only remembered search choices and cached bodies and never touches
    // the network.
    void cacheOnlyReleaseFindsBareTitleWithoutNetwork()
    {
        server->serveJson("/ws/2/release/", reply("search-release.json"));
        QVERIFY(run(MusicBrainzService::searchRelease("Nova Lux", "Blue Hour")));
        // Stored only under a "_fmt_vinyl" key, which a look-up without criteria does not consult.
        QVERIFY(run(MusicBrainzService::searchRelease("Nova Lux", "Low Light", QString("Vinyl"))));
        QVERIFY(run(MusicBrainzService::searchRelease("Nova Lux", "Low Light (Live)")));
        server->clearRequests();

        QCOMPARE(MusicBrainzService::fetchCachedRelease("Nova Lux", "Blue Hour")->id, kCd);
        // The trailing parenthesised group and trailing space are dropped, falling back to the
        // bare "blue hour" key.
        QCOMPARE(MusicBrainzService::fetchCachedRelease("Nova Lux", "Blue Hour (Remastered) ")->id, kCd);
        QVERIFY(!MusicBrainzService::fetchCachedRelease("Nova Lux", "Low Light")); // found only with criteria
        // Dropping the group leaves "Unknown", which was never searched.
        QVERIFY(!MusicBrainzService::fetchCachedRelease("Nova Lux", "Unknown (Live)"));
        // Only the last trailing group is dropped, and only once.
        QCOMPARE(MusicBrainzService::fetchCachedRelease("Nova Lux", "Low Light (Live) (Remastered)")
                     .value_or(MBRelease())
                     .id,
                 kCd);
        // One strip leaves "Blue Hour (Live)", which was never stored, and no second strip is
        // tried.
        QVERIFY(!MusicBrainzService::fetchCachedRelease("Nova Lux", "Blue Hour (Live) (Remastered)"));
        QCOMPARE(server->requests().size(), 0);
    }

    void requestsAreSpacedAcrossCallers()
    {
        // Three requests from two callers need two gaps, so at least 2 × 150 = 300 ms.
        MusicBrainzService::requestSpacing().setInterval(150ms);
        server->serveJson("/ws/2/artist/", reply("search-artist.json"));
        QElapsedTimer clock;
        clock.start();
        // Both coroutines start before either is awaited, so they share the spacer.
        auto release = MusicBrainzService::fetchRelease(kCd);
        auto artist = MusicBrainzService::searchArtist("Nova Lux"); // a search, then a look-up by id
        QVERIFY(QCoro::waitFor(std::move(release)));
        QVERIFY(QCoro::waitFor(std::move(artist)));
        MusicBrainzService::requestSpacing().setInterval(0ms);

        // Three requests from two callers: the second and the third each waited their turn.
        QCOMPARE(server->requests().size(), 3);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    }

    // parseRelease is called directly on hand-made JSON, with no network or cache.
    void parseReleaseEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("catalogNumber");
        QTest::addColumn<Credits>("credits");
        QTest::addColumn<std::optional<QString>>("slug");
        QTest::newRow("no label-info, no relations") << QByteArray("{}") << ""
                                                     << "" << Credits{} << std::optional<QString>();
        // A null label leaves the label empty but still reads the catalogue number.
        QTest::newRow("label-info with only a number")
            << QByteArray(R"({"label-info":[{"catalog-number":"X-1","label":null}]})") << ""
            << "X-1" << Credits{} << std::optional<QString>();
        // Identical relations are not merged.
        QTest::newRow("identical release relations both kept")
            << QByteArray(
                   R"({"relations":[{"type":"producer","artist":{"name":"A"}},{"type":"producer","artist":{"name":"A"}}]})")
            << ""
            << "" << Credits{{"A", "producer"}, {"A", "producer"}} << std::optional<QString>();
        // With no link on the release group, the release's own links are used and the last one
        // wins, as with group links; the slug is the path's final segment.
        QTest::newRow("release's own link when the group has none")
            << QByteArray(
                   "{\"release-group\":{\"relations\":[]},\"relations\":["
                   "{\"type\":\"wikipedia\",\"url\":{\"resource\":\"https://en.wikipedia.org/wiki/First\"}},"
                   "{\"type\":\"wikipedia\",\"url\":{\"resource\":\"https://de.wikipedia.org/wiki/"
                   "Second\"}}]}")
            << ""
            << "" << Credits{} << std::optional<QString>("Second");
        // Fields of the wrong JSON type give empty values instead of a failure.
        QTest::newRow("wrong kinds fall back to empty")
            << QByteArray(R"({"title":5,"label-info":"x","relations":{"a":1},"release-group":[]})") << ""
            << "" << Credits{} << std::optional<QString>();
    }
    void parseReleaseEdgeCases()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, label);
        QFETCH(QString, catalogNumber);
        QFETCH(Credits, credits);
        QFETCH(std::optional<QString>, slug);
        const MBRelease release =
            MusicBrainzService::parseRelease(kCd, QJsonDocument::fromJson(body).object());
        QCOMPARE(release.id, kCd);
        QCOMPARE(release.label, label);
        QCOMPARE(release.catalogNumber, catalogNumber);
        QCOMPARE(release.credits, credits);
        QCOMPARE(release.wikipediaSlug, slug);
    }
};

QUENLARK_TEST_MAIN(MusicBrainzTest)
#include "tst_musicbrainz.moc"
