// ctest-timeout: 240
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/PressingCertification.h"
#include "support/LoadedWindow.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/ArtworkSection.h"
#include "ui/album/CoverCarousel.h"
#include "ui/album/CoverSlotView.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/album/PressingBadge.h"
#include "ui/albums/ArtworkThumbnail.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/Popover.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/PlayerView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace {

// Decoding on the thread pool and outside programs may be slow on a busy machine.
constexpr int kWaitMs = test::kProcessWait;

// Each constant is both an album id and a folder under the library root; kTransit is the disc
// folder CD1, into which makeLibrary moves the album's mp3 files.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kTransit = QStringLiteral("The Quiet Hours/Night Transit/CD1");

// A picture that says what it is: a colour, a frame and its name.
bool writePicture(const QString &path, const QString &name, const QColor &colour,
                  QSize size = QSize(480, 480))
{
    // Parent folders such as Scans are created first, because QImage::save does not create
    // directories.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The frame is inset 20 pixels on each side and drawn in a lighter shade of the fill, so each
    // picture is more than a plain colour.
    painter.setPen(QPen(colour.lighter(160), 12));
    painter.drawRect(image.rect().adjusted(20, 20, -20, -20));
    QFont font = painter.font();
    // The name is an eighth of the picture's height, for example 60 pixels for the default 480 by
    // 480, and 60 for the 160 by 480 OBI as well.
    font.setPixelSize(size.height() / 8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    // The painter is ended before the image is saved, so that the drawing is finished when it is
    // written.
    painter.end();
    return image.save(path);
}

// The fixture library with artwork: "Northern Lights" has a cover, a back and two booklet scans and a
// pressing file, its remaster a cover; "Night Transit" lies in a disc folder "CD1" with a picture of its own,
// and its parent holds a front and an OBI scan.
bool makeLibrary(const QString &root)
{
    // The library starts as a copy of the fixture library in root, and all the pictures and moves
    // below are made in that copy.
    if (!test::copyFolder(test::musicLibrary(), root))
        return false;
    const QString northern = root + QLatin1Char('/') + kNorthern;
    const QString transit = root + QStringLiteral("/The Quiet Hours/Night Transit");
    // The && chain stops at the first picture that fails to save, which leaves ok false.
    bool ok =
        writePicture(northern + QStringLiteral("/cover.jpg"), QStringLiteral("FRONT"), QColor(40, 70, 130)) &&
        writePicture(northern + QStringLiteral("/back.jpg"), QStringLiteral("BACK"), QColor(110, 50, 60)) &&
        writePicture(northern + QStringLiteral("/Scans/booklet 1.jpg"), QStringLiteral("BOOKLET 1"),
                     QColor(40, 110, 80), QSize(640, 480)) &&
        writePicture(northern + QStringLiteral("/Scans/booklet 2.jpg"), QStringLiteral("BOOKLET 2"),
                     QColor(120, 100, 40), QSize(640, 480)) &&
        writePicture(root + QLatin1Char('/') + kRemaster + QStringLiteral("/folder.jpg"),
                     QStringLiteral("2021"), QColor(90, 40, 120)) &&
        writePicture(transit + QStringLiteral("/front.png"), QStringLiteral("TRANSIT"), QColor(70, 70, 70)) &&
        writePicture(transit + QStringLiteral("/Scans/obi.png"), QStringLiteral("OBI"), QColor(160, 30, 30),
                     QSize(160, 480)) &&
        writePicture(transit + QStringLiteral("/CD1/disc.png"), QStringLiteral("DISC"), QColor(30, 30, 30));
    // Moving the mp3 files into CD1 makes Night Transit's music sit in a disc folder, whose parent
    // keeps the front and OBI scans; once ok is false, the remaining renames are skipped.
    const QStringList songs = QDir(transit).entryList({QStringLiteral("*.mp3")}, QDir::Files);
    for (const QString &song : songs)
        ok = ok && QFile::rename(transit + QLatin1Char('/') + song, transit + QStringLiteral("/CD1/") + song);
    // These pressing facts are written next to Northern Lights; the screenshot test waits for the
    // PressingBadge that this file brings.
    PressingInfo pressing;
    pressing.discogsId = 1234567;
    pressing.label = QStringLiteral("Polar Records");
    pressing.country = QStringLiteral("Sweden");
    pressing.catalogNumber = QStringLiteral("PLR 042");
    pressing.year = QStringLiteral("2015");
    pressing.formats = {QStringLiteral("Vinyl"), QStringLiteral("LP"), QStringLiteral("Album")};
    pressing.masteringEngineer = QStringLiteral("Lena Vark");
    pressing.matrixRunout = QStringLiteral("PLR-042-A1 LV");
    // True only when every picture, every move and the pressing file succeeded.
    return ok && PressingCertification::write(northern, pressing).ok();
}

// The value of the header's Images fact, which is the image count as the page shows it; empty when
// the header has no such row.
QString imagesFact(const AlbumDetailView &page)
{
    for (const AlbumFacts::Fact &fact : page.header()->facts()) {
        if (fact.row == AlbumFacts::Row::Images)
            return fact.value;
    }
    return {};
}

QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    // Each path becomes its folder's name plus its file name, for example "Scans/booklet 1.jpg",
    // which tells the images apart without the library root.
    for (const QString &path : paths)
        names << QDir(QFileInfo(path).path()).dirName() + QLatin1Char('/') + QFileInfo(path).fileName();
    return names;
}

} // namespace

// The cover carousel, pressing badge, artwork strip and other editions of album pages in a main window over
// a real MPD whose library has artwork.
class AlbumCarouselOnMpdTest : public QObject {
    Q_OBJECT

private:
    // Holds the window, its player state and the library folder that all tests share; init opens
    // the window and cleanup closes it.
    test::WindowOverMpd m_window;

    AlbumDetailView *openPage(const QString &id)
    {
        // An id that matches no album opens nothing, and the wait below then times out and returns
        // null.
        for (const Album &album : m_window.vm->library()->albums()) {
            if (album.id == id)
                m_window.view->navigation()->openAlbum(album);
        }
        // The wait is for a page showing this album, not merely for some page, since the previous
        // album's page may still be shown; null after kWaitMs.
        if (!QTest::qWaitFor(
                [&] { return m_window.view->albumPage() && m_window.view->albumPage()->album().id == id; },
                kWaitMs))
            return nullptr;
        return m_window.view->albumPage();
    }

    static CoverCarousel *carouselOf(const AlbumDetailView *page)
    {
        // The first CoverCarousel among the page's descendants, or null when the page has none.
        return page->findChild<CoverCarousel *>();
    }

    static bool showsImage(const CoverCarousel *carousel)
    {
        // Waits, with qWaitFor's default bound, until the slot view's content is an image rather
        // than another content state.
        return QTest::qWaitFor(
            [&] { return carousel->slotView()->content() == CoverSlotView::Content::Image; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The library with its artwork is written before MPD is started, so MPD sees the final
        // layout, with the mp3 files already in CD1.
        QVERIFY(makeLibrary(m_window.library.path()));
        m_window.startMpd();
    }

    // Every test gets a freshly loaded window of this size.
    void init() { QVERIFY(test::openLoadedWindow(m_window.vm, m_window.view, QSize(1100, 1000))); }

    void cleanup() { m_window.closeWindow(); }

    void theCarouselPagesThroughTheAlbumsArtwork()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        CoverCarousel *carousel = carouselOf(page);
        // Four images: the back, the cover and both booklet scans, listed in the order checked
        // next, with back.jpg ahead of cover.jpg.
        QTRY_COMPARE_WITH_TIMEOUT(page->state()->artworkPaths().size(), 4, kWaitMs);
        QCOMPARE(fileNames(page->state()->artworkPaths()),
                 (QStringList{"Northern Lights/back.jpg", "Northern Lights/cover.jpg", "Scans/booklet 1.jpg",
                              "Scans/booklet 2.jpg"}));
        QVERIFY(showsImage(carousel));
        QCOMPARE(carousel->positionLabel()->text(), QStringLiteral("1/4"));
        QCOMPARE(imagesFact(*page), QStringLiteral("4"));
        // Slot 0 shows the cover found by name; its caption names the first file all the same.
        QCOMPARE(carousel->zoomCaption(), QStringLiteral("back.jpg"));

        // Two clicks from 1/4 land on position 3, which is "Scans/booklet 1.jpg" in the order
        // above.
        carousel->nextButton()->click();
        carousel->nextButton()->click();
        QVERIFY(showsImage(carousel));
        QCOMPARE(carousel->positionLabel()->text(), QStringLiteral("3/4"));
        // A click at the centre of the image's rectangle opens the zoom, whose caption names the
        // file at the current position.
        QTest::mouseClick(carousel->slotView(), Qt::LeftButton, {},
                          carousel->slotView()->imageRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(carousel->zoom(), kWaitMs);
        QCOMPARE(carousel->zoom()->findChild<TextLabel *>(QStringLiteral("zoomCaption"))->text(),
                 QStringLiteral("booklet 1.jpg"));
        carousel->zoom()->close();

        // A disc folder shows its own picture, then its parent's.
        page = openPage(kTransit);
        QVERIFY(page);
        // The disc folder's own picture comes first, then the parent's front, then its Scans
        // folder; three images, so the position reads 1/3.
        QTRY_COMPARE_WITH_TIMEOUT(fileNames(page->state()->artworkPaths()),
                                  (QStringList{"CD1/disc.png", "Night Transit/front.png", "Scans/obi.png"}),
                                  kWaitMs);
        carousel = carouselOf(page);
        QVERIFY(showsImage(carousel));
        QCOMPARE(carousel->positionLabel()->text(), QStringLiteral("1/3"));
        QCOMPARE(imagesFact(*page), QStringLiteral("3"));
    }

    void aClickOnTheOtherEditionOpensItInTheWindow()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        // The QPointer turns null when the page is deleted, which shows that the click replaced
        // the page instead of reusing it.
        const QPointer<AlbumDetailView> before(page);
        // Waits for the single other-edition row, which should be the remaster with its format,
        // date and track count.
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<OtherEditionsSection *>()->rows().size(), 1, kWaitMs);
        const QList<OtherEditionRow *> rows = page->findChild<OtherEditionsSection *>()->rows();
        QCOMPARE(rows.first()->edition().id, kRemaster);
        QCOMPARE(rows.first()->detailTexts(), (QStringList{"FLAC", "2021-05-07", "3 tracks"}));
        // The click should open the edition in the same window and select it in the navigation,
        // both checked below.
        rows.first()->button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            m_window.view->albumPage() && m_window.view->albumPage()->album().id == kRemaster, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!before, kWaitMs);
        QCOMPARE(m_window.view->navigation()->selectedAlbum()->id, kRemaster);
        // The remaster's page lists the original as its other edition.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window.view->albumPage()->findChild<OtherEditionsSection *>()->rows().size(), 1, kWaitMs);
    }

    // "Northern Lights" on its third image, with the badge of its pressing file, the artwork strip open and
    // its other edition; written to $QUENLARK_SCREENSHOT_DIR/album-carousel.png when set.
    void screenshotOfThePageWithItsArtwork()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        CoverCarousel *carousel = carouselOf(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->state()->artworkPaths().size(), 4, kWaitMs);
        QVERIFY(showsImage(carousel));
        // The same two clicks as in the first test put the carousel on booklet 1 for the picture.
        carousel->nextButton()->click();
        carousel->nextButton()->click();
        QVERIFY(showsImage(carousel));
        // The badge is waited for, since it comes from the pressing file that makeLibrary wrote.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<PressingBadge *>(), kWaitMs);
        auto *artwork = page->findChild<ArtworkSection *>();
        // The strip is opened first; it holds four thumbnails, one per image, and each is waited
        // for until its picture has loaded.
        artwork->toggle()->click();
        const QList<ArtworkThumbnail *> thumbnails = artwork->thumbnails();
        QCOMPARE(thumbnails.size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(thumbnails.cbegin(), thumbnails.cend(),
                                             [](const ArtworkThumbnail *t) { return t->hasImage(); }),
                                 kWaitMs);
        // The section and the cover of its one row are waited for, so that the grab shows them
        // filled in.
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<OtherEditionsSection *>()->isVisible(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<OtherEditionsSection *>()->rows().first()->hasCover(),
                                 kWaitMs);
        // The whole player view is grabbed, and a null image fails the test before anything is
        // saved.
        const QImage image = m_window.view->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("album-carousel.png")));
    }
};

// Runs AlbumCarouselOnMpdTest as this program's test class.
QUENLARK_TEST_MAIN(AlbumCarouselOnMpdTest)
#include "tst_albumcarouselonmpd.moc"
