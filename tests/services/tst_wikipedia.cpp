/*
 * Checks how WikipediaService turns a slug, a free query or an artist name into a page summary,
 * using an HTTP fixture that stands in for Wikipedia and a metadata cache emptied before each
 * test. Each test scripts replies on the fixture and runs a service task to its end with run(). It
 * then compares the request targets the fixture saw, in order, with the cache entries the service
 * wrote. init() answers both the English and Spanish search endpoints with an empty hit list, so a
 * test scripts only the pages it needs.
 */
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"
#include "services/WikipediaService.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ReadyTask.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <memory>

using test::HttpFixture;
using test::run;
using namespace std::chrono_literals;
// Lets QTest data columns hold fixture replies, as the rows of passingFailureIsNotRemembered_data
// need.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

QByteArray reply(const char *name)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/wikipedia/") + QLatin1String(name));
}

// The summary path for an already encoded title segment; for example, summaryPath("en",
// "Nova_Lux") gives "/en/api/rest_v1/page/summary/Nova_Lux".
QByteArray summaryPath(const char *lang, const QByteArray &title)
{
    return "/" + QByteArray(lang) + "/api/rest_v1/page/summary/" + title;
}

// The full search target as the fixture records it; encodedQuery must already be percent-encoded,
// as in "Nova%20Lux", and srlimit=1 asks for a single hit.
QByteArray searchTarget(const char *lang, const QByteArray &encodedQuery)
{
    return "/" + QByteArray(lang) + "/w/api.php?action=query&list=search&srsearch=" + encodedQuery +
           "&format=json&srlimit=1";
}

} // namespace

class WikipediaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    QList<QByteArray> targets() const { return server->targets(); }
    // The cache key includes the fixture's base URL, so it matches only summaries fetched from
    // this server, for example "wiki_en_<base>/en/api/rest_v1/page/summary/Nova_Lux_(band)".
    QString summaryKey(const char *lang, const QByteArray &title) const
    {
        return "wiki_" + QString(lang) + "_" + server->baseUrl() + summaryPath(lang, title);
    }

private Q_SLOTS:
    void init()
    {
        // Emptied before the fixture opens, so entries left by an earlier test cannot answer from
        // cache and hide requests.
        test::clearMetadataCache();
        server = test::openServiceFixture({Endpoints::Service::Wikipedia});
        server->serveJson("/en/w/api.php", reply("search-empty.json"));
        server->serveJson("/es/w/api.php", reply("search-empty.json"));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void summaryBySlugRequestAndRecord()
    {
        server->serveJson(summaryPath("en", "Nova_Lux_(band)"), reply("summary.json"));

        const std::optional<WikiSummary> summary = run(WikipediaService::fetchSummary("Nova_Lux_(band)"));

        QCOMPARE(targets(), QList<QByteArray>{summaryPath("en", "Nova_Lux_(band)")});
        QCOMPARE(server->requests().first().header("User-Agent"), QByteArray("Quenlark/1.0"));
        QVERIFY(summary);
        QCOMPARE(summary->title, QStringLiteral("Nova Lux (band)"));
        QCOMPARE(summary->extract,
                 QStringLiteral("Nova Lux were a British dream pop band formed in London in 1994."));
        QCOMPARE(summary->thumbnailURL,
                 QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/"
                                "Nova_Lux_1997.jpg/320px-Nova_Lux_1997.jpg"));
        QCOMPARE(summary->originalImageURL,
                 QStringLiteral("https://upload.wikimedia.org/wikipedia/commons/a/ab/Nova_Lux_1997.jpg"));
        QCOMPARE(summary->pageURL, QStringLiteral("https://en.wikipedia.org/wiki/Nova_Lux_(band)"));
        QCOMPARE(summary->language, QStringLiteral("en"));
        // The raw reply body is what is stored, not the parsed summary.
        QCOMPARE(test::metadataCacheEntry(summaryKey("en", "Nova_Lux_(band)")), reply("summary.json"));

        // Spaces become underscores, so this title maps to the same cache key and the request
        // count stays at one.
        QVERIFY(run(WikipediaService::fetchSummary("Nova Lux (band)"))); // same page, from the cache
        QCOMPARE(server->requests().size(), 1);
    }

    // The slug is decoded first and then sent as one encoded path segment, so "%2F" stays escaped
    // rather than splitting the path, and a '%' without hex digits after it is sent as "%25".
    void slugIsDecodedThenSentAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("segment");
        QTest::newRow("escaped letters") << "Sm%C3%B6rg%C3%A5s" << QByteArray("Sm%C3%B6rg%C3%A5s");
        QTest::newRow("escaped slash stays one segment") << "Rock%2FPop" << QByteArray("Rock%2FPop");
        QTest::newRow("spaces and accents")
            << QString::fromUtf8("Blue Hour (álbum)") << QByteArray("Blue_Hour_(%C3%A1lbum)");
        QTest::newRow("sub-delimiters kept")
            << "Guns_N'_Roses_&_Friends!" << QByteArray("Guns_N'_Roses_&_Friends!");
        QTest::newRow("query and fragment marks") << "What?_#1" << QByteArray("What%3F_%231");
        QTest::newRow("malformed escape taken as is") << "100%_Pure" << QByteArray("100%25_Pure");
    }
    void slugIsDecodedThenSentAsOnePathSegment()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, segment);
        // Nothing is served for these pages, so English is asked first, then Spanish, and the
        // result is empty.
        QVERIFY(!run(WikipediaService::fetchSummary(slug)));
        QCOMPARE(targets(), QList<QByteArray>({summaryPath("en", segment), summaryPath("es", segment)}));
    }

    // The English summary is not scripted, so the service falls back to Spanish; the Spanish reply
    // has no thumbnail, which leaves thumbnailURL empty.
    void spanishWhenEnglishHasNoPage()
    {
        server->serveJson(summaryPath("es", "Nova_Lux"), reply("summary-es.json"));
        const auto summary = run(WikipediaService::fetchSummary("Nova_Lux"));
        QVERIFY(summary);
        QCOMPARE(summary->language, QStringLiteral("es"));
        QCOMPARE(summary->thumbnailURL, std::nullopt);
        QCOMPARE(targets(),
                 QList<QByteArray>({summaryPath("en", "Nova_Lux"), summaryPath("es", "Nova_Lux")}));
    }

    // Each body parses but gives no usable extract (a disambiguation page, an empty extract, a
    // missing one or one that is not text), so it counts as no summary.
    void pagesWithoutSummaryAreAskedForAgain_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("disambiguation") << reply("disambiguation.json");
        QTest::newRow("empty extract")
            << QByteArray(R"({"type":"standard","title":"Nova Lux","extract":""})");
        QTest::newRow("no extract") << QByteArray(R"({"type":"no-extract","title":"Nova Lux"})");
        QTest::newRow("extract not text")
            << QByteArray(R"({"type":"standard","title":"Nova Lux","extract":7})");
    }
    void pagesWithoutSummaryAreAskedForAgain()
    {
        QFETCH(QByteArray, body);
        server->serveJson(summaryPath("en", "Nova_Lux"), body);
        QVERIFY(!run(WikipediaService::fetchSummary("Nova_Lux")));
        QVERIFY(!run(WikipediaService::fetchSummary("Nova_Lux")));
        // Such answers are not cached: both calls reach the server, and the cache stays empty.
        QCOMPARE(server->requestCount(summaryPath("en", "Nova_Lux")), 2);
        QCOMPARE(test::metadataCacheEntryCount(), 0);
    }

    // The query itself, with spaces turned into underscores, already has a summary, so the search
    // API is never called; the lower-cased query is still recorded against the slug.
    void queryThatIsATitleNeedsNoSearch()
    {
        server->serveJson(summaryPath("en", "Nova_Lux_(band)"), reply("summary.json"));
        QVERIFY(run(WikipediaService::search("Nova Lux (band)", "en")));
        QCOMPARE(targets(), QList<QByteArray>{summaryPath("en", "Nova_Lux_(band)")});
        QCOMPARE(test::metadataCacheEntry("wiki_search_en_nova lux (band)"), QByteArray("Nova_Lux_(band)"));
    }

    // The direct title gives a disambiguation page, so the search API is asked; its hit "Nova Lux
    // (band)" becomes the slug of the third request.
    void queryLeadsThroughTitleSearch()
    {
        server->serveJson(summaryPath("en", "Nova_Lux"), reply("disambiguation.json"));
        server->serveJson("/en/w/api.php", reply("search.json"));
        server->serveJson(summaryPath("en", "Nova_Lux_(band)"), reply("summary.json"));

        const auto summary = run(WikipediaService::search("Nova Lux", "en"));

        QVERIFY(summary);
        QCOMPARE(summary->title, QStringLiteral("Nova Lux (band)"));
        QCOMPARE(targets(),
                 QList<QByteArray>({summaryPath("en", "Nova_Lux"), searchTarget("en", "Nova%20Lux"),
                                    summaryPath("en", "Nova_Lux_(band)")}));
        // Two entries are written: the title key maps the query to the hit's title, and the search
        // key maps it to the final slug.
        QCOMPARE(test::metadataCacheEntry("wiki_title_en_nova lux"), QByteArray("Nova Lux (band)"));
        QCOMPARE(test::metadataCacheEntry("wiki_search_en_nova lux"), QByteArray("Nova_Lux_(band)"));

        server->clearRequests();
        // Keys are lower-cased, so "NOVA LUX" is answered from both entries with no request.
        QCOMPARE(run(WikipediaService::search("NOVA LUX", "en"))->title, QStringLiteral("Nova Lux (band)"));
        QCOMPARE(server->requests().size(), 0);
    }

    // The whole query is percent-encoded, so '/', '&' and '+' cannot split or change the query
    // parameters: "AC/DC & Friends+" becomes "AC%2FDC%20%26%20Friends%2B".
    void searchValueIsEncodedWhole()
    {
        QVERIFY(!run(WikipediaService::search("AC/DC & Friends+", "en")));
        QCOMPARE(targets().last(), searchTarget("en", "AC%2FDC%20%26%20Friends%2B"));
    }

    // When neither the title nor the search finds anything, "(none)" is stored under both keys, so
    // a repeat search sends no request.
    void noMatchIsRememberedUnderBothKeys()
    {
        QVERIFY(!run(WikipediaService::search("Zzyzx Qwv", "en")));
        QCOMPARE(test::metadataCacheEntry("wiki_search_en_zzyzx qwv"), QByteArray("(none)"));
        QCOMPARE(test::metadataCacheEntry("wiki_title_en_zzyzx qwv"), QByteArray("(none)"));
        server->clearRequests();
        QVERIFY(!run(WikipediaService::search("Zzyzx Qwv", "en")));
        QCOMPARE(server->requests().size(), 0);
    }

    void passingFailureIsNotRemembered_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::newRow("503") << HttpFixture::Reply(503, "<html>Wikimedia Error</html>");
        QTest::newRow("429") << HttpFixture::Reply(429);
        QTest::newRow("time-out") << HttpFixture::Reply().never();
    }
    // A 503, a 429 or a reply that never comes is not cached, so once the summary is served, the
    // same search succeeds.
    void passingFailureIsNotRemembered()
    {
        QFETCH(HttpFixture::Reply, answer);
        // The short transfer timeout keeps the "never" row from stalling the test.
        WebClient::setTransferTimeout(300ms);
        server->serve(summaryPath("en", "Nova_Lux"), answer);
        server->serve("/en/w/api.php", answer);

        QVERIFY(!run(WikipediaService::search("Nova Lux", "en")));
        QCOMPARE(test::metadataCacheEntryCount(), 0);

        server->serveJson(summaryPath("en", "Nova_Lux"), reply("summary.json"));
        QVERIFY(run(WikipediaService::search("Nova Lux", "en")));
    }

    // The variants are the full name, then the trimmed part before the first separator, taken in
    // the separator list's order rather than by position and ignoring case, then, for '/', the
    // name with the slash turned into a space. An empty part before the separator adds nothing.
    void artistNameVariants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("variants");
        QTest::newRow("ampersand") << "Alma & Bruno" << QStringList{"Alma & Bruno", "Alma"};
        QTest::newRow("only the first separator in list order")
            << "Rain, Sleet & Snow" << QStringList{"Rain, Sleet & Snow", "Rain, Sleet"};
        QTest::newRow("slash") << "XY/Z" << QStringList{"XY/Z", "XY Z"};
        QTest::newRow("letter case ignored") << "Alma AND Bruno" << QStringList{"Alma AND Bruno", "Alma"};
        QTest::newRow("list order beats position")
            << "Cats and Dogs & Birds" << QStringList{"Cats and Dogs & Birds", "Cats and Dogs"};
        QTest::newRow("feat.") << "Nova Lux feat. Ada Reyes"
                               << QStringList{"Nova Lux feat. Ada Reyes", "Nova Lux"};
        QTest::newRow("slash and ampersand")
            << "AC/DC & Friends" << QStringList{"AC/DC & Friends", "AC/DC", "AC DC & Friends"};
        QTest::newRow("nothing before the separator") << " & Bruno" << QStringList{" & Bruno"};
        QTest::newRow("tabs trimmed") << "\tAlma\t with Bruno" << QStringList{"\tAlma\t with Bruno", "Alma"};
        QTest::newRow("plain name") << "Nova Lux" << QStringList{"Nova Lux"};
    }
    void artistNameVariants()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, variants);
        QCOMPARE(WikipediaService::artistSearchQueries(name), variants);
    }

    // Every English variant is tried, summary then search, before any Spanish one, and the first
    // summary found ends the run. That is why the targets stop at the Spanish "Alma" summary.
    void artistSearchTriesEveryEnglishVariantBeforeSpanish()
    {
        server->serveJson(summaryPath("es", "Alma"), reply("summary-es.json"));

        const auto summary = run(WikipediaService::searchArtist("Alma & Bruno"));

        QVERIFY(summary);
        QCOMPARE(summary->language, QStringLiteral("es"));
        QCOMPARE(targets(),
                 QList<QByteArray>({summaryPath("en", "Alma_&_Bruno"),
                                    searchTarget("en", "Alma%20%26%20Bruno"), summaryPath("en", "Alma"),
                                    searchTarget("en", "Alma"), summaryPath("es", "Alma_&_Bruno"),
                                    searchTarget("es", "Alma%20%26%20Bruno"), summaryPath("es", "Alma")}));
    }
};

QUENLARK_TEST_MAIN(WikipediaTest)
#include "tst_wikipedia.moc"
