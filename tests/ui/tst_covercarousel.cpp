/*
 * Exercises the album page's cover carousel through a real AlbumDetailView. Each test writes
 * coloured PNG pictures into its own folder under the library and opens a page on an album built
 * from that folder. It then waits until the page state lists the pictures and slot 0 shows an
 * image, and drives the carousel by buttons, drags or clicks. Navigation is table-driven: each
 * NavigationCase row gives the expected index, the loadRequested indices and the slot content.
 * Other tests cover the placeholder with retry through a stubbed web cover lookup, the zoom popup,
 * and the links to the "velmora:" scanner. cleanup clears the stubbed lookup after every test.
 */
#include "core/AppSettings.h"
#include "platform/SchemeHandler.h"
#include "services/ArtworkServer.h"
#include "support/AlbumBuilder.h"
#include "support/AlbumPageInputs.h"
#include "support/LayoutChecks.h"
#include "support/ProgramStub.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/Waits.h"
#include "ui/album/AlbumActionRow.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumHeader.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/CoverCarousel.h"
#include "ui/album/CoverSlotView.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/Popover.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Decoding on the thread pool and outside programs may be slow on a busy machine.
constexpr int kWaitMs = test::kProcessWait;

// The library every test writes into and that initTestCase hands to AppSettings; it is built from
// the home directory, so it follows whatever home the test process runs with.
QString library()
{
    return QDir::home().filePath(QStringLiteral("music"));
}

// An album whose folder (below the library) holds `files` pictures of different colours, named 1.png, 2.png…
Album albumWithPictures(const QString &folder, int files)
{
    // The folder is created first because QImage::save does not create missing directories.
    const QString dir = library() + QLatin1Char('/') + folder;
    QDir().mkpath(dir);
    // Pictures are named from 1, so slot i shows (i+1).png, which the zoom caption and the
    // scanner's "path" item rely on. The hue steps 47 degrees per picture (0, 47, 94, …), wrapped
    // into 0–359, so neighbouring slots never share a colour.
    for (int i = 0; i < files; ++i) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 47) % 360, 200, 200));
        image.save(dir + QStringLiteral("/%1.png").arg(i + 1));
    }
    // Only the track's path is handed to the builder; no audio file is written. The album title is
    // the folder's last part, for example "Album 3".
    const QString file = folder + QStringLiteral("/01.flac");
    return test::AlbumBuilder(folder)
        .title(folder.section(QLatin1Char('/'), -1))
        .artist(QStringLiteral("Aurora Fields"))
        .tracks({test::TrackBuilder(file).id(file)});
}

// Gives the page no-op back, search and genre handlers so it has something to call, sizes it to
// 1000×700 and shows it. The caller owns the page.
std::unique_ptr<AlbumDetailView> openPage(const Album &album)
{
    AlbumDetailView::Inputs inputs = test::quietAlbumPageInputs(album);
    inputs.actions.onBack = [] {};
    inputs.actions.onSearch = [](const QString &) {};
    inputs.actions.onSelectGenre = [](const QString &) {};
    auto page = std::make_unique<AlbumDetailView>(std::move(inputs));
    page->resize(1000, 700);
    page->show();
    return page;
}

CoverCarousel *carouselOf(const AlbumDetailView &page)
{
    // The first CoverCarousel below the page; each test assumes there is exactly one.
    return page.findChild<CoverCarousel *>();
}

// The page once its cover load has listed `slotCount` pictures and slot 0 shows.
bool coversLoaded(const AlbumDetailView &page, int slotCount)
{
    // Returns false once kWaitMs passes. With slotCount 0, only an empty picture list is awaited,
    // because there is no slot 0 to show.
    return QTest::qWaitFor(
        [&] {
            return page.state()->coverImages().size() == slotCount &&
                   (slotCount == 0 ||
                    carouselOf(page)->slotView()->content() == CoverSlotView::Content::Image);
        },
        kWaitMs);
}

// How a navigation row moves: the previous or next button, or a mouse drag across the slot view.
enum class Move { Next, Previous, Drag };

// One navigation row. It sets the picture count, the index to start at, the move, and for Drag the
// horizontal distance in pixels (negative is left). It then expects the index, the indices sent
// through loadRequested and the slot's content.
struct NavigationCase {
    int slotCount = 0;
    int start = 0;
    Move move = Move::Next;
    int dragX = 0;
    int index = 0;    // after the move
    QList<int> loads; // asked for by the move
    CoverSlotView::Content content = CoverSlotView::Content::Image;
};

} // namespace
// Lets QTest::addColumn and QFETCH carry a NavigationCase through the data table.
Q_DECLARE_METATYPE(NavigationCase)

class CoverCarouselTest : public QObject {
    Q_OBJECT

private:
    // Counts folders handed out, so each test gets a fresh one: "Aurora Fields/Album 1", "Album
    // 2", and so on.
    int m_folders = 0;
    QString nextFolder() { return QStringLiteral("Aurora Fields/Album %1").arg(++m_folders); }

private Q_SLOTS:
    // Runs once before all tests; theScannerGetsTheShownSlotAndTheAlbumFolder changes the path and
    // restores this value afterwards.
    void initTestCase() { AppSettings::shared()->setMusicLibraryPath(library()); }

    // Removes any web cover lookup a test installed, so a later test's empty album falls back to
    // the placeholder again.
    void cleanup() { Album::setWebCoverLookup({}); }

    // The rows pin the drag threshold: 30 px either way leaves the index alone, 31 px moves it.
    // The start index is set through the state, which loads nothing, so a slot reached without a
    // load request stays Loading. For example, a 31 px right drag from 2 to 1 asks for nothing and
    // shows Loading, while the buttons and a left drag ask for the new slot.
    void navigation_data()
    {
        using C = CoverSlotView::Content;
        QTest::addColumn<NavigationCase>("row");
        QTest::newRow("next from the start shows slot 2 and loads it")
            << NavigationCase{3, 0, Move::Next, 0, 1, {1}, C::Image};
        QTest::newRow("previous at the start changes nothing")
            << NavigationCase{3, 0, Move::Previous, 0, 0, {}, C::Image};
        QTest::newRow("next at the end changes nothing")
            << NavigationCase{3, 2, Move::Next, 0, 2, {}, C::Loading};
        QTest::newRow("previous loads the slot before")
            << NavigationCase{3, 2, Move::Previous, 0, 1, {1}, C::Image};
        QTest::newRow("drag 30 px left: nothing") << NavigationCase{3, 0, Move::Drag, -30, 0, {}, C::Image};
        QTest::newRow("drag 30 px right: nothing") << NavigationCase{3, 1, Move::Drag, 30, 1, {}, C::Loading};
        QTest::newRow("drag 31 px left: the next slot, loaded")
            << NavigationCase{3, 0, Move::Drag, -31, 1, {1}, C::Image};
        QTest::newRow("drag 31 px right: the previous slot, not loaded")
            << NavigationCase{3, 2, Move::Drag, 31, 1, {}, C::Loading};
        QTest::newRow("drag left at the end: nothing")
            << NavigationCase{3, 2, Move::Drag, -60, 2, {}, C::Loading};
        QTest::newRow("one slot: a drag does nothing")
            << NavigationCase{1, 0, Move::Drag, -60, 0, {}, C::Image};
    }

    // Builds the album, checks the carousel's first state, jumps to row.start and applies the
    // move. It then compares the index, the spied load requests and the slot content, and for two
    // or more slots also the label and the arrows.
    void navigation()
    {
        QFETCH(NavigationCase, row);
        const Album album = albumWithPictures(nextFolder(), row.slotCount);
        auto page = openPage(album);
        QVERIFY(coversLoaded(*page, row.slotCount));
        CoverCarousel *carousel = carouselOf(*page);
        // The label counts from 1: with three pictures it reads "1/3".
        QCOMPARE(carousel->positionLabel()->text(), QStringLiteral("1/%1").arg(row.slotCount));
        // The arrows and label appear only when there is more than one picture.
        QCOMPARE(carousel->navigationRow()->isVisibleTo(carousel), row.slotCount >= 2);
        page->state()->setCoverIndex(row.start); // the slotCount between are not loaded

        // The spy starts after setCoverIndex, so only requests caused by the move itself are
        // recorded.
        QSignalSpy loads(carousel, &CoverCarousel::loadRequested);
        CoverSlotView *slot = carousel->slotView();
        const QPoint centre = slot->rect().center();
        switch (row.move) {
        case Move::Next:
            carousel->nextButton()->click();
            break;
        case Move::Previous:
            carousel->previousButton()->click();
            break;
        case Move::Drag:
            QTest::mousePress(slot, Qt::LeftButton, {}, centre);
            // Press at the centre, a halfway move and a release at dragX form one drag; a row with
            // -31 ends 31 px left of the centre, with 5 px of vertical drift.
            QTest::mouseMove(slot, centre + QPoint(row.dragX / 2, 5));
            QTest::mouseRelease(slot, Qt::LeftButton, {}, centre + QPoint(row.dragX, 5));
            break;
        }

        QCOMPARE(page->state()->coverIndex(), row.index);
        QList<int> asked;
        // Each spy entry holds one emission's arguments; the first is the requested slot index.
        for (const QList<QVariant> &call : std::as_const(loads))
            asked << call.at(0).toInt();
        QCOMPARE(asked, row.loads);
        // Retried because a requested slot finishes loading off the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(slot->content(), row.content, kWaitMs);
        QVERIFY(!page->state()->showCoverZoom()); // a drag is no click
        if (row.slotCount >= 2) {
            QCOMPARE(carousel->positionLabel()->text(),
                     QStringLiteral("%1/%2").arg(row.index + 1).arg(row.slotCount));
            // An arrow at its end is dimmed to 0.3, otherwise 1.0. Index 2 of 3 dims only the next
            // arrow.
            QCOMPARE(CoverCarousel::opacityOf(carousel->previousButton()), row.index == 0 ? 0.3 : 1.0);
            QCOMPARE(CoverCarousel::opacityOf(carousel->nextButton()),
                     row.index == row.slotCount - 1 ? 0.3 : 1.0);
            // Dimmed arrows stay enabled; a press at an end just changes nothing, as the "at the
            // start" and "at the end" rows show.
            QVERIFY(carousel->previousButton()->isEnabled() && carousel->nextButton()->isEnabled());
        }
    }

    // An album folder without pictures ends in the placeholder with a Retry button and no arrows.
    // Retry then takes a web cover from a stubbed lookup.
    void noPictureAtAllShowsThePlaceholderWithRetry()
    {
        const Album album = albumWithPictures(nextFolder(), 0);
        auto page = openPage(album);
        CoverCarousel *carousel = carouselOf(*page);
        // There is no coversLoaded wait here, so the window's exposure is awaited before polling
        // for the retry button.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(carousel->slotView()->retryButton()->isVisibleTo(carousel), kWaitMs);
        QCOMPARE(carousel->slotView()->content(), CoverSlotView::Content::Placeholder);
        QVERIFY(!carousel->slotView()->identificationShown());
        QVERIFY(!carousel->navigationRow()->isVisibleTo(carousel));

        // "Retry" asks again; a cover found now becomes the one slot, a slot without a file.
        QImage found(40, 40, QImage::Format_RGB32);
        found.fill(Qt::darkCyan);
        // The stub returns the same image whatever album or origin it is asked for.
        Album::setWebCoverLookup(
            [found](Album, RequestOrigin) -> QCoro::Task<std::optional<QImage>> { co_return found; });
        carousel->slotView()->retryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(carousel->slotView()->content(), CoverSlotView::Content::Image, kWaitMs);
        // The found cover has no file, so the single path listed is an empty string.
        QCOMPARE(page->state()->artworkPaths(), QStringList{QString()});
        QCOMPARE(page->state()->artworkCount(), 1);
        QVERIFY(!carousel->slotView()->identificationShown());
        QVERIFY(!carousel->navigationRow()->isVisibleTo(carousel));
    }

    // Moves to slot 1, clicks the picture and checks the zoom's caption and image size, then
    // closes it.
    void aClickOnThePictureZoomsWithTheSlotsFileName()
    {
        const Album album = albumWithPictures(nextFolder(), 3);
        auto page = openPage(album);
        QVERIFY(coversLoaded(*page, 3));
        CoverCarousel *carousel = carouselOf(*page);
        carousel->nextButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(carousel->slotView()->content(), CoverSlotView::Content::Image, kWaitMs);
        QTest::mouseClick(carousel->slotView(), Qt::LeftButton, {},
                          carousel->slotView()->imageRect().center());
        QVERIFY(page->state()->showCoverZoom());
        // The flag is set at once, but the zoom widget appears later, so it is polled.
        QTRY_VERIFY_WITH_TIMEOUT(carousel->zoom(), kWaitMs);
        const auto *caption = carousel->zoom()->findChild<TextLabel *>(QStringLiteral("zoomCaption"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("2.png"));
        const auto *image = carousel->zoom()->findChild<QLabel *>(QStringLiteral("zoomImage"));
        // The 32×24 picture is shown at 600×450, the same 4:3 ratio scaled by 18.75.
        QCOMPARE(image->pixmap().deviceIndependentSize().toSize(), QSize(600, 450));

        // Closing the zoom window must clear the page state's flag again.
        carousel->zoom()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!page->state()->showCoverZoom(), kWaitMs);
    }

    // With no application for "velmora:" links the header's caption line says so.
    void aMissingScannerIsSaidInTheCaptionLine()
    {
        // This test needs no handler for "velmora"; it runs before registerScanner is first called
        // by the later scanner test.
        QVERIFY(!SchemeHandler::registeredHandler(QStringLiteral("velmora")));
        const Album album = albumWithPictures(nextFolder(), 1);
        auto page = openPage(album);
        QVERIFY(coversLoaded(*page, 1));
        ArtworkServer server(0);
        CoverCarousel *carousel = carouselOf(*page);
        carousel->setArtworkServer(&server);
        carousel->slotView()->scanButton()->click();
        // The failure is shown in the header's action row, not inside the carousel.
        QLabel *line = page->header()->actionRow()->messageLine();
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisibleTo(page.get()), kWaitMs);
        QCOMPARE(
            line->text(),
            QStringLiteral("The pressing scanner is not installed: no application opens velmora: links."));
        QVERIFY(server.isListening()); // started all the same
    }

    // Three page widths, each giving one of the layouts named in the rows.
    void aLongMessageShowsWholeOrCutWithAnEllipsis_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide page") << 1000;
        QTest::newRow("narrow page, cover beside the panel") << 780;
        QTest::newRow("narrower page, panel below") << 560;
    }
    // The scanner's message wraps in the title column (or ends with "…", its whole text still in reach), and
    // the cover beside it keeps its size.
    void aLongMessageShowsWholeOrCutWithAnEllipsis()
    {
        // The page is resized after openPage and settled before the cover's rectangle is taken, so
        // that rectangle belongs to the final layout at this width.
        QFETCH(int, width);
        QVERIFY(!SchemeHandler::registeredHandler(QStringLiteral("velmora")));
        const Album album = albumWithPictures(nextFolder(), 1);
        auto page = openPage(album);
        page->resize(width, 700);
        QVERIFY(coversLoaded(*page, 1));
        test::settle();
        CoverCarousel *carousel = carouselOf(*page);
        const QRect cover = test::rectIn(carousel->slotView(), page.get());
        ArtworkServer server(0);
        carousel->setArtworkServer(&server);
        carousel->slotView()->scanButton()->click();
        QLabel *line = page->header()->actionRow()->messageLine();
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisibleTo(page.get()), kWaitMs);
        test::settle();
        const QString whole =
            QStringLiteral("The pressing scanner is not installed: no application opens velmora: links.");
        QCOMPARE(line->text(), whole);

        // Showing the message must not move or resize the cover.
        QCOMPARE(test::rectIn(carousel->slotView(), page.get()), cover);
        // cutTexts must find nothing on the page; on failure the texts it found are printed.
        const QStringList cut = test::cutTexts(page.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const auto *lines = qobject_cast<LineLimitedLabel *>(line);
        QVERIFY2(lines, "the message wraps");
        // The label must be at least as tall as its wrapped text needs at its current width.
        QVERIFY(line->height() >= lines->heightForWidth(line->width()));
        const QFontMetrics metrics(line->font());
        // Every line the label shows must fit its contents width by the font's metrics.
        for (const QString &shown : lines->shownLines())
            QVERIFY2(metrics.horizontalAdvance(shown) <= line->contentsRect().width(), qPrintable(shown));
        // When the label is cut, its last shown line ends with U+2026; otherwise the shown lines
        // joined by spaces give back the whole message.
        if (lines->isCut())
            QVERIFY(lines->shownLines().last().endsWith(QChar(0x2026)));
        else
            QCOMPARE(lines->shownLines().join(QLatin1Char(' ')), whole);
        // Even when cut, the accessible name carries the whole message.
        QCOMPARE(line->accessibleName(), whole);
        QVERIFY(test::rectIn(line, page.get()).bottom() < page->height());
        // One screenshot per width, for example album-scanner-message-560.png.
        QVERIFY(test::saveScreenshot(page->grab().toImage(),
                                     QStringLiteral("album-scanner-message-%1.png").arg(width)));
    }

    // identify picks the Identify or Scan OBI button; slot is reached by pressing Next that many
    // times from slot 0.
    void theScannerGetsTheShownSlotAndTheAlbumFolder_data()
    {
        QTest::addColumn<bool>("identify");
        QTest::addColumn<int>("slot");
        QTest::newRow("identify, first slot") << true << 0;
        QTest::newRow("identify, third slot") << true << 2;
        QTest::newRow("scan OBI, second slot") << false << 1;
    }

    void theScannerGetsTheShownSlotAndTheAlbumFolder()
    {
        QFETCH(bool, identify);
        QFETCH(int, slot);
        // A registered handler makes the buttons open a link instead of reporting a missing
        // scanner; the last check confirms no message appears.
        registerScanner();
        // The library is reached through a link; a folder name with "+" and "&" survives the trip.
        const QString folder = QStringLiteral("Aurora Fields/Salt + Sea & Sky %1").arg(++m_folders);
        const Album album = albumWithPictures(folder, 3);
        // The library path becomes a symbolic link to the real library, so the "album" item must
        // come out as the canonical folder, without "music-link".
        const QString linked = QDir::home().filePath(QStringLiteral("music-link"));
        QFile::link(library(), linked);
        AppSettings::shared()->setMusicLibraryPath(linked);
        auto page = openPage(album);
        QVERIFY(coversLoaded(*page, 3));
        CoverCarousel *carousel = carouselOf(*page);
        ArtworkServer server(0);
        carousel->setArtworkServer(&server);
        for (int i = 0; i < slot; ++i)
            carousel->nextButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(carousel->slotView()->identificationShown(), kWaitMs);

        test::UrlRecorder opened;
        // Routes "velmora:" URLs to the recorder's open slot, so clicking records the link instead
        // of launching the desktop entry.
        QDesktopServices::setUrlHandler(QStringLiteral("velmora"), &opened, "open");
        PlainButton *button =
            identify ? carousel->slotView()->identifyButton() : carousel->slotView()->scanButton();
        QCOMPARE(button->toolTip(),
                 identify ? QStringLiteral("Identify pressing") : QStringLiteral("Scan OBI"));
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, kWaitMs);
        // Restored before the comparisons below, so a failing comparison there leaves neither the
        // handler nor the linked library path to later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("velmora"));
        AppSettings::shared()->setMusicLibraryPath(library());

        const QUrl url = opened.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("velmora"));
        QCOMPARE(url.host(), identify ? QStringLiteral("identify") : QStringLiteral("scan"));
        // The query items are compared as an ordered list. A scan carries only server and path,
        // for example "3.png" for slot 2. Identify adds album and callback, in that order.
        QList<QPair<QString, QString>> expected{{"server", server.serverAddress()},
                                                {"path", QStringLiteral("%1.png").arg(slot + 1)}};
        if (identify) {
            const QString canonical = QFileInfo(library() + QLatin1Char('/') + folder).canonicalFilePath();
            QVERIFY(!canonical.contains(QLatin1String("music-link")));
            expected << qMakePair(QStringLiteral("album"), canonical)
                     << qMakePair(QStringLiteral("callback"), QStringLiteral("quenlark"));
        }
        // FullyDecoded turns the escapes back, so a folder with "+" and "&" compares exactly as
        // written.
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
        QVERIFY(!page->header()->actionRow()->messageLine()->isVisibleTo(page.get()));
    }

private:
    // Makes a desktop entry the handler of "velmora:" links in this test's own data folder.
    static void registerScanner()
    {
        // Registration happens only once per run; later data rows find the handler and return
        // here.
        if (SchemeHandler::registeredHandler(QStringLiteral("velmora")))
            return;
        // The entry goes under $XDG_DATA_HOME/applications. Its Exec is /bin/true, so running it
        // opens nothing.
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QDir().mkpath(applications);
        QFile entry(applications + QStringLiteral("/velmora.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Scanner\nExec=/bin/true "
                    "%u\nMimeType=x-scheme-handler/velmora;\n");
        entry.close();
        // xdg-mime must exit with 0 and the handler lookup must then name the new entry, or the
        // test stops here.
        QCOMPARE(QProcess::execute(QStringLiteral("xdg-mime"),
                                   {"default", "velmora.desktop", "x-scheme-handler/velmora"}),
                 0);
        QCOMPARE(SchemeHandler::registeredHandler(QStringLiteral("velmora")),
                 QStringLiteral("velmora.desktop"));
    }
};

QUENLARK_TEST_MAIN(CoverCarouselTest)
#include "tst_covercarousel.moc"
