/*
 * Tests the album cover lookup across Discogs, MusicBrainz and the Cover Art Archive against a
 * local fixture. The default script gives the album's own release a catalogue number, makes the
 * MusicBrainz search find a second release, makes the Discogs search find release 77, and makes
 * the archive's front cover for the own release redirect to an image. With a Discogs key, Discogs
 * is asked first: by the catalogue number when the album has a MusicBrainz id, else by title.
 * After that come the archive for the own release, then the MusicBrainz search. Downloads are
 * cached as received under ".jpg", and an empty ".notfound" marker appears only for a definitive
 * miss with a Discogs key.
 */
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "services/CoverArtService.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;
// Lets Reply travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

// kOwnId is the id tagged on the album; kFoundId is what the MusicBrainz search returns.
const QString kOwnId = QStringLiteral("98629010-55e7-4233-9dcb-5a3e8b03a20c");
const QString kFoundId = QStringLiteral("db4473a2-37e6-42be-83c2-cf361beb807b");

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG of noise, well over the smallest size an image answer may have.
QByteArray noisePng(int side = 40)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate());
    }
    return encoded(image, "png");
}

// A small PNG padded after its end to exactly `size` bytes (decoders stop at the image's end).
QByteArray pngOfSize(qsizetype size)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes = encoded(image, "png");
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// The folder is "Band/" plus the title. An empty mbid means the album has no release of its own to
// look up.
Album album(const QString &title, const QString &mbid = {})
{
    return test::AlbumBuilder(QStringLiteral("Band/") + title)
        .artist(QStringLiteral("Band"))
        .title(title)
        .musicbrainzAlbumId(mbid);
}

QString coverFile(const Album &album, const char *suffix)
{
    return CoverArtService::cacheDir() + QLatin1Char('/') +
           CoverArtService::cacheKey(album.artist, album.title) + QLatin1String(suffix);
}

// Gives nullopt for a missing file, so comparing it with the expected bytes fails.
std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A fresh LookUps per call, so these downloads never share a running lookup.
std::optional<QImage> download(const Album &album)
{
    return QCoro::waitFor(CoverArtService::downloadCover(CoverArtService::LookUps(), album));
}

} // namespace

class CoverArtTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // Every image route serves these bytes, so a 40×40 result marks a full image, as opposed to
    // pngOfSize's 4×4.
    QByteArray png = noisePng();

    QList<QByteArray> paths() const
    {
        QList<QByteArray> paths;
        for (const HttpFixture::Request &request : server->requests())
            paths.append(request.path);
        return paths;
    }

    void setDiscogs(bool configured)
    {
        // Both empty turns Discogs off entirely.
        AppSettings::shared()->setDiscogsKey(configured ? QStringLiteral("key") : QString());
        AppSettings::shared()->setDiscogsSecret(configured ? QStringLiteral("secret") : QString());
    }

    // Every source but the ones a test scripts finds nothing.
    void serveNothingFound()
    {
        server->serveJson("/ws/2/release/", "{\"releases\":[]}");
        server->serveJson("/database/search", "{\"results\":[]}");
    }

private Q_SLOTS:
    // Removes the wait between MusicBrainz requests so the tests run without delays.
    void initTestCase() { MusicBrainzService::requestSpacing().setInterval(0ms); }

    void init()
    {
        test::clearMetadataCache();
        QDir(CoverArtService::cacheDir()).removeRecursively();
        setDiscogs(false);
        using Endpoints::Service;
        server = test::openServiceFixture({Service::MusicBrainz, Service::CoverArtArchive, Service::Discogs});
        server->serveJson("/ws/2/release/" + kOwnId.toLatin1(),
                          "{\"title\":\"Night Songs\",\"label-info\":[{\"catalog-number\":\"PLR 042\"}]}");
        server->serveJson("/ws/2/release/" + kFoundId.toLatin1(), "{\"title\":\"Night Songs\"}");
        // The bare path is the search; the fixture matches it whatever its query.
        server->serveJson("/ws/2/release/", "{\"releases\":[{\"id\":\"" + kFoundId.toLatin1() + "\"}]}");
        server->serveJson("/database/search", "{\"results\":[{\"id\":77}]}");
        server->serveJson("/releases/77", "{\"id\":77,\"images\":[{\"uri\":\"" +
                                              server->baseUrl().toLatin1() + "/discogs/77.png\"}]}");
        server->serve("/discogs/77.png", HttpFixture::Reply(200, png));
        // A 307 whose Location points back at the fixture, as the archive answers for the own
        // release.
        server->serve(
            "/release/" + kOwnId.toLatin1() + "/front",
            HttpFixture::Reply(307, {}, {{"Location", server->baseUrl().toLatin1() + "/img/own.png"}}));
        server->serve("/img/own.png", HttpFixture::Reply(200, png));
        server->serve("/release/" + kFoundId.toLatin1() + "/front", HttpFixture::Reply(200, png));
    }

    void cleanup() { test::closeServiceFixture(server); }

    // A leading number and its space go. A trailing parenthesis group goes before a trailing
    // bracket group, so row one keeps "(Deluxe)" and row two loses both groups.
    void cleanAlbumTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("year, then trailing bracket") << "1999 Night Songs (Deluxe) [Remastered]"
                                                     << "Night Songs (Deluxe)";
        QTest::newRow("parenthesis after bracket: both go") << "Night Songs [Live] (Deluxe)"
                                                            << "Night Songs";
        QTest::newRow("only a group") << "(Deluxe)"
                                      << "";
        QTest::newRow("leading number and space") << "2046 Live"
                                                  << "Live";
        QTest::newRow("remaster suffix kept") << "Night Songs - Remastered"
                                              << "Night Songs - Remastered";
        // Curly quotes around the title are removed.
        QTest::newRow("quotes") << QString::fromUtf8("\u201CNight Songs\u201D") << "Night Songs";
    }

    void cleanAlbumTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, cleaned);
        QCOMPARE(CoverArtService::cleanAlbumTitle(title), cleaned);
    }

    void cacheKeyIsTheHashOfTheLowerCasedPair()
    {
        QCOMPARE(CoverArtService::cacheKey(QStringLiteral("Band"), QStringLiteral("Night Songs")),
                 QStringLiteral("c7e3ef037832025a")); // band|night songs
        // Artist case does not change the key.
        QCOMPARE(CoverArtService::cacheKey(QStringLiteral("BAND"), QStringLiteral("Night Songs")),
                 QStringLiteral("c7e3ef037832025a"));
        QCOMPARE(CoverArtService::cacheKey(QStringLiteral("Pink Floyd"), QStringLiteral("The Wall")),
                 QStringLiteral("ea4b8c0372fff942"));
    }

    // Each row lists the exact request sequence for one source path.
    void sourcesInOrder_data()
    {
        QTest::addColumn<bool>("discogs");
        QTest::addColumn<QString>("mbid");
        QTest::addColumn<bool>("discogsFindsNothing");
        QTest::addColumn<QList<QByteArray>>("requested");
        const QByteArray own = "/ws/2/release/" + kOwnId.toLatin1();
        const QByteArray found = "/ws/2/release/" + kFoundId.toLatin1();
        // The own release is fetched only to read its catalogue number for the Discogs search.
        QTest::newRow("Discogs by MusicBrainz's catalogue number")
            << true << kOwnId << false
            << QList<QByteArray>{own, "/database/search", "/releases/77", "/discogs/77.png"};
        QTest::newRow("Discogs by title without a MusicBrainz id")
            << true << QString() << false
            << QList<QByteArray>{"/database/search", "/releases/77", "/discogs/77.png"};
        QTest::newRow("Cover Art Archive of the album's release, through its redirect")
            << false << kOwnId << false
            << QList<QByteArray>{"/release/" + kOwnId.toLatin1() + "/front", "/img/own.png"};
        // Discogs' empty search sends the lookup on to the archive for the own release.
        QTest::newRow("Discogs finds nothing: the album's release")
            << true << kOwnId << true
            << QList<QByteArray>{own, "/database/search", "/release/" + kOwnId.toLatin1() + "/front",
                                 "/img/own.png"};
        // Without Discogs or an own id: the MusicBrainz search, the release it found, then that
        // release's front cover.
        QTest::newRow("MusicBrainz search")
            << false << QString() << false
            << QList<QByteArray>{"/ws/2/release/", found, "/release/" + kFoundId.toLatin1() + "/front"};
    }

    void sourcesInOrder()
    {
        QFETCH(bool, discogs);
        QFETCH(QString, mbid);
        QFETCH(bool, discogsFindsNothing);
        QFETCH(QList<QByteArray>, requested);
        setDiscogs(discogs);
        if (discogsFindsNothing)
            server->serveJson("/database/search", "{\"results\":[]}");
        // The year and bracket groups show whether the searches use the cleaned title.
        const Album night = album(QStringLiteral("1999 Night Songs (Deluxe) [Remastered]"), mbid);

        const std::optional<QImage> cover = download(night);

        QVERIFY(cover);
        QCOMPARE(cover->size(), QSize(40, 40));
        QCOMPARE(paths(), requested);
        // The file holds the downloaded PNG bytes unchanged, not a re-encoding.
        QCOMPARE(readFile(coverFile(night, ".jpg")), png); // the bytes as downloaded
        for (const HttpFixture::Request &request : server->requests()) {
            if (request.path == "/ws/2/release/") // searched with the cleaned title
                QVERIFY(request.query->contains("Night%20Songs%20%28Deluxe%29") &&
                        !request.query->contains("1999"));
            // Only requests for images are checked for the User-Agent.
            if (request.path.endsWith(".png") || request.path.endsWith("/front"))
                QCOMPARE(request.header("User-Agent"), QByteArray("Quenlark/1.0 (music player)"));
        }
    }

    // The temporary library folder holds no cover file, so the album falls to the web lookup
    // installed here.
    void albumWithoutAFolderCoverGetsTheWebCover()
    {
        QTemporaryDir music;
        QVERIFY(QDir(music.path()).mkpath(QStringLiteral("Band/Night Songs")));
        AppSettings::shared()->setMusicLibraryPath(music.path());
        Album::setWebCoverLookup(CoverArtService::webLookup());
        const Album night = album(QStringLiteral("Night Songs"), kOwnId);

        const std::optional<QImage> cover = QCoro::waitFor(night.coverImageAsync());
        // Unset again right away so no other test goes through the web lookup.
        Album::setWebCoverLookup({});
        QVERIFY(cover);
        QCOMPARE(cover->size(), QSize(40, 40));
        QVERIFY(paths().contains("/img/own.png"));
        // The outer optional is whether the folder has a cache entry, the inner one is the image.
        QCOMPARE(CoverCache::shared().get(night.folder).value_or(std::nullopt).value_or(QImage()).size(),
                 QSize(40, 40));
    }

    void cachedCoverNeedsNoRequest()
    {
        setDiscogs(true);
        const Album night = album(QStringLiteral("Night Songs"), kOwnId);
        QFile file(coverFile(night, ".jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png); // a PNG under the ".jpg" name, as downloads are stored
        file.close();

        // Even with Discogs configured, the cached file answers without any request.
        const std::optional<QImage> cover = download(night);
        QVERIFY(cover);
        QCOMPARE(cover->size(), QSize(40, 40));
        QVERIFY(server->requests().isEmpty());
    }

    void definitiveMissIsMarkedWithADiscogsKey()
    {
        setDiscogs(true);
        serveNothingFound();
        // No MusicBrainz id, and every source scripted to find nothing.
        const Album night = album(QStringLiteral("Night Songs"));

        QCOMPARE(download(night), std::nullopt);
        QCOMPARE(readFile(coverFile(night, ".notfound")), QByteArray(""));
        QVERIFY(!QFile::exists(coverFile(night, ".jpg")));

        server->clearRequests();
        QCOMPARE(download(night), std::nullopt);
        QVERIFY(server->requests().isEmpty());

        // Asked for again, the album is looked up anew.
        CoverArtService::clearCache(QStringLiteral("band"), QStringLiteral("night songs"));
        QVERIFY(!QFile::exists(coverFile(night, ".notfound")));
        // Re-served before the new lookup, so this time Discogs finds release 77 and its image.
        server->serve("/discogs/77.png", HttpFixture::Reply(200, png));
        server->serveJson("/database/search", "{\"results\":[{\"id\":77}]}");
        test::clearMetadataCache();
        QVERIFY(download(night));
        QVERIFY(QFile::exists(coverFile(night, ".jpg")));
    }

    void missWithoutDiscogsKeyLeavesNothing()
    {
        serveNothingFound();
        const Album night = album(QStringLiteral("Night Songs"));
        QCOMPARE(download(night), std::nullopt);
        // Without a key only the MusicBrainz search runs, and its empty answer leaves no marker.
        QCOMPARE(paths(), QList<QByteArray>{"/ws/2/release/"});
        QCOMPARE(QDir(CoverArtService::cacheDir()).entryList(QDir::Files), QStringList());
    }

    // The tiles of several windows ask for one cover at about the same time: the second takes the answer
    // of the look-up running. What the user opened asks for itself.
    void tilesAskingAtOnceShareOneLookUp_data()
    {
        QTest::addColumn<bool>("secondInBackground");
        QTest::addColumn<int>("requests");
        QTest::newRow("two tiles") << true << 1;
        QTest::newRow("a tile and a page") << false << 2;
    }
    void tilesAskingAtOnceShareOneLookUp()
    {
        QFETCH(bool, secondInBackground);
        QFETCH(int, requests);
        const QByteArray front = "/release/" + kFoundId.toLatin1() + "/front";
        // Holds the archive answer for 1 s, so the second call starts while the first is still
        // waiting.
        server->serve(front, HttpFixture::Reply(200, png).delayed(1000));
        const Album night = album(QStringLiteral("Night Songs"), kFoundId);

        const CoverArtService::LookUps lookUps;
        QCoro::Task<std::optional<QImage>> first =
            CoverArtService::downloadCover(lookUps, night, RequestOrigin::background());
        // Waits until the first lookup has reached the archive before starting the second.
        QTRY_COMPARE(server->requestCount(front), 1);
        QCoro::Task<std::optional<QImage>> second = CoverArtService::downloadCover(
            lookUps, night, secondInBackground ? RequestOrigin::background() : RequestOrigin());
        const std::optional<QImage> secondCover = QCoro::waitFor(std::move(second));
        const std::optional<QImage> firstCover = QCoro::waitFor(std::move(first));

        QVERIFY(firstCover && secondCover);
        QCOMPARE(secondCover->size(), firstCover->size());
        // Two background calls share one request; a foreground call makes its own.
        QCOMPARE(server->requestCount(front), requests);
        QCOMPARE(readFile(coverFile(night, ".jpg")), png);
    }

    void unansweredRequestIsNoMiss_data()
    {
        QTest::addColumn<HttpFixture::Reply>("archiveReply");
        QTest::newRow("server error") << HttpFixture::Reply(503, QByteArray(2000, 'x'));
        QTest::newRow("dropped connection") << HttpFixture::Reply(200, QByteArray(2000, 'x')).dropped();
    }

    // The Discogs key makes a definitive miss leave a marker, so a missing marker shows the
    // archive failure is treated as unanswered.
    void unansweredRequestIsNoMiss()
    {
        QFETCH(HttpFixture::Reply, archiveReply);
        setDiscogs(true);
        serveNothingFound();
        server->serve("/release/" + kOwnId.toLatin1() + "/front", archiveReply);
        const Album night = album(QStringLiteral("Night Songs"), kOwnId);

        QCOMPARE(download(night), std::nullopt);
        QVERIFY(!QFile::exists(coverFile(night, ".notfound")));
    }

    void refusedDiscogsKeyIsNoMiss_data()
    {
        QTest::addColumn<HttpFixture::Reply>("discogsReply");
        QTest::newRow("401") << HttpFixture::Reply(
            401, "{\"message\":\"You must authenticate to access this resource.\"}");
        QTest::newRow("403") << HttpFixture::Reply(403,
                                                   "{\"message\":\"You are making requests too quickly.\"}");
    }

    // A refused key still lets the MusicBrainz search run, and leaves no marker.
    void refusedDiscogsKeyIsNoMiss()
    {
        QFETCH(HttpFixture::Reply, discogsReply);
        setDiscogs(true);
        serveNothingFound();
        server->serve("/database/search", discogsReply);
        const Album night = album(QStringLiteral("Night Songs"));

        QCOMPARE(download(night), std::nullopt);
        QCOMPARE(paths(), QList<QByteArray>({"/database/search", "/ws/2/release/"}));
        QVERIFY(!QFile::exists(coverFile(night, ".notfound")));
    }

    // A Discogs image that does not decode stops the search: the archive is never asked, and the
    // album is marked.
    void undecodableFirstSourceEndsTheSearch()
    {
        setDiscogs(true);
        server->serve("/discogs/77.png", HttpFixture::Reply(200, QByteArray(2000, 'x')));
        const Album night = album(QStringLiteral("Night Songs"), kOwnId);

        QCOMPARE(download(night), std::nullopt);
        QCOMPARE(server->requestCount("/release/" + kOwnId.toLatin1() + "/front"), 0);
        QVERIFY(!QFile::exists(coverFile(night, ".jpg")));
        QVERIFY(QFile::exists(coverFile(night, ".notfound")));
    }

    // The rows place the size floor between 1000 and 1001 bytes and the accepted statuses at 200
    // through 399, including a 300 with no Location.
    void imageAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1000 bytes") << 200 << qsizetype(1000) << false;
        QTest::newRow("1001 bytes") << 200 << qsizetype(1001) << true;
        QTest::newRow("203") << 203 << qsizetype(5000) << true;
        QTest::newRow("300 without Location") << 300 << qsizetype(5000) << true;
        QTest::newRow("399") << 399 << qsizetype(5000) << true;
        QTest::newRow("400") << 400 << qsizetype(5000) << false;
        QTest::newRow("404") << 404 << qsizetype(5000) << false;
    }

    void imageAnswers()
    {
        QFETCH(int, status);
        QFETCH(qsizetype, size);
        QFETCH(bool, accepted);
        // With Discogs off and an empty search, the archive's answer alone decides.
        serveNothingFound();
        server->serve("/release/" + kOwnId.toLatin1() + "/front",
                      HttpFixture::Reply(status, pngOfSize(size)));
        QCOMPARE(download(album(QStringLiteral("Night Songs"), kOwnId)).has_value(), accepted);
    }

    // A 200 that carries a Location is followed: the 40×40 image there wins over the 4×4 body.
    void locationOfAnImageAnswerIsFollowed()
    {
        server->serve("/release/" + kOwnId.toLatin1() + "/front",
                      HttpFixture::Reply(200, pngOfSize(5000), {{"Location", "/img/own.png"}}));
        const std::optional<QImage> cover = download(album(QStringLiteral("Night Songs"), kOwnId));
        QVERIFY(cover);
        QCOMPARE(cover->size(), QSize(40, 40)); // the image at the location, not the first answer's
    }

    void redirectsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("requests");
        // A loop stops after the redirect limit plus the first request.
        QTest::newRow("a loop stops") << QByteArray("/loop") << CoverArtService::kMaxRedirects + 1;
        // A Location with another scheme is not followed at all.
        QTest::newRow("no other scheme") << QByteArray("ftp://127.0.0.1/cover.png") << 1;
    }

    void redirectsAreBounded()
    {
        QFETCH(QByteArray, location);
        QFETCH(int, requests);
        serveNothingFound();
        server->serve("/release/" + kOwnId.toLatin1() + "/front",
                      HttpFixture::Reply(302, {}, {{"Location", location}}));
        // /loop redirects to itself, so a looping row never leaves it.
        server->serve("/loop", HttpFixture::Reply(302, {}, {{"Location", location}}));
        QCOMPARE(download(album(QStringLiteral("Night Songs"), kOwnId)), std::nullopt);
        QCOMPARE(server->requestCount("/release/" + kOwnId.toLatin1() + "/front") +
                     server->requestCount("/loop"),
                 requests);
    }
};

QUENLARK_TEST_MAIN(CoverArtTest)
#include "tst_coverart.moc"
