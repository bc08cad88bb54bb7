#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/ArtistAvatarService.h"
#include "services/Endpoints.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/FakeGenreLookup.h"
#include "support/HttpFixture.h"
#include "support/MetadataCacheFiles.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/window/PlayerView.h"

#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <memory>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

const QString kAurora = QStringLiteral("Aurora Fields");

// A picture of the view for review, written only when QUENLARK_SCREENSHOT_DIR names a folder.
void snapshot(QWidget &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("QUENLARK_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        view.grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

QByteArray reply(const QString &file)
{
    return HttpFixture::readReplyFile(QStringLiteral("services/replies/") + file);
}

// The scripted services' answers, made to speak of Aurora Fields.
QByteArray aboutAurora(QByteArray body)
{
    return body.replace("Nova_Lux", "Aurora_Fields")
        .replace("Nova Lux", "Aurora Fields")
        .replace("Nova+Lux", "Aurora+Fields");
}

} // namespace

// The Artists tab of a main window over a real MPD and its small library, with the web services
// scripted.
class TestArtistsOnMpd : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<HttpFixture> m_web;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // The tab's list on screen (a replaced one may linger until it is deleted).
    ArtistListView *artistList() const
    {
        const QString name = QStringLiteral("tab:") + BrowseModes::rawValue(BrowseMode::Artists);
        for (ArtistListView *list : m_view->findChildren<ArtistListView *>(name)) {
            if (list->isVisible())
                return list;
        }
        return nullptr;
    }

    // Clicks the shown row of the artist with that name.
    void pickArtist(const QString &name)
    {
        ArtistListView *list = artistList();
        QVERIFY(list);
        for (int row = 0; row < list->model().rowCount(); ++row) {
            if (list->model().artist(row).name != name)
                continue;
            QListView *rows = list->page()->list();
            const QRect rect = rows->visualRect(rows->model()->index(row, 0));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
            QVERIFY(list->detailPanel());
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no row for ") + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppSettings::shared()->setHasCompletedSetup(true);
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("k"));
        MusicBrainzService::requestSpacing().setInterval(0ms);
        m_mpd = std::make_unique<test::RealMpd>(test::RealMpd::Options{test::musicLibrary(), QString(), 0});
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        AppSettings::shared()->setMpdHost(m_mpd->host());
        AppSettings::shared()->setMpdPort(m_mpd->port());
        AppSettings::shared()->setMusicLibraryPath(test::musicLibrary());

        m_web = std::make_unique<HttpFixture>();
        for (auto service : {Endpoints::Service::MusicBrainz, Endpoints::Service::LastFm,
                             Endpoints::Service::CoverArtArchive, Endpoints::Service::Discogs,
                             Endpoints::Service::Lrclib, Endpoints::Service::DrDatabase})
            Endpoints::setOverride(service, m_web->baseUrl());
        Endpoints::setOverride(Endpoints::Service::Wikipedia, m_web->baseUrl() + QStringLiteral("/{lang}"));
        const QByteArray image = m_web->baseUrl().toLatin1() + "/aurora.png";
        m_web->serveJson("/ws/2/artist/", reply(QStringLiteral("musicbrainz/search-artist.json")));
        m_web->serveJson("/ws/2/artist/e95e044b-9dfe-482a-8037-bc8a55907913",
                         aboutAurora(reply(QStringLiteral("musicbrainz/artist.json"))));
        m_web->serveJson("/2.0", "method=artist.getinfo&artist=Aurora%20Fields&api_key=k&format=json",
                         aboutAurora(reply(QStringLiteral("lastfm/artist.json")))
                             .replace("https://lastfm.example/i/300x300/nova.png", image));
        m_web->serveJson("/en/api/rest_v1/page/summary/Aurora_Fields_(band)",
                         aboutAurora(reply(QStringLiteral("wikipedia/summary.json")))
                             .replace("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/"
                                      "Nova_Lux_1997.jpg/320px-Nova_Lux_1997.jpg",
                                      image));
        m_web->serveJson("/en/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        m_web->serveJson("/es/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        m_web->serve("/aurora.png",
                     HttpFixture::Reply(200, test::pngBytes(QColor(0x4a, 0x6f, 0x8c), {320, 240}),
                                        {{"Content-Type", "image/png"}}));
    }

    void init()
    {
        test::clearMetadataCache();
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->setTickInterval(100ms);
        m_vm->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        m_view = std::make_unique<PlayerView>(m_vm.get());
        m_view->resize(900, 700);
        m_view->show();
        m_vm->start();
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->albums().size(), 4, 20000);
        m_view->setBrowseMode(BrowseMode::Artists);
        QTRY_VERIFY(artistList() && artistList()->isVisible());
    }

    void cleanup()
    {
        m_view.reset();
        m_vm.reset();
    }

    void cleanupTestCase() { Endpoints::clearOverrides(); }

    void theTabListsTheLibrarysArtists()
    {
        ArtistListView *list = artistList();
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("3 artists"));
        QCOMPARE(list->model().artist(0).name, kAurora);
        QCOMPARE(list->model().artist(0).albumCount, 2);
        snapshot(*m_view, QStringLiteral("artists-tab"));
    }

    void aRowOpensItsPageAndTheWayBackKeepsTheSearch()
    {
        ArtistListView *list = artistList();
        test::typeInto(list, QStringLiteral("browserSearch"), QStringLiteral("aur"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 artists"));
        pickArtist(kAurora);
        ArtistDetailPanel *panel = list->detailPanel();
        QCOMPARE(panel->artist().name, kAurora);
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(!list->page()->list()->isVisible());

        test::click(panel, QStringLiteral("artistsBack"));
        QTRY_VERIFY(list->page()->list()->isVisible());
        QCOMPARE(list->page()->searchText(), QStringLiteral("aur"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 artists"));
    }

    void theAuroraFieldsPageWithWhatTheServicesKnow()
    {
        pickArtist(kAurora);
        ArtistDetailPanel *panel = artistList()->detailPanel();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), 30000);
        QVERIFY(panel->mbInfo() && panel->lastfm() && panel->wikiSummary());
        QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (2 albums)"));
        QVERIFY(test::part(panel, QStringLiteral("stat:Period")));
        QTRY_VERIFY(panel->header()->portrait()->hasPicture());
        QCoreApplication::sendPostedEvents();
        snapshot(*m_view, QStringLiteral("artist-aurora-fields"));
    }

    void anAlbumPickedInTheDiscographyOpensThatAlbum()
    {
        m_view->setAlbumFilter(AlbumFilter::label(QStringLiteral("Driftwood")));
        m_view->setBrowseMode(BrowseMode::Artists);
        QTRY_VERIFY(artistList());
        QCOMPARE(m_view->browseMode(), BrowseMode::Artists);
        pickArtist(kAurora);
        ArtistDetailPanel *panel = artistList()->detailPanel();
        AlbumGridView *grid = panel->discography();
        QTRY_VERIFY(grid->isVisible());
        const Album second = panel->artist().albums.at(1);
        const QRect tile = grid->tileRect(second.id);
        QVERIFY(!tile.isEmpty());
        // The page scrolls the grid, which has no scroll bar of its own and shows all its rows.
        QVERIFY(grid->height() >= grid->heightForWidth(grid->width()));
        panel->scrollArea()->ensureWidgetVisible(grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());

        QTRY_VERIFY(m_view->selectedAlbum());
        QCOMPARE(m_view->selectedAlbum()->id, second.id);
        QVERIFY(!m_view->albumFilter());
        QCOMPARE(m_view->browseMode(), BrowseMode::Albums);
    }

    void theRowsFollowTheLibrary()
    {
        ArtistListView *list = artistList();
        QList<Album> fewer = m_vm->albums();
        fewer.removeIf([](const Album &album) { return album.artist == kAurora; });
        m_vm->setAlbums(fewer);
        QTRY_COMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("2 artists"));
    }
};

QUENLARK_TEST_MAIN(TestArtistsOnMpd)
#include "tst_artistsonmpd.moc"
