/*
 * Tests the producer browser in two ways: ProducerListModel's static ordering, filtering and
 * summary functions on hand-built maps, and ProducerListView and ProducerDetailView driven against
 * albums whose releases are written into the metadata cache. initTestCase opens one loopback HTTP
 * fixture, kept in m_web, that answers the Wikipedia summary and search requests for the whole
 * run. init clears the cache and resets the theme before each test, so seeded releases and colours
 * never carry over between tests. View tests build the list through browser(), which sizes and
 * shows it, then wait for the background scan to finish before checking counts, chips, rows and
 * detail pages.
 */
#include "core/WorkPool.h"
#include "services/Endpoints.h"
#include "services/ProducerScan.h"
#include "support/AlbumBuilder.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistPortrait.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/ProducerDetailView.h"
#include "ui/browsers/ProducerListModel.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/browsers/RoleChip.h"
#include "ui/kit/LineLimitedLabel.h"
#include "ui/kit/ThemeManager.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWheelEvent>

#include <memory>

using test::HttpFixture;

namespace {

using Roles = QList<QStringList>; // one list of roles per album

// Builds a record whose id is the album's id, "album-n", with the roles passed through unchanged.
ProducerAlbum record(int n, const QStringList &roles)
{
    const Album album =
        test::AlbumBuilder(QStringLiteral("album-%1").arg(n)).title(QStringLiteral("Album %1").arg(n));
    // The braced initialiser fills the record in order: id, album, roles.
    return {album.id, album, roles};
}

// Gives each inner roles list its own album and record, so a producer's album count is the number
// of lists it was given. A producer with an empty Roles list never touches map[name] and so gets
// no entry.
ProducerMap mapOf(const QList<std::pair<QString, Roles>> &producers)
{
    ProducerMap map;
    // One counter runs across all producers, so every record has a distinct id. With the table
    // below, Zed gets album-1 and Rudy gets album-2 and album-3.
    int n = 0;
    for (const auto &[name, albums] : producers) {
        for (const QStringList &roles : albums)
            map[name].append(record(++n, roles));
    }
    return map;
}

// Keeps the model's order, so QCOMPARE checks both which producers survive and how they are
// ranked.
QStringList namesOf(const QList<ProducerListModel::Producer> &producers)
{
    QStringList names;
    for (const ProducerListModel::Producer &producer : producers)
        names.append(producer.name);
    return names;
}

// The MusicBrainz id ties the album to a release cached under that id. An id with no cached
// release, such as "missing", still counts towards the scan total but yields no credits.
Album libraryAlbum(int n, const QString &musicbrainzId)
{
    return test::AlbumBuilder(QStringLiteral("Artist/Album %1").arg(n))
        .artist(QStringLiteral("Artist"))
        .title(QStringLiteral("Album %1").arg(n))
        .musicbrainzAlbumId(musicbrainzId);
}

// Three albums whose releases credit Rudy (producer; executive producer and mastering), Ann (remixer)
// and Lee (vocals only), and one album without a cached release.
QList<Album> seededLibrary()
{
    // Writes the releases into the cache before returning the albums. init clears the cache, so
    // this must run inside each test body and not in initTestCase.
    test::writeCachedRelease(QStringLiteral("r1"),
                             test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("producer")},
                                                       {QStringLiteral("Lee"), QStringLiteral("vocals")}}));
    test::writeCachedRelease(
        QStringLiteral("r2"),
        test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("executive producer")},
                                  {QStringLiteral("Rudy"), QStringLiteral("Mastering (vinyl)")},
                                  {QStringLiteral("Ann"), QStringLiteral("remixer")}}));
    // The third album has no cached release, which is why scans of this library report a total of
    // 3 but find only two producers.
    return {libraryAlbum(1, QStringLiteral("r1")), libraryAlbum(2, QStringLiteral("r2")),
            libraryAlbum(3, QStringLiteral("missing"))};
}

// While the scan runs, the browserBusy label shows progress; afterwards browserCount shows the
// total. Reading whichever is shown lets one helper compare both "Scanning 0/3..." and "2
// producers".
QString busyText(const ProducerListView &view)
{
    return test::shown(&view, QStringLiteral("browserBusy"))
               ? test::textOf(&view, QStringLiteral("browserBusy"))
               : test::textOf(&view, QStringLiteral("browserCount"));
}

// Returns chip texts in the order the view holds them. With selectedOnly set, it keeps just the
// selected chips.
QStringList chipLabels(const ProducerListView &view, bool selectedOnly = false)
{
    QStringList labels;
    for (const RoleChip *chip : view.chips()) {
        if (!selectedOnly || chip->isSelected())
            labels.append(chip->text());
    }
    return labels;
}

} // namespace

// The producer browser over releases seeded into the metadata cache, with the picture and encyclopaedia
// look-ups answered by a loopback server.
class ProducerBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> m_web;

    // Forwards the initial producer name and the album callback to the view. Resizing and showing
    // it is needed for the visibility and geometry checks to mean anything. The unique_ptr lets a
    // test destroy the view early, as the mid-scan test does.
    std::unique_ptr<ProducerListView> browser(const QList<Album> &albums,
                                              const std::optional<QString> &initial = std::nullopt,
                                              std::function<void(const Album &)> onSelectAlbum = {})
    {
        auto view = std::make_unique<ProducerListView>(albums, std::move(onSelectAlbum), initial);
        view->resize(800, 600);
        view->show();
        return view;
    }

    // Polls for up to 20 seconds until the view's scan has stopped loading.
    static void waitForScan(const ProducerListView &view)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!view.scan().isLoading(), 20000);
    }

private Q_SLOTS:
    // Edits the stored Wikipedia summary reply so its extract becomes 60 copies of one sentence,
    // long enough that the bio must be cut to six lines. Its image host is replaced with the
    // fixture's own base URL, so picture requests go to the loopback server.
    void initTestCase()
    {
        m_web = test::openServiceFixture({Endpoints::Service::Wikipedia, Endpoints::Service::LastFm});
        QByteArray summary =
            HttpFixture::readReplyFile(QStringLiteral("services/replies/wikipedia/summary.json"));
        summary.replace("Nova Lux were a British dream pop band formed in London in 1994.",
                        QByteArray("Rudy is a record producer. ").repeated(60));
        summary.replace("https://upload.wikimedia.org", m_web->baseUrl().toLatin1() + "/none");
        m_web->serveJson("/en/api/rest_v1/page/summary/Rudy", summary);
        // Both search endpoints answer with the empty search reply.
        m_web->serveJson("/en/w/api.php", HttpFixture::readReplyFile(QStringLiteral(
                                              "services/replies/wikipedia/search-empty.json")));
        m_web->serveJson("/es/w/api.php", HttpFixture::readReplyFile(QStringLiteral(
                                              "services/replies/wikipedia/search-empty.json")));
    }

    // Runs before every test function, giving each one an empty metadata cache and the classic
    // theme, whose highlight the caption checks compare against.
    void init()
    {
        test::clearMetadataCache();
        ThemeManager::shared()->setCurrent(AppTheme::classic);
    }

    // Closes the fixture opened in initTestCase.
    void cleanupTestCase() { test::closeServiceFixture(m_web); }

    // The first row shows the ranking. anna, Bob and Rudy have two albums each and are ordered by
    // name ignoring case; Ann, ann and Zed have one each, with "Ann" ahead of "ann".
    void producersAreOrderedFilteredAndSearched_data()
    {
        QTest::addColumn<std::optional<QString>>("roleFilter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const auto none = std::optional<QString>();
        QTest::newRow("most albums first, ties by name")
            << none << QString()
            << QStringList{QStringLiteral("anna"), QStringLiteral("Bob"), QStringLiteral("Rudy"),
                           QStringLiteral("Ann"),  QStringLiteral("ann"), QStringLiteral("Zed")};
        // "mix" keeps Zed ("mix (live)") and anna ("Remixer"). It drops Bob's "balance" and
        // everyone else.
        QTest::newRow("mix keeps a remixer") << std::optional(QStringLiteral("mix")) << QString()
                                             << QStringList{QStringLiteral("anna"), QStringLiteral("Zed")};
        // Bob is kept for his "Executive Producer" album, and he still ranks with two albums
        // beside Rudy. So ranking counts all of a producer's albums, not only those with the
        // filtered role; counting only matching albums would put Ann first by name.
        QTest::newRow("producer keeps an executive producer")
            << std::optional(QStringLiteral("producer")) << QString()
            << QStringList{QStringLiteral("Bob"), QStringLiteral("Rudy"), QStringLiteral("Ann")};
        // "ANN" matches anna, Ann and ann in any case. The survivors keep the usual
        // album-count-then-name order.
        QTest::newRow("search ignores case")
            << none << QStringLiteral("ANN")
            << QStringList{QStringLiteral("anna"), QStringLiteral("Ann"), QStringLiteral("ann")};
        // Of the three search hits, only anna has a role matching "mix": Ann is a producer and ann
        // is an engineer.
        QTest::newRow("search and filter combine")
            << std::optional(QStringLiteral("mix")) << QStringLiteral("ann")
            << QStringList{QStringLiteral("anna")};
        QTest::newRow("a search that finds nothing") << none << QStringLiteral("xyz") << QStringList{};
    }

    // Runs once for each row of the table above and compares the full ordered list of names.
    void producersAreOrderedFilteredAndSearched()
    {
        QFETCH(std::optional<QString>, roleFilter);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        // Producers are listed out of the expected order, so any ordering in the result comes from
        // filteredProducers.
        const ProducerMap map = mapOf({
            {QStringLiteral("Zed"), {{QStringLiteral("mix (live)")}}},
            {QStringLiteral("Rudy"), {{QStringLiteral("producer")}, {QStringLiteral("mastering")}}},
            {QStringLiteral("ann"), {{QStringLiteral("engineer")}}},
            {QStringLiteral("Bob"), {{QStringLiteral("Executive Producer")}, {QStringLiteral("balance")}}},
            {QStringLiteral("anna"), {{QStringLiteral("Remixer")}, {QStringLiteral("Remixer")}}},
            {QStringLiteral("Ann"), {{QStringLiteral("producer")}}},
        });
        QCOMPARE(namesOf(ProducerListModel::filteredProducers(map, {}, roleFilter, search)), expected);
    }

    // "Producer" and "producer" collapse into one base, and "Mastering (vinyl)" reduces to
    // "mastering". Bases are lowercased, sorted and joined after the count. The count has no
    // singular form: one album reads "1 albums".
    void theRowSummaryListsEachRoleBaseOnce()
    {
        const QList<ProducerAlbum> two{
            record(1, {QStringLiteral("Producer"), QStringLiteral("Mastering (vinyl)")}),
            record(2, {QStringLiteral("producer")})};
        QCOMPARE(ProducerListModel::summaryLine(two), QStringLiteral("2 albums \u00b7 mastering, producer"));
        const QList<ProducerAlbum> one{
            record(1, {QStringLiteral("mix"), QStringLiteral("balance engineer"),
                       QStringLiteral("executive producer"), QStringLiteral("producer")})};
        QCOMPARE(ProducerListModel::summaryLine(one),
                 QStringLiteral("1 albums \u00b7 balance engineer, executive producer, mix, producer"));
    }

    // Right after showing, before any album is processed, the view reports "Scanning 0/3..." and
    // hides the empty state. After the scan, Rudy (two albums) and Ann remain; Lee, credited only
    // for vocals, is not a producer. The chips are "All" plus the title-cased role bases found,
    // with "All" selected.
    void theListShowsProgressThenProducersAndChips()
    {
        auto view = browser(seededLibrary());
        QCOMPARE(busyText(*view), QStringLiteral("Scanning 0/3..."));
        QVERIFY(!test::shown(view.get(), QStringLiteral("producersEmpty")));
        waitForScan(*view);
        QCOMPARE(busyText(*view), QStringLiteral("2 producers"));
        QCOMPARE(view->model().producer(0).name, QStringLiteral("Rudy"));
        QCOMPARE(view->model().producer(0).albums.size(), 2);
        QCOMPARE(chipLabels(*view), (QStringList{QStringLiteral("All"), QStringLiteral("Executive Producer"),
                                                 QStringLiteral("Mastering"), QStringLiteral("Producer"),
                                                 QStringLiteral("Remixer")}));
        QCOMPARE(chipLabels(*view, true), QStringList{QStringLiteral("All")});
        QCOMPARE(view->chips().first()->isSelected(), true);

        // Clicking a chip stores its role as the lowercase base and selects only that chip,
        // leaving Ann as the single producer.
        test::click(view.get(), QStringLiteral("chip:Remixer"));
        QCOMPARE(view->roleFilter(), std::optional(QStringLiteral("remixer")));
        QCOMPARE(chipLabels(*view, true), QStringList{QStringLiteral("Remixer")});
        QCOMPARE(busyText(*view), QStringLiteral("1 producers"));

        // A filter no role has: no chip is selected, and the list is empty but not the empty state.
        view->setRoleFilter(QStringLiteral("arranger"));
        QCOMPARE(chipLabels(*view, true), QStringList{});
        QCOMPARE(busyText(*view), QStringLiteral("0 producers"));
        QVERIFY(view->page()->list()->isVisibleTo(view.get()));
        QVERIFY(!test::shown(view.get(), QStringLiteral("producersEmpty")));

        // "All" clears the filter back to no value and restores both producers.
        test::click(view.get(), QStringLiteral("chip:All"));
        QVERIFY(!view->roleFilter());
        QCOMPARE(busyText(*view), QStringLiteral("2 producers"));
    }

    // Narrowing the view to 240 px makes the chip strip overflow, so its horizontal bar gains a
    // range. A vertical wheel with no modifier must then move that bar.
    void aPlainWheelScrollsTheRoleChipsSideways()
    {
        auto view = browser(seededLibrary());
        waitForScan(*view);
        view->resize(240, 600);
        auto *strip = view->findChild<QScrollArea *>(QStringLiteral("roleChips"));
        QVERIFY(strip && strip->isVisible());
        QScrollBar *bar = strip->horizontalScrollBar();
        // Polls because the new width reaches the strip's layout only after events are processed.
        QTRY_VERIFY(bar->maximum() > 0); // the chips are wider than the strip

        const auto turn = [strip](int angle) {
            const QPoint at = strip->viewport()->rect().center();
            // Only the vertical angle delta is set; a delta of -120 is one notch towards the user.
            QWheelEvent wheel(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(strip->viewport(), &wheel);
        };
        // Stops at the bar's maximum or after 40 notches, so a wheel that does nothing fails the
        // comparison below instead of looping forever.
        for (int notch = 0; notch < 40 && bar->value() < bar->maximum(); ++notch)
            turn(-120); // towards the user: on to the last chip
        QCOMPARE(bar->value(), bar->maximum());
        const RoleChip *last = view->chips().last();
        // Maps the last chip's top-right corner into viewport coordinates and checks that it is
        // inside, meaning the chip is fully scrolled into view.
        QVERIFY(strip->viewport()->rect().contains(
            QRect(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size()).topRight()));
        // One notch the other way must move the bar back off its maximum.
        turn(120);
        QVERIFY(bar->value() < bar->maximum());
    }

    // The only album has no cached release, so nothing is found. Unlike an over-narrow filter,
    // this shows the empty state with its hint, hides the list and the chip strip, and still
    // reports "0 producers".
    void aScanThatFindsNothingShowsTheEmptyState()
    {
        auto view = browser({libraryAlbum(1, QStringLiteral("missing"))});
        waitForScan(*view);
        QVERIFY(test::shown(view.get(), QStringLiteral("producersEmpty")));
        QVERIFY(!view->page()->list()->isVisibleTo(view.get()));
        QCOMPARE(test::textOf(view.get(), QStringLiteral("producersEmptyHint")),
                 QStringLiteral(
                     "Producer credits come from MusicBrainz.\nBrowse albums first to cache metadata."));
        QCOMPARE(busyText(*view), QStringLiteral("0 producers"));
        QVERIFY(!test::shown(view.get(), QStringLiteral("roleChips")));
    }

    // Clicks the first row, which is Rudy because Rudy has the most albums. The page then lists
    // Rudy's two albums, the union of the title-cased roles, and a per-album caption in the
    // current theme's highlight.
    void aRowOpensItsPageAndBackStartsANewScan()
    {
        const QList<Album> albums = seededLibrary();
        std::optional<Album> opened;
        auto view = browser(albums, std::nullopt, [&opened](const Album &album) { opened = album; });
        waitForScan(*view);
        QListView *rows = view->page()->list();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        ProducerDetailView *page = view->detailView();
        QVERIFY(page);
        QCOMPARE(page->name(), QStringLiteral("Rudy"));
        QCOMPARE(page->shownAlbums().size(), 2);
        QCOMPARE(test::textOf(page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("2 albums in library"));
        QCOMPARE(test::textOf(page, QStringLiteral("producerRoles")),
                 QStringLiteral("Executive Producer, Mastering, Producer"));
        QCOMPARE(page->albumGrid()->caption(albums.at(1).id),
                 QStringLiteral("Executive Producer, Mastering"));
        QCOMPARE(page->albumGrid()->captionColor(), AppTheme::classic.highlight);

        // Opened from a row: no scan of its own; the summary arrives, cut to six lines, with its link.
        QSignalSpy finished(page, &ProducerDetailView::loadingFinished);
        // Waits up to 30 seconds for the page to finish loading. It loads no albums of its own
        // because the row supplied them, and the Wikipedia summary comes from the fixture.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 30000);
        QVERIFY(page->selfLoadedAlbums().isEmpty());
        QVERIFY(page->wikiSummary());
        QVERIFY(test::shown(page, QStringLiteral("producerWikipedia")));
        QVERIFY(!test::shown(page, QStringLiteral("producerLoadingBio")));
        // At a width of 300, the 60-sentence summary must lay out as exactly six lines, the last
        // ending in an ellipsis (U+2026).
        const QStringList lines =
            test::part<LineLimitedLabel>(page, QStringLiteral("producerBio"))->shownLines(300);
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));

        // Scrolls the grid into view before clicking the tile's centre, so the click lands on the
        // first album and reaches the onSelectAlbum callback.
        const QRect tile = page->albumGrid()->tileRect(albums.at(0).id);
        page->scrollArea()->ensureWidgetVisible(page->albumGrid());
        QTest::mouseClick(page->albumGrid()->viewport(), Qt::LeftButton, {}, tile.center());
        QVERIFY(opened);
        QCOMPARE(opened->id, albums.at(0).id);

        // Going back clears the selection and, before this call returns, starts a new scan from
        // zero over the same three albums.
        test::click(page, QStringLiteral("producersBack"));
        QVERIFY(!view->selectedProducer());
        QVERIFY(view->scan().isLoading());
        QCOMPARE(view->scan().loadedCount(), 0);
        QCOMPARE(busyText(*view), QStringLiteral("Scanning 0/3..."));
        waitForScan(*view);
        // Polls because the list page is shown again only after the scan completes.
        QTRY_VERIFY(rows->isVisible());
        QCOMPARE(busyText(*view), QStringLiteral("2 producers"));
    }

    // A scan covers the albums the browser held when it started: a new library changes neither the scan
    // under way nor the one finished, and the next scan (on the way back from a page) covers it.
    void aScanCoversTheAlbumsHeldWhenItStarted()
    {
        // Changing the albums during a scan does not change that scan: it still counts 3 and loads
        // all 3. Changing them after the scan does not restart it, and its albumCount stays 3.
        // Only the scan started by going back covers the single remaining album.
        const QList<Album> albums = seededLibrary();
        auto view = browser(albums);
        QList<Album> fewer = albums;
        fewer.removeLast();
        view->setAlbums(fewer);
        QCOMPARE(busyText(*view), QStringLiteral("Scanning 0/3..."));
        waitForScan(*view);
        QCOMPARE(view->scan().loadedCount(), albums.size());
        QCOMPARE(busyText(*view), QStringLiteral("2 producers"));

        view->setAlbums(albums.mid(0, 1));
        QVERIFY(!view->scan().isLoading());
        QCOMPARE(view->scan().albumCount(), albums.size());
        // selectRow opens the detail page directly, so the back button can be clicked without
        // simulating a click on the list.
        view->selectRow(0);
        QVERIFY(view->detailView());
        test::click(view->detailView(), QStringLiteral("producersBack"));
        QCOMPARE(busyText(*view), QStringLiteral("Scanning 0/1..."));
        waitForScan(*view);
        QCOMPARE(view->scan().loadedCount(), 1);
    }

    // With an initial name, the page opens before any scan result exists. Its two albums arrive
    // once the list's scan files Rudy, within 20 seconds.
    void aRequestedProducerOpensAtOnceAndFindsItsAlbums()
    {
        auto view = browser(seededLibrary(), QStringLiteral("Rudy"));
        ProducerDetailView *page = view->detailView();
        QVERIFY(page);
        QCOMPARE(view->selectedProducer(), std::optional(QStringLiteral("Rudy")));
        QTRY_COMPARE_WITH_TIMEOUT(page->shownAlbums().size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 30000);
        QCOMPARE(test::textOf(page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("2 albums in library"));
    }

    // A page built on its own, with no records supplied, reads 0 albums until it is shown. Its own
    // scan then finds the two albums whose releases credit exactly "Rudy".
    void thePagesOwnScanFindsTheExactName()
    {
        const QList<Album> albums = seededLibrary();
        ProducerDetailView page(QStringLiteral("Rudy"), {}, albums, {}, {});
        QCOMPARE(test::textOf(&page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("0 albums in library"));
        page.show();
        QVERIFY(test::shown(&page, QStringLiteral("producerLoadingBio")));
        QTRY_VERIFY_WITH_TIMEOUT(!page.isLoading(), 30000);
        QCOMPARE(page.selfLoadedAlbums().size(), 2);
        QCOMPARE(test::textOf(&page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("2 albums in library"));

        // The list's records win as soon as it has filed the name.
        page.setProducerAlbums({ProducerAlbum{albums.at(0).id, albums.at(0), {QStringLiteral("producer")}}});
        // Records handed in by setProducerAlbums replace what the page found itself, so the count
        // drops from 2 to 1.
        QCOMPARE(test::textOf(&page, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("1 albums in library"));

        // A name nobody is credited under, in an empty library: no scan, nothing shown.
        ProducerDetailView nobody(QStringLiteral("Nobody"), {}, {}, {}, {});
        // With no albums and an uncredited name, loading finishes with 0 albums, and the roles,
        // the bio-loading label and the bio are all hidden.
        nobody.show();
        QTRY_VERIFY_WITH_TIMEOUT(!nobody.isLoading(), 30000);
        QCOMPARE(test::textOf(&nobody, QStringLiteral("producerAlbumCount")),
                 QStringLiteral("0 albums in library"));
        QVERIFY(!test::shown(&nobody, QStringLiteral("producerRoles")));
        QVERIFY(!test::shown(&nobody, QStringLiteral("producerLoadingBio")));
        QVERIFY(!test::shown(&nobody, QStringLiteral("producerBio")));
    }

    // Switching theme while a page is open recolours its captions immediately. After going back
    // and rescanning, the selected "All" chip is painted in the new highlight, sampled at its
    // horizontal centre 2 px from the top.
    void theThemeRecoloursChipsAndCaptions()
    {
        auto view = browser(seededLibrary(), QStringLiteral("Rudy"));
        waitForScan(*view);
        ThemeManager::shared()->setCurrent(AppTheme::warm);
        QCOMPARE(view->detailView()->albumGrid()->captionColor(), AppTheme::warm.highlight);
        test::click(view->detailView(), QStringLiteral("producersBack"));
        waitForScan(*view);
        QVERIFY(view->chips().first()->isSelected());
        RoleChip *all = view->chips().first();
        QCOMPARE(all->grab().toImage().pixelColor(all->width() / 2, 2).rgb(), AppTheme::warm.highlight.rgb());
    }

    // 4000 albums share one cached release, so the scan is still running right after construction.
    // The view is then destroyed mid-scan. Waiting for the pool and processing events lets
    // leftover work and queued results run after the view is gone. No assertion follows: the test
    // passes if this finishes without a failure.
    void leavingMidScanWritesNothing()
    {
        test::writeCachedRelease(
            QStringLiteral("many"),
            test::releaseWithCredits({{QStringLiteral("Rudy"), QStringLiteral("producer")}}));
        QList<Album> many;
        for (int i = 0; i < 4000; ++i)
            many.append(libraryAlbum(i, QStringLiteral("many")));
        auto view = browser(many, QStringLiteral("Rudy"));
        QVERIFY(view->scan().isLoading());
        view.reset();
        workPool()->waitForDone();
        QCoreApplication::processEvents();
    }
};

QUENLARK_TEST_MAIN(ProducerBrowserTest)
#include "tst_producerbrowser.moc"
