#include "core/CoverCache.h"
#include "services/CoverArtService.h"
#include "services/GenreEnricher.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/AlbumBuilder.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/albums/AlbumCoverLoader.h"

#include <QCoroTask>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The album page's album: its release look-up asks MusicBrainz for this release first.
const QString kPageRelease = QStringLiteral("11111111-2222-3333-4444-555555555555");

QString releaseId(int n)
{
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// What sends the background requests in a case.
enum class Background { TileCovers, GenrePass };

} // namespace

Q_DECLARE_METATYPE(Background)

// MusicBrainz takes one request a second; the program's requests wait for their turns in one queue. The
// look-ups of the page the user opened go ahead of background ones (the covers of tiles, the genre pass),
// and those of a page closed before their turn are never sent. Over a stand-in MusicBrainz that records
// the order requests arrive in; the spacing is held at an hour while the queue forms, and then shortened,
// which frees the next slot at once.
class RequestTurnsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::HttpFixture> m_server;
    int m_albums = 0; // albums made so far: each case asks for albums no earlier case asked for

    RequestSpacing &spacing() { return MusicBrainzService::requestSpacing(); }

    // The MusicBrainz requests that arrived, in order.
    QList<QByteArray> musicBrainzTargets() const
    {
        QList<QByteArray> targets = m_server->targets();
        targets.removeIf([](const QByteArray &target) { return !target.startsWith("/ws/2/"); });
        return targets;
    }

    // The background requests of the cases: the tiles' release searches, the genre pass's look-ups by id.
    static bool isBackgroundRequest(const QByteArray &target)
    {
        return target.startsWith("/ws/2/release/?query=") || target.startsWith("/ws/2/release/00000000-");
    }
    static bool isPageRequest(const QByteArray &target) { return !isBackgroundRequest(target); }

    // Three albums without a cover anywhere, each with a release of its own.
    QList<Album> backgroundAlbums()
    {
        QList<Album> albums;
        for (int i = 0; i < 3; ++i) {
            const int n = ++m_albums;
            albums << test::AlbumBuilder(QStringLiteral("Nowhere/Album %1").arg(n))
                          .title(QStringLiteral("Album %1").arg(n))
                          .artist(QStringLiteral("Artist %1").arg(n))
                          .musicbrainzAlbumId(releaseId(n));
        }
        return albums;
    }

    void startBackground(Background source, const QList<Album> &albums)
    {
        for (const Album &album : albums) {
            if (source == Background::TileCovers)
                AlbumCoverLoader::shared().request(album, 40, 1.0, this);
            else
                GenreEnricher::enrichGenres(GenreEnricher::LookUps(), album);
        }
    }

    // A page whose cover is known already, so that its first request is its release look-up.
    static std::unique_ptr<AlbumDetailView> openPage()
    {
        const Album album = test::AlbumBuilder(QStringLiteral("Shelf/Opened"))
                                .title(QStringLiteral("Opened"))
                                .artist(QStringLiteral("Someone"))
                                .musicbrainzAlbumId(kPageRelease);
        QImage cover(8, 8, QImage::Format_RGB32);
        cover.fill(Qt::darkGreen);
        CoverCache::shared().set(album.folder, cover);
        AlbumDetailView::Inputs inputs;
        inputs.album = album;
        inputs.allAlbums = {album};
        auto page = std::make_unique<AlbumDetailView>(std::move(inputs));
        page->resize(900, 700);
        page->show();
        return page;
    }

private Q_SLOTS:
    void init()
    {
        test::clearMetadataCache();
        m_server =
            test::openServiceFixture({Endpoints::Service::MusicBrainz, Endpoints::Service::CoverArtArchive,
                                      Endpoints::Service::Discogs, Endpoints::Service::LastFm});
        m_server->serveJson("/ws/2/release/", R"({"releases": []})");
        m_server->serveJson(
            "/ws/2/release/" + kPageRelease.toUtf8(),
            test::HttpFixture::readReplyFile(QStringLiteral("services/replies/musicbrainz/release.json")));
        Album::setWebCoverLookup(CoverArtService::webLookup());
        spacing().setInterval(1h);
    }

    void cleanup()
    {
        spacing().setInterval(0ms);
        QTRY_COMPARE(spacing().waitingCount(), 0);
        Album::setWebCoverLookup({});
        test::closeServiceFixture(m_server);
    }

    void theOpenedPageGoesAheadOfBackgroundRequests_data()
    {
        QTest::addColumn<Background>("source");
        QTest::addColumn<bool>("closed"); // the page is closed before its turn
        QTest::newRow("covers of tiles, page open") << Background::TileCovers << false;
        QTest::newRow("genre pass, page open") << Background::GenrePass << false;
        QTest::newRow("covers of tiles, page closed") << Background::TileCovers << true;
        QTest::newRow("genre pass, page closed") << Background::GenrePass << true;
    }
    void theOpenedPageGoesAheadOfBackgroundRequests()
    {
        QFETCH(Background, source);
        QFETCH(bool, closed);

        // The first background request takes the free slot; the two others wait for theirs.
        startBackground(source, backgroundAlbums());
        QTRY_COMPARE(musicBrainzTargets().size(), 1);
        QTRY_COMPARE(spacing().waitingCount(), 2);

        // The page's look-ups (its release, its information panel) wait too.
        std::unique_ptr<AlbumDetailView> page = openPage();
        QTRY_VERIFY(spacing().waitingCount() >= 3);
        if (closed)
            page.reset();

        // Slots come again: the page's look-up takes the first one, or no slot once the page is gone.
        spacing().setInterval(200ms);
        const auto background = [this] {
            const QList<QByteArray> sent = musicBrainzTargets();
            return std::count_if(sent.cbegin(), sent.cend(), isBackgroundRequest);
        };
        QTRY_COMPARE(background(), 3);
        QTRY_COMPARE(spacing().waitingCount(), 0);

        const QList<QByteArray> sent = musicBrainzTargets();
        if (closed) {
            QCOMPARE(std::count_if(sent.cbegin(), sent.cend(), isPageRequest), 0);
        } else {
            QVERIFY(sent.size() >= 2);
            QVERIFY2(isPageRequest(sent.at(1)), sent.at(1).constData());
        }
    }
};

QUENLARK_TEST_MAIN(RequestTurnsTest)
#include "tst_requestturns.moc"
