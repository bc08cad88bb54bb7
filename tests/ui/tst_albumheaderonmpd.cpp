// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/FakeGenreLookup.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/player/AlbumPagesOnMpd.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/GenreTags.h"
#include "ui/album/MetadataGrid.h"
#include "ui/kit/ClickableText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using AlbumFacts::Row;

namespace {

// Album folder of the fixture album; the loop below keeps the library album whose folder equals
// it, and if none does, `shown` stays default-constructed and the title check fails.
const QString kFolder = QStringLiteral("Aurora Fields/Northern Lights");

// Reads the text shown in one grid row, whichever widget the row uses. It tries ClickableText
// first and then QLabel. An empty string comes back when the row has neither, or has no widget at
// all, since qobject_cast on a null pointer yields null. A missing row therefore fails the
// comparison instead of crashing.
QString valueText(MetadataGrid *grid, Row row)
{
    QWidget *value = grid->valueWidget(row);
    if (auto *link = qobject_cast<ClickableText *>(value))
        return link->text();
    if (auto *label = qobject_cast<QLabel *>(value))
        return label->text();
    return {};
}

} // namespace

// The album header of a library album read from a real MPD, with its MusicBrainz release served by a
// scripted web server.
class TestAlbumHeaderOnMpd : public QObject {
    Q_OBJECT

private:
    // Real MPD and scripted web server, both started once in initTestCase and shared by every test
    // slot; they are released with the test object.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<test::HttpFixture> m_web;

private Q_SLOTS:
    void initTestCase()
    {
        // Fills both pointers and routes the listed services to the scripted server, so the page's
        // look-ups never leave the machine.
        test::startAlbumPagesOnMpd(m_mpd, m_web,
                                   {Endpoints::Service::MusicBrainz, Endpoints::Service::Discogs,
                                    Endpoints::Service::CoverArtArchive});
    }

    // Only the web fixture is closed here; the MPD goes away when m_mpd is destroyed.
    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    void theHeaderShowsTheReleaseItsCreditsAndTheGenres()
    {
        // The reply is served at the release path that carries the album's release id. Without it,
        // mbRelease() below never gets a value and the wait times out.
        const QByteArray release =
            test::HttpFixture::readReplyFile(QStringLiteral("services/replies/musicbrainz/release.json"));
        m_web->serveJson("/ws/2/release/0c8a2e4e-1f6b-4a57-9d3e-5b1a7c2d0001", release);

        PlayerViewModel vm;
        // Genres come from a fake look-up instead of a network service.
        vm.library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        vm.library()->setUpdateWait({5s, 20ms});
        vm.start();
        // The library fills in asynchronously from MPD, so the test waits until at least one album
        // is listed before searching it.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.library()->albums().isEmpty(), test::kProcessWait);
        Album shown;
        for (const Album &album : vm.library()->albums()) {
            if (album.folder == kFolder)
                shown = album;
        }
        QCOMPARE(shown.title, QStringLiteral("Northern Lights"));

        // Each action callback appends a prefix and its argument in call order. The list is
        // compared at the end to prove which click reached which callback, and in what order.
        QStringList asked;
        AlbumDetailView::Inputs inputs;
        inputs.album = shown;
        inputs.allAlbums = vm.library()->albums();
        AlbumDetailView::Actions &actions = inputs.actions;
        // Back and rating are given no-op callbacks; this test never triggers them.
        actions.onBack = [] {};
        actions.onSetRating = [](const Track &, int) {};
        actions.onSearch = [&](const QString &text) { asked << QStringLiteral("search:") + text; };
        actions.onSelectGenre = [&](const QString &genre) { asked << QStringLiteral("genre:") + genre; };
        actions.onSelectProducer = [&](const QString &name) { asked << QStringLiteral("producer:") + name; };
        actions.onSelectLabel = [&](const QString &label) { asked << QStringLiteral("label:") + label; };
        // `inputs` is moved into the page and is not read afterwards.
        AlbumDetailView page(std::move(inputs));
        page.resize(1000, 720);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        MetadataGrid *grid = page.header()->metadataGrid();
        // The grid may redraw after the release lands in the page state. Catalog is therefore
        // polled with QTRY_COMPARE, and once it matches the remaining rows are compared directly.
        QTRY_VERIFY_WITH_TIMEOUT(page.state()->mbRelease().has_value(), test::kProcessWait);
        QTRY_COMPARE(valueText(grid, Row::Catalog), QStringLiteral("PLR 042"));
        QCOMPARE(valueText(grid, Row::Label), QStringLiteral("Polar Records"));
        QCOMPARE(valueText(grid, Row::Country), QStringLiteral("GB"));
        QCOMPARE(valueText(grid, Row::Format), QStringLiteral("FLAC"));
        QCOMPARE(valueText(grid, Row::Tracks), QStringLiteral("3"));

        QStringList producers;
        // Each ClickableText in the producer cell is one name, so the list holds every credited
        // producer in order.
        for (ClickableText *name : grid->valueWidget(Row::Producer)->findChildren<ClickableText *>())
            producers << name->text();
        QCOMPARE(producers, QStringList{QStringLiteral("Mark Hale")});
        // Clicks the first producer name, then the label cell, which is itself a button. This adds
        // "producer:Mark Hale" and then "label:Polar Records" to `asked`.
        grid->valueWidget(Row::Producer)->findChild<ClickableText *>()->click();
        qobject_cast<QAbstractButton *>(grid->valueWidget(Row::Label))->click();

        QStringList chips;
        // Chips are found by the object name "genreChip". Each chip's label shows the genre in
        // capitals ("POP"), while its callback receives the genre as given ("Pop"), as the two
        // comparisons below show.
        for (QAbstractButton *chip :
             page.genreTags()->findChildren<QAbstractButton *>(QStringLiteral("genreChip"))) {
            chips << chip->findChild<QLabel *>()->text();
            chip->click();
        }
        QCOMPARE(chips, (QStringList{"POP", "ROCK"}));
        QCOMPARE(asked,
                 (QStringList{"producer:Mark Hale", "label:Polar Records", "genre:Pop", "genre:Rock"}));

        // The header and the chips below it, written to $QUENLARK_SCREENSHOT_DIR/album-header.png when set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Maps the bottom edge of the genre-chip slot into page coordinates so that the grab
        // covers the header and the chips. For example, a slot at y=300 with height 40 gives
        // bottom=340, and a 1000×340 image.
        QWidget *chipsSlot = page.sectionSlot(AlbumDetailView::Slot::GenreChips);
        const int bottom = chipsSlot->mapTo(&page, QPoint(0, chipsSlot->height())).y();
        const QImage image = page.grab(QRect(0, 0, page.width(), bottom)).toImage();
        // A null image means the grab region was empty.
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("album-header.png")));
    }
};

QUENLARK_TEST_MAIN(TestAlbumHeaderOnMpd)
#include "tst_albumheaderonmpd.moc"
