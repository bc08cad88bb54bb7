/*
 * Tests the artist picture lookup against a local HTTP fixture that scripts the Wikipedia summary,
 * Last.fm's artist.getinfo and the two picture URLs they point to. Each test starts from an empty
 * cache. In the default script Wikipedia answers with a 30×30 thumbnail and Last.fm with a 20×20
 * image, and single tests override single routes, so a picture's size tells which source answered.
 * The checks follow a lookup's order: the summary, its thumbnail, then Last.fm and its image. They
 * also check what the lookup leaves in the cache folder: a ".jpg" picture on success, an empty
 * ".notfound" marker on a definitive miss, and nothing when a service failed or refused the key.
 */
#include "core/AppSettings.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>

#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;
// Lets Reply travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)

namespace {

// Summary path requested for "Nova Lux", with the space in the name written as an underscore.
const QByteArray kSummaryPath = "/en/api/rest_v1/page/summary/Nova_Lux";
// The exact query the fixture matches for "Nova Lux". The key "k" is the one init sets, and any
// other artist falls to the query-less /2.0 route and its 404 with error 6.
const QByteArray kLastfmQuery = "method=artist.getinfo&artist=Nova%20Lux&api_key=k&format=json";

// Blocks on the coroutine so each test can compare the result directly.
std::optional<QImage> avatar(const QString &name)
{
    return QCoro::waitFor(ArtistAvatarService::avatar(name));
}

// Builds the path from cacheDir and cacheKey, so the tests follow whatever key rules cacheKey
// applies, with ".jpg" or ".notfound" appended.
QString pictureFile(const QString &name, const char *suffix)
{
    return ArtistAvatarService::cacheDir() + QLatin1Char('/') + ArtistAvatarService::cacheKey(name) +
           QLatin1String(suffix);
}

} // namespace

class ArtistAvatarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Paths in the order they were requested, without query strings, so every Last.fm call reads
    // "/2.0".
    QList<QByteArray> paths() const
    {
        QList<QByteArray> paths;
        for (const HttpFixture::Request &request : server->requests())
            paths.append(request.path);
        return paths;
    }

    // The thumbnail source points back at the fixture's own /wiki.png, so the follow-up request
    // stays on the local server.
    QByteArray summary(bool withThumbnail) const
    {
        const QByteArray thumbnail =
            ",\"thumbnail\":{\"source\":\"" + server->baseUrl().toLatin1() + "/wiki.png\"}";
        return "{\"type\":\"standard\",\"title\":\"Nova Lux\",\"extract\":\"Nova Lux were a band.\"" +
               (withThumbnail ? thumbnail : QByteArray()) + "}";
    }

    // Without an image the single image entry carries no URL, which is the input for the "Last.fm
    // without image" row.
    QByteArray lastfmArtist(bool withImage) const
    {
        const QByteArray image = withImage ? server->baseUrl().toLatin1() + "/lastfm.png" : QByteArray();
        return "{\"artist\":{\"name\":\"Nova Lux\",\"image\":[{\"#text\":\"" + image + "\"}]}}";
    }

private Q_SLOTS:
    // Clears both the metadata cache and the avatar folder, so no answer, picture or marker from
    // an earlier test can short-circuit a lookup.
    void init()
    {
        test::clearMetadataCache();
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
        server = test::openServiceFixture({Endpoints::Service::LastFm, Endpoints::Service::Wikipedia});
        server->serveJson("/en/w/api.php", "{\"query\":{\"search\":[]}}");
        server->serveJson("/es/w/api.php", "{\"query\":{\"search\":[]}}");
        server->serve("/2.0",
                      HttpFixture::Reply(404, "{\"error\":6,\"message\":\"The artist could not be found\"}"));
        server->serveJson(kSummaryPath, summary(true));
        server->serveJson("/2.0", kLastfmQuery, lastfmArtist(true));
        server->serve("/wiki.png", HttpFixture::Reply(200, test::pngBytes(Qt::red, QSize(30, 30))));
        server->serve("/lastfm.png", HttpFixture::Reply(200, test::pngBytes(Qt::blue, QSize(20, 20))));
    }

    void cleanup() { test::closeServiceFixture(server); }

    // The rows fix the key rules: lower case, "/" and space become "_", every other character
    // stays, and the key is cut to 80 characters.
    void cacheKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("slash") << "Red/Blue"
                               << "red_blue";
        QTest::newRow("space") << "red blue"
                               << "red_blue";
        QTest::newRow("nothing else changes") << "AC-DC & Co."
                                              << "ac-dc_&_co.";
        QTest::newRow("path stays a file name") << "../../etc/passwd"
                                                << ".._.._etc_passwd";
        // 100 capital A's become 80 lower-case a's.
        QTest::newRow("first 80 characters")
            << QString(100, QLatin1Char('A')) << QString(80, QLatin1Char('a'));
        // Each "e" plus combining accent counts as one character. So 70 a's plus 10 pairs make the
        // 80 kept, although those are 90 code units.
        QTest::newRow("characters, not code units")
            << QString(70, QLatin1Char('a')) + QString::fromUtf8("e\u0301").repeated(20)
            << QString(70, QLatin1Char('a')) + QString::fromUtf8("e\u0301").repeated(10);
        // 80 notes take 320 bytes: 53 of them fit beside the hash of all 80.
        QTest::newRow("too long for a file name: prefix and hash")
            << QString::fromUtf8("\U0001F3B5").repeated(100)
            << QString::fromUtf8("\U0001F3B5").repeated(53) + QStringLiteral("_e82ac9f2c7c4aea5");
    }

    void cacheKey()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(ArtistAvatarService::cacheKey(name), key);
    }

    // With the default script the lookup stops after Wikipedia: exactly two requests, and Last.fm
    // is never asked.
    void wikipediaThumbnailStoredAsJpeg()
    {
        const std::optional<QImage> picture = avatar(QStringLiteral("Nova Lux"));

        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(30, 30));
        QCOMPARE(paths(), QList<QByteArray>({kSummaryPath, "/wiki.png"}));
        QCOMPARE(server->requests().last().header("User-Agent"),
                 QByteArray("Quenlark/1.0 (music player; https://github.com/quenlark/quenlark)"));
        QFile file(pictureFile(QStringLiteral("Nova Lux"), ".jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("\xFF\xD8\xFF")); // a PNG answer re-encoded as JPEG
        // The picture sits directly in the cache folder, not in a subfolder derived from the name.
        QCOMPARE(QFileInfo(file).path(), ArtistAvatarService::cacheDir());

        // Cached: no request, and the same file for the name written otherwise.
        server.reset();
        // "NOVA LUX" maps to the same lower-cased key. With the fixture gone, a result can only
        // come from the cached file.
        const std::optional<QImage> again = avatar(QStringLiteral("NOVA LUX"));
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(30, 30));
    }

    // Each row scripts Wikipedia and Last.fm and lists the exact requests expected and whether a
    // picture results.
    void fallbacks_data()
    {
        QTest::addColumn<bool>("thumbnail");
        QTest::addColumn<HttpFixture::Reply>("wikiPicture");
        QTest::addColumn<bool>("lastfmImage");
        QTest::addColumn<QList<QByteArray>>("requested");
        QTest::addColumn<bool>("found");
        const HttpFixture::Reply picture(200, test::pngBytes(Qt::red, QSize(30, 30)));
        QTest::newRow("no thumbnail: Last.fm")
            << false << picture << true << QList<QByteArray>{kSummaryPath, "/2.0", "/lastfm.png"} << true;
        // A 203 answer for the thumbnail is not taken, and the lookup moves on to Last.fm.
        QTest::newRow("picture answered 203: Last.fm")
            << true << HttpFixture::Reply(203, test::pngBytes(Qt::red, QSize(30, 30))) << true
            << QList<QByteArray>{kSummaryPath, "/wiki.png", "/2.0", "/lastfm.png"} << true;
        QTest::newRow("undecodable picture: Last.fm")
            << true << HttpFixture::Reply(200, QByteArray(3000, 'x')) << true
            << QList<QByteArray>{kSummaryPath, "/wiki.png", "/2.0", "/lastfm.png"} << true;
        // With no thumbnail and no Last.fm image, no picture is requested at all and the name is
        // marked as missing.
        QTest::newRow("Last.fm without image: marker")
            << false << picture << false << QList<QByteArray>{kSummaryPath, "/2.0"} << false;
    }

    void fallbacks()
    {
        QFETCH(bool, thumbnail);
        QFETCH(HttpFixture::Reply, wikiPicture);
        QFETCH(bool, lastfmImage);
        QFETCH(QList<QByteArray>, requested);
        QFETCH(bool, found);
        // Serving a path again replaces the default route from init for this row.
        server->serveJson(kSummaryPath, summary(thumbnail));
        server->serve("/wiki.png", wikiPicture);
        server->serveJson("/2.0", kLastfmQuery, lastfmArtist(lastfmImage));

        const std::optional<QImage> picture = avatar(QStringLiteral("Nova Lux"));

        QCOMPARE(paths(), requested);
        QCOMPARE(picture.has_value(), found);
        if (found)
            QCOMPARE(picture->size(), QSize(20, 20));
        // On every row exactly one of the picture file and the marker exists.
        QCOMPARE(QFile::exists(pictureFile(QStringLiteral("Nova Lux"), ".jpg")), found);
        QCOMPARE(QFile::exists(pictureFile(QStringLiteral("Nova Lux"), ".notfound")), !found);
    }

    // No summary route exists for this name, and Last.fm gives its 404 "not found", which counts
    // as a definitive miss.
    void markedNameIsNotAskedAgain()
    {
        const QString name = QStringLiteral("Nobody Known");
        QCOMPARE(avatar(name), std::nullopt);
        QFile marker(pictureFile(name, ".notfound"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        // The marker is an empty file: its existence alone records the miss.
        QCOMPARE(marker.readAll(), QByteArray());

        server->clearRequests();
        QCOMPARE(avatar(name), std::nullopt);
        // The second lookup is answered from the marker without any request.
        QVERIFY(server->requests().isEmpty());
    }

    // A 503 is a failure, not an answer, so no marker is written and a later call will try again.
    void unansweredRequestIsNoMiss()
    {
        server->serveJson(kSummaryPath, summary(false));
        server->serve("/2.0", kLastfmQuery, HttpFixture::Reply(503));
        QCOMPARE(avatar(QStringLiteral("Nova Lux")), std::nullopt);
        QVERIFY(!QFile::exists(pictureFile(QStringLiteral("Nova Lux"), ".notfound")));
    }

    // Key refusals come both as a 403 and as error codes inside a 200 body. All of them are
    // treated as a failure rather than a miss.
    void refusedKeyIsNoMiss_data()
    {
        QTest::addColumn<HttpFixture::Reply>("lastfmReply");
        QTest::newRow("invalid key, 403")
            << HttpFixture::Reply(403, "{\"error\":10,\"message\":\"Invalid API key\"}");
        QTest::newRow("try again later, 200")
            << HttpFixture::Reply(200, "{\"error\":16,\"message\":\"Try again\"}");
        QTest::newRow("suspended key, 200")
            << HttpFixture::Reply(200, "{\"error\":26,\"message\":\"Suspended\"}");
    }

    void refusedKeyIsNoMiss()
    {
        QFETCH(HttpFixture::Reply, lastfmReply);
        server->serve(kSummaryPath, HttpFixture::Reply(404, "{\"type\":\"not_found\"}"));
        server->serve("/2.0", kLastfmQuery, lastfmReply);

        QCOMPARE(avatar(QStringLiteral("Nova Lux")), std::nullopt);
        // Each service is asked once, and Wikipedia's 404 alone does not produce a marker.
        QCOMPARE(server->requestCount(kSummaryPath), 1);
        QCOMPARE(server->requestCount("/2.0"), 1);
        QVERIFY(!QFile::exists(pictureFile(QStringLiteral("Nova Lux"), ".notfound")));

        // Once the key is accepted, the name is asked for again.
        server->serveJson("/2.0", kLastfmQuery, lastfmArtist(true));
        // Succeeds only because no marker was left by the refused attempt.
        QVERIFY(avatar(QStringLiteral("Nova Lux")));
    }

    // An empty name makes no request and writes nothing.
    void emptyNameIsNotLookedUp()
    {
        QCOMPARE(avatar(QString()), std::nullopt);
        QVERIFY(server->requests().isEmpty());
        // QDir::Hidden is needed because a marker for an empty key would be named just
        // ".notfound", a dot-file.
        QCOMPARE(QDir(ArtistAvatarService::cacheDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Each note is 4 UTF-8 bytes, so both names are too long for a plain key. Their keys share the
    // 53-note prefix but differ in the hash over all 80 characters.
    void longNameIsRememberedLikeAnyOther()
    {
        const QString notes = QString::fromUtf8("\U0001F3B5").repeated(80);
        // Agrees with the first name beyond the part of it that fits in a file name.
        const QString otherNotes =
            QString::fromUtf8("\U0001F3B5").repeated(79) + QString::fromUtf8("\U0001F3B6");
        QCOMPARE(avatar(notes), std::nullopt);
        QCOMPARE(avatar(otherNotes), std::nullopt);
        QVERIFY(QFile::exists(pictureFile(notes, ".notfound")));
        QVERIFY(QFile::exists(pictureFile(otherNotes, ".notfound")));
        QVERIFY(ArtistAvatarService::cacheKey(notes) != ArtistAvatarService::cacheKey(otherNotes));

        // The first name's own marker answers, with no request, even though a look-alike name was
        // looked up in between.
        server->clearRequests();
        QCOMPARE(avatar(notes), std::nullopt);
        QVERIFY(server->requests().isEmpty());
    }

    void nameWithPathCharactersStaysInTheFolder()
    {
        const QString name = QStringLiteral("../Nova Lux");
        // The slash travels percent-encoded as %2F in the Last.fm query.
        server->serveJson("/2.0", "method=artist.getinfo&artist=..%2FNova%20Lux&api_key=k&format=json",
                          lastfmArtist(true));
        QVERIFY(avatar(name));
        // The key turns "/" into "_", so the picture lands inside the cache folder. It starts with
        // a dot, hence QDir::Hidden.
        QCOMPARE(QDir(ArtistAvatarService::cacheDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral(".._nova_lux.jpg")});
    }
};

QUENLARK_TEST_MAIN(ArtistAvatarTest)
#include "tst_artistavatar.moc"
