// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/Waits.h"
#include "support/player/AlbumPagesOnMpd.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumInfoView.h"
#include "ui/album/CollapsibleSection.h"
#include "ui/kit/PlainButton.h"
#include "ui/window/PlayerView.h"

#include <QGraphicsEffect>
#include <QLabel>

#include <memory>

namespace {

// Album id of the fixture album; here the library album is picked by `id`, and the release id
// check below proves it was found.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
// Must equal the album's musicbrainzAlbumId tag, as checked at the comparison after the album
// loop; the release reply is served under this id.
const QByteArray kReleaseId = "0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0001";
// Artist id, whose record is served at its own path next to the artist search.
const QByteArray kArtistId = "e95e044b-9dfe-482a-8037-bc8a55907913";

// A reply file of the service tests, told of the fixture library's album and band.
QByteArray reply(const QString &file)
{
    // Rewrites the service tests' names in place, both spaced and with underscores as in wiki page
    // titles. For example, "Blue_Hour" becomes "Northern_Lights", so the replies describe the
    // album and band that MPD reports.
    QByteArray body = test::HttpFixture::readReplyFile(QStringLiteral("services/replies/") + file);
    return body.replace("Nova Lux", "Aurora Fields")
        .replace("Nova_Lux", "Aurora_Fields")
        .replace("Blue Hour", "Northern Lights")
        .replace("Blue_Hour", "Northern_Lights");
}

// Summary for the release group's Spanish page, served below. Its title and content link name the
// album as the library knows it.
const QByteArray kAlbumSummary = R"json({"type": "standard", "title": "Northern Lights (album)",
  "extract": "Northern Lights is the first album by the Norwegian band Aurora Fields, released in 2015 on Polar Records. It was recorded over one winter in Tromsø and mixed in Oslo.",
  "content_urls": {"desktop": {"page": "https://en.wikipedia.org/wiki/Northern_Lights_(album)"}}})json";

} // namespace

// The album information panel on the album page of a library album read from a real MPD, with
// MusicBrainz, Discogs and Wikipedia served by a scripted web server.
class AlbumInfoOnMpdTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<test::HttpFixture> m_web;

private Q_SLOTS:
    void initTestCase()
    {
        // Discogs credentials go into the shared settings before the fixture starts, so the
        // Discogs look-ups of this run have a key and secret to send.
        AppSettings::shared()->setDiscogsKey(QStringLiteral("key"));
        AppSettings::shared()->setDiscogsSecret(QStringLiteral("secret"));
        test::startAlbumPagesOnMpd(m_mpd, m_web,
                                   {Endpoints::Service::MusicBrainz, Endpoints::Service::Discogs,
                                    Endpoints::Service::Wikipedia, Endpoints::Service::CoverArtArchive});
        // When the fixture could not start, m_web may be unusable, so no replies are registered.
        if (QTest::currentTestFailed())
            return;
        // One release reply, an artist search at the bare artist path and the artist record at its
        // id.
        m_web->serveJson("/ws/2/release/" + kReleaseId, reply("musicbrainz/release.json"));
        m_web->serveJson("/ws/2/artist/", reply("musicbrainz/search-artist.json"));
        m_web->serveJson("/ws/2/artist/" + kArtistId, reply("musicbrainz/artist.json"));
        m_web->serveJson("/database/search", reply("discogs/search.json"));
        // The same Discogs release reply is served for three release ids.
        for (const QByteArray id : {"1234567", "7000001", "7000003"})
            m_web->serveJson("/releases/" + id, reply("discogs/release.json"));
        // The release group's page (the last one MusicBrainz lists) and the band's.
        m_web->serveJson("/es/api/rest_v1/page/summary/Northern_Lights_(%C3%A1lbum)", kAlbumSummary);
        m_web->serveJson("/en/api/rest_v1/page/summary/Aurora_Fields_(band)",
                         reply("wikipedia/summary.json"));
    }

    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    void theAlbumPageShowsWhatTheServicesKnow()
    {
        // Builds a player whose library is already loaded, so the album list can be searched at
        // once.
        const std::unique_ptr<PlayerViewModel> vm = test::loadedPlayer();
        PlayerView window(vm.get());
        window.resize(1100, 820);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Album northern;
        for (const Album &album : vm->library()->albums()) {
            if (album.id == kNorthern)
                northern = album;
        }
        QCOMPARE(northern.musicbrainzAlbumId, QString::fromLatin1(kReleaseId));
        // The album page appears asynchronously after navigation; QTRY_VERIFY waits until
        // window.albumPage() is non-null.
        window.navigation()->openAlbum(northern);
        QTRY_VERIFY(window.albumPage());
        AlbumDetailView *page = window.albumPage();
        AlbumInfoView *panel = page->header()->infoView();
        QVERIFY(panel);
        // The label read from the album's files, before any look-up answers.
        QCOMPARE(panel->inputs().fileLabel, QStringLiteral("Polar Records"));

        // Items and texts are only checked once every look-up has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->loading(), test::kProcessWait);
        // Order is the panel's layout order, with the badge first and the four collapsible
        // sections last.
        QCOMPARE(panel->shownItems(),
                 (QStringList{"releaseBadge", "albumWiki", "artistWiki", "details",
                              "section:Release (MusicBrainz)", "section:Physical edition (Discogs)",
                              "section:Credits", "section:Members"}));
        // First line of the release badge: label, country and date joined with " · ".
        QWidget *badge = panel->findChild<QWidget *>(QStringLiteral("releaseBadge"));
        QCOMPARE(badge->findChild<QLabel *>(QStringLiteral("firstLine"))->text(),
                 QStringLiteral("Polar Records · GB · 1997-05-19"));
        QCOMPARE(
            panel->findChild<QWidget *>(QStringLiteral("albumWiki"))->findChild<QLabel *>("title")->text(),
            QStringLiteral("About the album"));
        QCOMPARE(
            panel->findChild<QWidget *>(QStringLiteral("artistWiki"))->findChild<QLabel *>("title")->text(),
            QStringLiteral("Sobre Aurora Fields"));
        // The catalog number comes from the Discogs release reply.
        QCOMPARE(panel->discogs()->catalogNumber, QStringLiteral("PLR 042"));

        // Two sections opened, then the header as the listener sees it, written to
        // $QUENLARK_SCREENSHOT_DIR/album-info-panel.png when set.
        for (auto which : {AlbumInfoView::Section::Credits, AlbumInfoView::Section::Members}) {
            // Each section is clicked only once its toggle has a real geometry; otherwise the
            // click could land on an unlaid widget.
            CollapsibleSection *section = panel->section(which);
            // The panel grows with what the look-ups brought once the layouts above it have run.
            QTRY_VERIFY(!section->toggleButton()->geometry().isEmpty());
            QTest::mouseClick(section->toggleButton(), Qt::LeftButton);
            QTRY_VERIFY(section->content()->isVisible());
            // The content is checked twice. It must be visible, and its graphics effect must be
            // turned off, which is the end of the fade-in.
            QTRY_VERIFY(!section->content()->graphicsEffect()->isEnabled()); // faded in
        }
        // Flushes pending layout requests so the grabbed header includes both opened sections at
        // their full height.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(
            test::saveScreenshot(page->header()->grab().toImage(), QStringLiteral("album-info-panel.png")));
    }
};

QUENLARK_TEST_MAIN(AlbumInfoOnMpdTest)
#include "tst_albuminfoonmpd.moc"
