/*
 * Drives ArtistPictureLoader against a scripted Wikipedia server to check its queue and its cache.
 * Each test starts on emptied metadata and avatar caches and a fresh fixture, requests names on
 * behalf of a QObject standing for a list, and reads back loadingCount, waitingNames and picture
 * states, with a spy on loaded counting finished look-ups. Hanging replies keep look-ups under way
 * so the order of the waiting names can be read. prune, given a predicate of the names still
 * shown, then decides which waiting requests and which recorded misses survive.
 */
#include "core/AppSettings.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "ui/kit/ArtistPictureLoader.h"

#include <QDir>
#include <QSignalSpy>

#include <memory>

using test::HttpFixture;

namespace {

QByteArray summaryPath(const QByteArray &name)
{
    // The test serves summaries under names with spaces turned to underscores, e.g. "Nova_Lux" for
    // the artist "Nova Lux", so the loader is expected to ask for that form.
    return "/en/api/rest_v1/page/summary/" + name;
}

} // namespace

// The artist pictures of the lists: how many are looked up at once, in which order, which requests are
// dropped, and what is kept.
class TestArtistPictureLoader : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> server;

    // Nova Lux's encyclopaedia page, with a dark red picture of 80 x 60 px.
    void serveNovaLuxPicture()
    {
        // The thumbnail source points back at the fixture's own base URL, so the picture download
        // that follows the summary is also answered by the fixture.
        const QByteArray summary = "{\"type\":\"standard\",\"title\":\"Nova Lux\",\"extract\":\"A band.\","
                                   "\"thumbnail\":{\"source\":\"" +
                                   server->baseUrl().toLatin1() + "/nova.png\"}}";
        server->serveJson(summaryPath("Nova_Lux"), summary);
        server->serve("/nova.png", HttpFixture::Reply(200, test::pngBytes(Qt::darkRed, {80, 60}),
                                                      {{"Content-Type", "image/png"}}));
    }

private Q_SLOTS:
    void init()
    {
        // Both caches are emptied so a picture or miss recorded by an earlier test cannot answer a
        // look-up without a request; the fixture is opened for the Wikipedia endpoint alone.
        test::clearMetadataCache();
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        AppSettings::shared()->setLastfmApiKey(QString());
        server = test::openServiceFixture({Endpoints::Service::Wikipedia});
    }

    void cleanup() { test::closeServiceFixture(server); }

    void atMostFourAtOnceNewestFirstAndDroppedRequestsNeverStart()
    {
        // Every summary request hangs without an answer, so the started look-ups stay under way
        // and the rest stay waiting.
        for (const char *name : {"A", "B", "C", "D", "E", "F"})
            server->serve(summaryPath(name), HttpFixture::Reply(200).never());
        ArtistPictureLoader loader;
        QObject list;
        // Requests arrive from A to F; C to F are under way and B, A wait, the newest in front.
        for (const QString name : {"A", "B", "C", "D", "E", "F"})
            loader.request(name, 36, 1, &list);
        QTRY_COMPARE(loader.loadingCount(), ArtistPictureLoader::kMaxLoading);
        QCOMPARE(loader.waitingNames(), (QStringList{"B", "A"}));

        // Asked again, a waiting name goes to the front; one already under way is not asked twice.
        loader.request(QStringLiteral("A"), 36, 1, &list);
        loader.request(QStringLiteral("F"), 36, 1, &list);
        QCOMPARE(loader.waitingNames(), (QStringList{"A", "B"}));

        // The predicate tells which names this list still shows: A, no longer shown, leaves the
        // waiting queue while B stays.
        loader.prune(&list, [](const QString &name) { return name == QLatin1String("B"); });
        QCOMPARE(loader.waitingNames(), QStringList{"B"});
        // Exactly the four started look-ups reached the server; A, dropped, and B, still waiting
        // behind hanging loads, never did.
        QTRY_COMPARE(server->requests().size(), 4);
    }

    void aPictureIsCutRoundAtItsSizeAndAMissIsKept()
    {
        serveNovaLuxPicture();
        // Empty searches on both wikis make the look-up of "Nobody" end as a miss instead of
        // hanging.
        server->serveJson("/en/w/api.php", "{\"query\":{\"search\":[]}}");
        server->serveJson("/es/w/api.php", "{\"query\":{\"search\":[]}}");
        ArtistPictureLoader loader;
        QObject list;
        QSignalSpy loaded(&loader, &ArtistPictureLoader::loaded);
        loader.request(QStringLiteral("Nova Lux"), 72, 2, &list);
        loader.request(QStringLiteral("Nobody"), 72, 2, &list);
        // Each name emits loaded once, the miss included; both have 20 s to finish.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 20000);

        const ArtistPictureLoader::Picture picture = loader.picture(QStringLiteral("Nova Lux"), 72, 2);
        QCOMPARE(picture.state, ArtistPictureLoader::State::Loaded);
        // The 80 x 60 source comes back as a 72 x 72 square cut round: the corner pixel is
        // transparent and the centre keeps the source colour.
        QCOMPARE(picture.pixmap.size(), QSize(72, 72));
        const QImage image = picture.pixmap.toImage();
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(image.pixelColor(36, 36), QColor(Qt::darkRed));
        // Another size is scaled anew; the miss is known at once.
        QCOMPARE(loader.picture(QStringLiteral("Nova Lux"), 36, 1).state,
                 ArtistPictureLoader::State::Unknown);
        // A miss holds for the name at any size, while a loaded picture is kept per size and
        // scale.
        QCOMPARE(loader.picture(QStringLiteral("Nobody"), 36, 1).state, ArtistPictureLoader::State::Missing);

        // Asking again for a known miss, or for an empty name, starts nothing and sends no
        // request; an empty name reads as Missing at once.
        const qsizetype asked = server->requests().size();
        loader.request(QStringLiteral("Nobody"), 36, 1, &list);
        loader.request(QString(), 36, 1, &list);
        QCOMPARE(loader.picture(QString(), 36, 1).state, ArtistPictureLoader::State::Missing);
        QCOMPARE(loader.loadingCount(), 0);
        QCOMPARE(server->requests().size(), asked);
    }

    void aLookUpCutShortByAnOutageIsAskedAgainOnceItsRowWasOutOfView()
    {
        server->serve(summaryPath("Nova_Lux"), HttpFixture::Reply(503));
        server->serveJson("/en/w/api.php", "{\"query\":{\"search\":[]}}");
        server->serveJson("/es/w/api.php", "{\"query\":{\"search\":[]}}");
        ArtistPictureLoader loader;
        QObject list;
        QSignalSpy loaded(&loader, &ArtistPictureLoader::loaded);
        const QString name = QStringLiteral("Nova Lux");
        loader.request(name, 36, 1, &list);
        // A failed summary still ends the look-up with one loaded signal, and the name is then
        // recorded as missing.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);

        // While the row stays in view it shows the placeholder and asks nothing more.
        QCOMPARE(loader.picture(name, 36, 1).state, ArtistPictureLoader::State::Missing);
        const qsizetype asked = server->requests().size();
        loader.request(name, 36, 1, &list);
        QCOMPARE(loader.loadingCount(), 0);
        // Pruning while the name is still among the shown ones keeps the recorded miss.
        loader.prune(&list, [&name](const QString &shown) { return shown == name; });
        QCOMPARE(loader.picture(name, 36, 1).state, ArtistPictureLoader::State::Missing);

        // Out of view and back, with the service answering again: the picture arrives.
        loader.prune(&list, [](const QString &) { return false; });
        // Pruning with nothing shown forgets the miss, so the state is Unknown and the next
        // request looks the name up again.
        QCOMPARE(loader.picture(name, 36, 1).state, ArtistPictureLoader::State::Unknown);
        serveNovaLuxPicture();
        // Serving the page changes nothing by itself; only the request below asks the server.
        QCOMPARE(server->requests().size(), asked);
        loader.request(name, 36, 1, &list);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 20000);
        QCOMPARE(loader.picture(name, 36, 1).state, ArtistPictureLoader::State::Loaded);
    }
};

QUENLARK_TEST_MAIN(TestArtistPictureLoader)
#include "tst_artistpictureloader.moc"
