/*
 * Tests the composer detail panel's web look-ups against an HTTP fixture that serves scripted
 * replies for the MusicBrainz, Last.fm and Wikipedia endpoints. init clears the metadata cache and
 * registers the replies before each test, and cleanup closes the fixture, so each panel loads from
 * nothing cached. serveSummary edits the summary reply's thumbnail, and loadedPanel shows a panel
 * and waits until its loading ends. The tests check which download outcomes give a portrait and
 * which service answers reach the header and sections.
 */
#include "core/AppSettings.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ComposerDetailPanel.h"

#include <chrono>
#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

// The summary path requested for this composer; serveSummary serves it, and
// withoutAThumbnailNothingIsDownloaded expects it as the last request.
const QByteArray kSlugEn = "/en/api/rest_v1/page/summary/Nova_Lux_(band)";
// The thumbnail address exactly as it appears in the summary reply file; serveSummary replaces
// this text, so the two must match.
const QByteArray kThumbnail =
    "https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/Nova_Lux_1997.jpg/320px-Nova_Lux_1997.jpg";

QByteArray reply(const QString &file)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/") + file);
}

// Key and name match what the fixture answers for, with one track and the given library genres.
ComposerInfo novaLux(QStringList genres = {})
{
    return ComposerInfo{QStringLiteral("nova lux"), QStringLiteral("Nova Lux"), 1, std::move(genres)};
}

} // namespace

Q_DECLARE_METATYPE(test::HttpFixture::Reply)

// The composer page's look-ups against scripted services: where its picture comes from and how a
// download fails, and what of the answers the header and sections show.
class TestComposerPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> server;

    // The summary of the composer's page, its thumbnail at `address` (none: without a thumbnail).
    void serveSummary(const std::optional<QByteArray> &address)
    {
        QByteArray body = reply(QStringLiteral("wikipedia/summary.json"));
        // Renaming the thumbnail key keeps the JSON valid but leaves no thumbnail field for the
        // panel to read.
        if (address)
            body.replace(kThumbnail, *address);
        else
            body.replace("\"thumbnail\"", "\"no-thumbnail\"");
        server->serveJson(kSlugEn, body);
    }

    std::unique_ptr<ComposerDetailPanel> loadedPanel(const ComposerInfo &composer = novaLux())
    {
        auto panel = std::make_unique<ComposerDetailPanel>(composer, TrackSelection(), [] {});
        panel->resize(700, 800);
        panel->show();
        // The QTRY macros return from the enclosing function when they fail, so they are wrapped
        // in a lambda inside this value-returning helper. The wait allows up to 30 s for all
        // look-ups to finish.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), 30000); }();
        return panel;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Zero spacing between MusicBrainz requests keeps the look-ups from waiting. The Last.fm
        // key k must equal the api_key in the query served below.
        MusicBrainzService::requestSpacing().setInterval(0ms);
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
    }

    void init()
    {
        test::clearMetadataCache();
        server = test::openServiceFixture(
            {Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm, Endpoints::Service::Wikipedia});
        server->serveJson("/ws/2/artist/", reply(QStringLiteral("musicbrainz/search-artist.json")));
        server->serveJson("/ws/2/artist/e95e044b-9dfe-482a-8037-bc8a55907913",
                          reply(QStringLiteral("musicbrainz/artist.json")));
        server->serveJson("/2.0", "method=artist.getinfo&artist=Nova%20Lux&api_key=k&format=json",
                          reply(QStringLiteral("lastfm/artist.json")));
        // Both wiki search endpoints answer with empty results.
        server->serveJson("/en/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        server->serveJson("/es/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
    }

    void cleanup() { test::closeServiceFixture(server); }

    void thePictureIsTheSummarysThumbnailDownloaded_data()
    {
        QTest::addColumn<HttpFixture::Reply>("answer");
        QTest::addColumn<bool>("webAddress");
        QTest::addColumn<bool>("picture");
        // With a 1.5 s transfer limit, the row that never answers ends quickly. A file address is
        // never fetched, giving zero requests and no picture, while the 404 and the text body are
        // fetched once and give none.
        const HttpFixture::Reply png(200, test::pngBytes(Qt::darkCyan, {40, 30}),
                                     {{"Content-Type", "image/png"}});
        QTest::newRow("200 with a PNG") << png << true << true;
        QTest::newRow("404") << HttpFixture::Reply(404) << true << false;
        QTest::newRow("200 with text")
            << HttpFixture::Reply(200, "not a picture", {{"Content-Type", "text/plain"}}) << true << false;
        QTest::newRow("no answer within the transfer limit") << png.never() << true << false;
        QTest::newRow("a file address") << png << false << false;
    }
    void thePictureIsTheSummarysThumbnailDownloaded()
    {
        QFETCH(HttpFixture::Reply, answer);
        QFETCH(bool, webAddress);
        QFETCH(bool, picture);
        WebClient::setTransferTimeout(1500ms);
        server->serve("/picture.png", answer);
        serveSummary(webAddress ? server->baseUrl().toLatin1() + "/picture.png"
                                : QByteArray("file:///picture.png"));
        const auto panel = loadedPanel();

        QVERIFY(panel->wikiSummary());
        QVERIFY(!test::shown(panel.get(), QStringLiteral("loadingRow")));
        QCOMPARE(server->requestCount("/picture.png"), webAddress ? 1 : 0);
        if (webAddress) {
            // The download is the panel's last request and carries the application's User-Agent
            // header.
            QCOMPARE(server->requests().last().path, QByteArray("/picture.png"));
            QCOMPARE(server->requests().last().header("User-Agent"),
                     QByteArray("Quenlark/1.0 (music player; https://github.com/quenlark/quenlark)"));
        }
        QCOMPARE(!panel->composerImage().isNull(), picture);
        if (picture)
            QTRY_VERIFY(panel->header()->portrait()->hasPicture());
        else
            QVERIFY(!panel->header()->portrait()->hasPicture());
        // The portrait keeps its width whether or not a picture arrived.
        QCOMPARE(panel->header()->portrait()->width(), ComposerDetailPanel::kPictureSide);
    }

    void withoutAThumbnailNothingIsDownloaded()
    {
        serveSummary(std::nullopt);
        const auto panel = loadedPanel();
        QVERIFY(panel->wikiSummary());
        QCOMPARE(server->requests().last().path, kSlugEn);
        QVERIFY(!panel->header()->portrait()->hasPicture());
    }

    void theChipsAreTheTracksGenresAndThereIsNoMembersSection()
    {
        serveSummary(std::nullopt);
        const auto panel = loadedPanel(novaLux({QStringLiteral("Baroque")}));
        // Last.fm has tags and MusicBrainz lists members, yet the chips come only from the
        // library's genres and no members section is built for a composer.
        QVERIFY(panel->lastfm() && !panel->lastfm()->tags.isEmpty());
        QVERIFY(panel->mbInfo() && !panel->mbInfo()->members.isEmpty());
        QCOMPARE(panel->headerModel().tags, QStringList{QStringLiteral("Baroque")});
        QVERIFY(test::shown(panel.get(), QStringLiteral("tagChips")));
        QVERIFY(!test::part(panel.get(), QStringLiteral("members")));
        QVERIFY(test::shown(panel.get(), QStringLiteral("biography")));
        QVERIFY(test::shown(panel.get(), QStringLiteral("similar")));
        QVERIFY(test::part(panel.get(), QStringLiteral("link:MusicBrainz")));

        // No genres in the library: no chip line, whatever Last.fm's tags.
        const auto bare = loadedPanel(novaLux());
        QVERIFY(bare->headerModel().tags.isEmpty());
        QVERIFY(!test::shown(bare.get(), QStringLiteral("tagChips")));
    }
};

QUENLARK_TEST_MAIN(TestComposerPanel)
#include "tst_composerpanel.moc"
