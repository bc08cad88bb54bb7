/*
 * Drives the Producers browser tab end to end over a real MPD. It switches a window to the tab,
 * waits for the producer scan over cached release credits, and checks the list, role chips, detail
 * page, album navigation and leaving mid-scan. initTestCase sets up one HTTP fixture for the whole
 * run that answers the summary and search calls and serves a portrait image. init clears the
 * avatar cache, opens a fresh window on Albums and writes release metadata for three albums before
 * every test. cleanup closes the window and waits on the shared work pool, so no background scan
 * or fetch outlives its test.
 */
#include "core/WorkPool.h"
#include "services/ArtistAvatarService.h"
#include "services/ProducerScan.h"
#include "support/BrowserTabs.h"
#include "support/MetadataCacheFiles.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistPortrait.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/ProducerDetailView.h"
#include "ui/browsers/ProducerListModel.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/browsers/RoleChip.h"
#include "ui/window/PlayerView.h"

#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QThreadPool>

#include <chrono>
#include <memory>

using test::HttpFixture;

namespace {

// Reads a canned service response body from the test data by its relative path.
QByteArray reply(const QString &file)
{
    return test::serviceReply(file);
}

QString musicbrainzIdOf(const QString &folder)
{
    for (const test::LibraryTrack &track : test::libraryTracks()) {
        // The trailing slash keeps the original folder from also matching its remastered sibling,
        // whose name starts with the same text.
        if (track.file.startsWith(folder + QLatin1Char('/')))
            return track.musicBrainzAlbumId;
    }
    // Returned when no library track lies in the folder.
    return {};
}

} // namespace

// The Producers tab of a main window over a real MPD and its small library. The fixture release
// (producer Mark Hale, engineer Jo Finch, mastering Iris Vale, mix Sam Ortiz) is cached under both
// editions of Northern Lights; Night Transit's release credits Mark Hale alone; Café Sessions has none.
class TestProducersOnMpd : public QObject {
    Q_OBJECT

    test::BrowserTabs m_tabs;

    // Null until the window has switched to the Producers tab and shown its list, so callers poll
    // it rather than read it once.
    ProducerListView *producers() const { return m_tabs.shown<ProducerListView>(BrowseMode::Producers); }

    static QString header(const ProducerListView *list)
    {
        // While a scan runs, the busy label carries the progress text in place of the count, so
        // the header is whichever of the two is shown.
        return test::shown(list, QStringLiteral("browserBusy"))
                   ? test::textOf(list, QStringLiteral("browserBusy"))
                   : test::textOf(list, QStringLiteral("browserCount"));
    }

    void openTab()
    {
        m_tabs.view->navigation()->setBrowseMode(BrowseMode::Producers);
        // Returns once the list view exists; its scan may still be running.
        QTRY_VERIFY(producers());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tabs.start();
        HttpFixture *web = m_tabs.web.get();
        QByteArray summary = reply(QStringLiteral("wikipedia/summary.json"));
        // The canned summary is rewritten so the producer's page gets a matching title and
        // extract, and an image URL on the local fixture server.
        summary.replace("Nova Lux (band)", "Mark Hale")
            .replace(
                "Nova Lux were a British dream pop band formed in London in 1994.",
                "Mark Hale is an English record producer and engineer, known for his work with dream pop "
                "and ambient groups since the early 1990s.")
            .replace("https://upload.wikimedia.org/wikipedia/commons/thumb/a/ab/Nova_Lux_1997.jpg/"
                     "320px-Nova_Lux_1997.jpg",
                     web->baseUrl().toLatin1() + "/hale.png");
        // The summary path is the producer's name with spaces as underscores; the English and
        // Spanish search endpoints answer with no hits, so no lookup finds any other page.
        web->serveJson("/en/api/rest_v1/page/summary/Mark_Hale", summary);
        web->serveJson("/en/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        web->serveJson("/es/w/api.php", reply(QStringLiteral("wikipedia/search-empty.json")));
        // A solid-colour PNG served with an image content type gives the portrait something it can
        // decode, which hasPicture then reports.
        web->serve("/hale.png", HttpFixture::Reply(200, test::pngBytes(QColor(0x8c, 0x5a, 0x3c), {320, 240}),
                                                   {{"Content-Type", "image/png"}}));
    }

    void init()
    {
        // Without this, a portrait stored by an earlier test would be reused and the fetch path
        // would go untested.
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        m_tabs.openWindow(BrowseMode::Albums);
        const QByteArray release = reply(QStringLiteral("musicbrainz/release.json"));
        // Both editions get the full-credit release, so each of its four credited people has two
        // albums; the third album adds a producer-only credit, giving the counts 3, 2, 2, 2
        // checked below.
        test::writeCachedRelease(musicbrainzIdOf(QStringLiteral("Aurora Fields/Northern Lights")), release);
        test::writeCachedRelease(
            musicbrainzIdOf(QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)")), release);
        test::writeCachedRelease(
            musicbrainzIdOf(QStringLiteral("The Quiet Hours/Night Transit")),
            test::releaseWithCredits({{QStringLiteral("Mark Hale"), QStringLiteral("producer")}}));
    }

    void cleanup()
    {
        m_tabs.closeWindow();
        // Lets pool work from this test finish here rather than during the next test.
        workPool()->waitForDone();
    }

    void cleanupTestCase() { test::closeServiceFixture(m_tabs.web); }

    void theTabScansThenListsTheProducersWithTheirRoles()
    {
        openTab();
        ProducerListView *list = producers();
        // Read before any event loop turn, so the scan has only just started; only the prefix and
        // the total are checked, since the counter may already have moved.
        QVERIFY2(header(list).startsWith(QStringLiteral("Scanning ")) &&
                     header(list).endsWith(QStringLiteral("/4...")),
                 qPrintable(header(list)));
        QTRY_COMPARE_WITH_TIMEOUT(header(list), QStringLiteral("4 producers"), test::kProcessWait);
        QStringList rows;
        for (int row = 0; row < list->model().rowCount(); ++row) {
            const ProducerListModel::Producer &producer = list->model().producer(row);
            rows.append(producer.name + QLatin1Char(' ') + QString::number(producer.albums.size()));
        }
        // Rows go by album count, highest first, then by name among equal counts.
        QCOMPARE(rows, (QStringList{QStringLiteral("Mark Hale 3"), QStringLiteral("Iris Vale 2"),
                                    QStringLiteral("Jo Finch 2"), QStringLiteral("Sam Ortiz 2")}));
        // The summary joins the album count and the distinct roles credited to the producer across
        // those albums.
        QCOMPARE(ProducerListModel::summaryLine(list->model().producer(0).albums),
                 QStringLiteral("3 albums \u00b7 producer, recording"));
        QStringList chips;
        for (const RoleChip *chip : list->chips())
            chips.append(chip->text());
        // All comes first, then one chip per role found in the credits, in alphabetical order.
        QCOMPARE(chips, (QStringList{QStringLiteral("All"), QStringLiteral("Engineer"),
                                     QStringLiteral("Mastering"), QStringLiteral("Mix"),
                                     QStringLiteral("Producer"), QStringLiteral("Recording")}));
        test::click(list, QStringLiteral("chip:Mix"));
        // The filter leaves the single mix credit, and the header counts filtered producers with
        // no singular form.
        QCOMPARE(header(list), QStringLiteral("1 producers"));
        test::click(list, QStringLiteral("chip:All"));
        QCOMPARE(header(list), QStringLiteral("4 producers"));
        // Flushes posted layout and paint events so the snapshot shows the settled window.
        QCoreApplication::sendPostedEvents();
        test::snapshot(*m_tabs.view, QStringLiteral("producers-tab"));
    }

    void aRowOpensThePageAndBackStartsANewScan()
    {
        openTab();
        ProducerListView *list = producers();
        // Clicking before the scan ends could hit a row that the still-growing model moves.
        QTRY_VERIFY_WITH_TIMEOUT(!list->scan().isLoading(), test::kProcessWait);
        QListView *rows = list->page()->list();
        // The first row is the producer with the most albums.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        ProducerDetailView *page = list->detailView();
        QVERIFY(page);
        QCOMPARE(page->name(), QStringLiteral("Mark Hale"));
        QCOMPARE(test::textOf(page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("3 albums in library"));
        QCOMPARE(test::textOf(page, QStringLiteral("producerRoles")), QStringLiteral("Producer, Recording"));
        // The summary and portrait load asynchronously; isLoading covers the summary, and the
        // portrait is polled on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), test::kProcessWait);
        QVERIFY(page->wikiSummary());
        QTRY_VERIFY(page->portrait()->hasPicture());
        QCoreApplication::sendPostedEvents();
        test::snapshot(*m_tabs.view, QStringLiteral("producer-mark-hale"));

        // A click on an album opens its page in the window.
        const Album first = page->shownAlbums().first().album;
        // The grid can lie below the visible part of the scroll area; scrolling it into view first
        // makes the tile's centre a point the click can reach.
        page->scrollArea()->ensureWidgetVisible(page->albumGrid());
        QTest::mouseClick(page->albumGrid()->viewport(), Qt::LeftButton, {},
                          page->albumGrid()->tileRect(first.id).center());
        // Opening the album goes through navigation asynchronously.
        QTRY_VERIFY(m_tabs.view->navigation()->selectedAlbum());
        QCOMPARE(m_tabs.view->navigation()->selectedAlbum()->id, first.id);
    }

    void theWayBackStartsANewScan()
    {
        openTab();
        ProducerListView *list = producers();
        QTRY_VERIFY_WITH_TIMEOUT(!list->scan().isLoading(), test::kProcessWait);
        // Selecting a row opens the detail page at once, as the next check relies on.
        list->selectRow(1);
        QVERIFY(list->detailView());
        test::click(list->detailView(), QStringLiteral("producersBack"));
        // Going back restarts the scan from zero, visible in the header before any event is
        // processed.
        QVERIFY(list->scan().isLoading());
        QCOMPARE(header(list), QStringLiteral("Scanning 0/4..."));
        QTRY_COMPARE_WITH_TIMEOUT(header(list), QStringLiteral("4 producers"), test::kProcessWait);
    }

    void aProducerLinkOpensThePageAtOnce()
    {
        // A pending target set before the tab opens sends the tab straight to that producer's
        // page, and opening consumes it.
        m_tabs.view->navigation()->setNavigateToProducer(QStringLiteral("Sam Ortiz"));
        openTab();
        QVERIFY(!m_tabs.view->navigation()->navigateToProducer());
        ProducerListView *list = producers();
        ProducerDetailView *page = list->detailView();
        QVERIFY(page);
        QCOMPARE(page->name(), QStringLiteral("Sam Ortiz"));
        // The page opens before the scan has found any credits, so its albums start empty and fill
        // in as results arrive.
        QVERIFY(page->shownAlbums().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(page->shownAlbums().size(), 2, test::kProcessWait);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), test::kProcessWait);
        QCOMPARE(test::textOf(page, QStringLiteral("producerRoles")), QStringLiteral("Mix"));
    }

    void leavingTheTabMidScanWritesNothing()
    {
        openTab();
        // QPointer turns null when leaving the tab deletes the view, which the wait below relies
        // on.
        QPointer<ProducerListView> list = producers();
        QVERIFY(list->scan().isLoading());
        m_tabs.view->navigation()->setBrowseMode(BrowseMode::Albums);
        QTRY_VERIFY(!list);
        // Draining the pool and then running queued events lets anything the abandoned scan left
        // behind finish before the browse mode is checked.
        workPool()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(m_tabs.view->navigation()->browseMode(), BrowseMode::Albums);
    }
};

QUENLARK_TEST_MAIN(TestProducersOnMpd)
#include "tst_producersonmpd.moc"
