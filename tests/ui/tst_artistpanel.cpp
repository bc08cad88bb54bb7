/*
 * Tests the artist detail panel's look-ups against a local HTTP fixture routed for MusicBrainz,
 * Last.fm and Wikipedia. init clears the caches and sets up canned replies before each test. A
 * test changes routes, then loadedPanel shows a panel for Nova Lux and waits for loading to end.
 * The test then checks the order of the requests with indexOf, and what the panel shows or opens.
 * Image addresses in the replies are rewritten to the fixture's picture.png, so the portrait loads
 * from the fixture too.
 */
#include "core/AppSettings.h"
#include "core/LibraryRows.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistHeader.h"

#include <QDesktopServices>
#include <QDir>
#include <QImage>

#include <chrono>
#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

// The MusicBrainz id the artist route answers for. The MusicBrainz link is expected to end with
// it.
const QByteArray kArtistId = "e95e044b-9dfe-482a-8037-bc8a55907913";
// Matched as a whole against the panel's Last.fm request; api_key=k is the key set in
// initTestCase.
const QByteArray kLastfmQuery = "method=artist.getinfo&artist=Nova%20Lux&api_key=k&format=json";
// English and Spanish summary paths by slug, and the English summary path by plain name.
const QByteArray kSlugEn = "/en/api/rest_v1/page/summary/Nova_Lux_(band)";
const QByteArray kSlugEs = "/es/api/rest_v1/page/summary/Nova_Lux_(band)";
const QByteArray kNameEn = "/en/api/rest_v1/page/summary/Nova_Lux";

QByteArray reply(const QString &file)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/") + file);
}

ArtistInfo novaLux()
{
    ArtistInfo artist;
    artist.id = artist.name = QStringLiteral("Nova Lux");
    artist.albumCount = 1;
    artist.albums = {test::AlbumBuilder(QStringLiteral("Nova Lux/First"))
                         .title(QStringLiteral("First"))
                         .artist(artist.name)};
    return artist;
}

// Records the addresses the desktop was asked to open, by scheme.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

// The artist page's look-ups against scripted services: their order, what each finding shows, and what
// the links open.
class TestArtistPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> server;

    // Points the two image addresses found in the canned replies at the fixture's picture. The
    // body is taken by value and returned changed.
    QByteArray withFixtureImages(QByteArray body) const
    {
        const QByteArray picture = server->baseUrl().toLatin1() + "/picture.png";
        body.replace("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/Nova_Lux_1997.jpg/"
                     "320px-Nova_Lux_1997.jpg",
                     picture);
        body.replace("https://lastfm.example/i/300x300/nova.png", picture);
        return body;
    }

    // Shows a page for Nova Lux and waits for its look-ups to end.
    std::unique_ptr<ArtistDetailPanel> loadedPanel()
    {
        auto panel = std::make_unique<ArtistDetailPanel>(
            novaLux(), [] {}, [](const Album &) {});
        panel->resize(700, 800);
        panel->show();
        // The lambda is needed because a failing QTRY macro returns void, which cannot leave a
        // function returning unique_ptr.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), 30000); }();
        return panel;
    }

    // Position of the first request for the path, in arrival order, or -1 if it was never asked
    // for.
    int indexOf(const QByteArray &path) const
    {
        const QList<HttpFixture::Request> requests = server->requests();
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests[i].path == path)
                return int(i);
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No spacing between MusicBrainz requests, so tests do not wait on it.
        MusicBrainzService::requestSpacing().setInterval(0ms);
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
    }

    void init()
    {
        // Empties the caches so every look-up reaches the fixture instead of an earlier test's
        // findings.
        test::clearMetadataCache();
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        server = test::openServiceFixture(
            {Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm, Endpoints::Service::Wikipedia});
        // The search route and the record route for kArtistId. The Wikipedia searches find
        // nothing, so a summary comes only from a route a test adds.
        server->serveJson("/ws/2/artist/", reply(QStringLiteral("musicbrainz/search-artist.json")));
        server->serveJson("/ws/2/artist/" + kArtistId, reply(QStringLiteral("musicbrainz/artist.json")));
        server->serveJson("/2.0", kLastfmQuery,
                          withFixtureImages(reply(QStringLiteral("lastfm/artist.json"))));
        server->serveJson("/en/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        server->serveJson("/es/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        // A 40 × 30 PNG served for every rewritten image address.
        server->serve("/picture.png", HttpFixture::Reply(200, test::pngBytes(Qt::darkCyan, {40, 30}),
                                                         {{"Content-Type", "image/png"}}));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void theSlugIsReadInEnglishAfterMusicBrainzAndLastFmAnsweredSideBySide()
    {
        // MusicBrainz answers late: Last.fm's request must not wait for it.
        server->serve("/ws/2/artist/",
                      HttpFixture::Reply(200, reply(QStringLiteral("musicbrainz/search-artist.json")),
                                         {{"Content-Type", "application/json"}})
                          .delayed(1000));
        server->serveJson(kSlugEn, withFixtureImages(reply(QStringLiteral("wikipedia/summary.json"))));
        const auto panel = loadedPanel();

        // Last.fm is asked second, before the delayed search could answer, so the two ran side by
        // side.
        QCOMPARE(server->requests().at(0).path, QByteArray("/ws/2/artist/"));
        QCOMPARE(server->requests().at(1).path, QByteArray("/2.0"));
        // The record comes before the English slug. Spanish is never asked because English
        // answered.
        QVERIFY(indexOf("/ws/2/artist/" + kArtistId) < indexOf(kSlugEn));
        QCOMPARE(indexOf(kSlugEs), -1);
        // Only the picture's own look-up may ask for the page by name, after the slug.
        QVERIFY(indexOf(kSlugEn) < indexOf(kNameEn) || indexOf(kNameEn) == -1);
        QVERIFY(panel->wikiSummary());
        QCOMPARE(panel->wikiSummary()->language, QStringLiteral("en"));
        QCOMPARE(test::textOf(panel.get(), QStringLiteral("biographyText")), panel->wikiSummary()->extract);
        QVERIFY(test::shown(panel.get(), QStringLiteral("members")));
        QVERIFY(test::shown(panel.get(), QStringLiteral("similar")));
        QVERIFY(!test::shown(panel.get(), QStringLiteral("loadingRow")));

        // The picture is looked up last, and shows.
        QCOMPARE(server->requests().last().path, QByteArray("/picture.png"));
        QVERIFY(!panel->artistImage().isNull());
        QTRY_VERIFY(panel->header()->portrait()->hasPicture());
    }

    void aSlugFailingInEnglishAndSpanishFallsBackToTheNameSearch()
    {
        // Both slugs fail, so the order must be English slug, Spanish slug, then the English name
        // search.
        server->serve(kSlugEn, HttpFixture::Reply(404));
        server->serve(kSlugEs, HttpFixture::Reply(404));
        server->serveJson(kNameEn, withFixtureImages(reply(QStringLiteral("wikipedia/summary.json"))));
        const auto panel = loadedPanel();

        QVERIFY(indexOf(kSlugEn) < indexOf(kSlugEs));
        QVERIFY(indexOf(kSlugEs) < indexOf(kNameEn));
        QVERIFY(panel->wikiSummary());
        QCOMPARE(server->requests().last().path, QByteArray("/picture.png"));
    }

    void withoutASlugTheNameSearchGivesTheSummary()
    {
        // An empty search means no MusicBrainz record, so no slug is asked for. The name search
        // follows Last.fm, and neither members nor a MusicBrainz link show.
        server->serveJson("/ws/2/artist/", reply(QStringLiteral("musicbrainz/search-empty.json")));
        server->serveJson(kNameEn, withFixtureImages(reply(QStringLiteral("wikipedia/summary.json"))));
        const auto panel = loadedPanel();

        QVERIFY(!panel->mbInfo());
        QCOMPARE(indexOf(kSlugEn), -1);
        QVERIFY(indexOf(kNameEn) > indexOf("/2.0"));
        QVERIFY(panel->wikiSummary());
        QVERIFY(!test::shown(panel.get(), QStringLiteral("members")));
        QVERIFY(!test::part(panel.get(), QStringLiteral("link:MusicBrainz")));
    }

    void whenEveryLookUpFailsOnlyTheLibraryShows()
    {
        // With no routes every look-up fails, yet the discography from the library still shows.
        server->clearRoutes();
        const auto panel = loadedPanel();
        QVERIFY(!panel->mbInfo() && !panel->lastfm() && !panel->wikiSummary());
        QVERIFY(!test::shown(panel.get(), QStringLiteral("loadingRow")));
        QVERIFY(!test::shown(panel.get(), QStringLiteral("biography")));
        QVERIFY(!test::shown(panel.get(), QStringLiteral("metaChips")));
        QVERIFY(!panel->header()->portrait()->hasPicture());
        QCOMPARE(test::textOf(panel.get(), QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (1 albums)"));
    }

    void anArtistWithoutANameIsLookedUpNowhere()
    {
        ArtistInfo nameless = novaLux();
        nameless.name.clear();
        // An empty name makes no request at all, and loading still ends.
        ArtistDetailPanel panel(
            nameless, [] {}, [](const Album &) {});
        panel.show();
        QTRY_VERIFY(!panel.isLoading());
        QVERIFY(server->requests().isEmpty());
    }

    void linksOpenOnlyWebPages()
    {
        QByteArray lastfm = reply(QStringLiteral("lastfm/artist.json"));
        // Turns the Last.fm link into a file address.
        lastfm.replace("https://www.last.fm/music/Nova+Lux", "file:///etc/passwd");
        server->serveJson("/2.0", kLastfmQuery, lastfm);
        server->serveJson(kSlugEn, reply(QStringLiteral("wikipedia/summary.json")));
        OpenedUrls opened;
        // Handlers for these schemes record the address in place of opening it.
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &opened, "open");
        const auto panel = loadedPanel();

        test::click(panel.get(), QStringLiteral("link:Last.fm"));
        // The file link is not opened. The MusicBrainz link opens the fixture's /artist/ page for
        // kArtistId.
        QVERIFY(opened.urls.isEmpty());
        test::click(panel.get(), QStringLiteral("link:MusicBrainz"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(server->baseUrl() + QStringLiteral("/artist/") + kArtistId)});
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void thePictureOpensInFullOnlyWhenThereIsOne()
    {
        server->clearRoutes();
        const auto bare = loadedPanel();
        // Without a picture a click shows nothing in full.
        QTest::mouseClick(bare->header()->portrait(), Qt::LeftButton);
        QVERIFY(!bare->header()->portrait()->isFullImageShown());

        // Sets up fresh routes and caches for the second panel, which gets a picture from the
        // English summary.
        init();
        server->serveJson(kSlugEn, withFixtureImages(reply(QStringLiteral("wikipedia/summary.json"))));
        const auto panel = loadedPanel();
        ArtistPortrait *portrait = panel->header()->portrait();
        QTRY_VERIFY(portrait->hasPicture());
        QTest::mouseClick(portrait, Qt::LeftButton);
        QVERIFY(portrait->isFullImageShown());
    }
};

QUENLARK_TEST_MAIN(TestArtistPanel)
#include "tst_artistpanel.moc"
