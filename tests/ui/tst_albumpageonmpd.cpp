// ctest-timeout: 240
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "player/PlayerRadio.h"
#include "player/PlayerViewModel.h"
#include "support/LoadedWindow.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/FixturePlayer.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/OtherEditionRow.h"
#include "ui/album/OtherEditionsSection.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/editions/OtherVersionRow.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/home/HomeView.h"
#include "ui/kit/PlainButton.h"
#include "ui/kit/SymbolButton.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"
#include "ui/tracks/TrackRow.h"
#include "ui/tracks/VersionEntry.h"
#include "ui/tracks/VersionsPopover.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>

#include <QCoroTask>

#include <algorithm>
#include <memory>

namespace {

// The tests expect the remaster's first track to be the one other version of the first track of
// Northern Lights.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");

// Sends "currentsong" and returns the value of its "file: " line, or an empty string when nothing
// is current, so a QTRY comparison against a file just keeps waiting.
QString currentFile(const test::RealMpd &mpd)
{
    for (const QString &line : mpd.command(QStringLiteral("currentsong"))) {
        if (line.startsWith(QLatin1String("file: ")))
            return line.mid(6);
    }
    return {};
}

} // namespace

// Album pages in a main window whose player state reads the fixture library from a real MPD: how they
// open, what their actions do to MPD's queue and stickers, and how they sit among the window's tabs and
// overlays; and the track pages that they and the Tracks tab open.
class AlbumPageOnMpdTest : public QObject {
    Q_OBJECT

private:
    // MPD is started once for the whole case in initTestCase, while the view model and the view
    // are built again for each test in init and dropped in cleanup.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // Searches the view model's library by id and returns a default-constructed Album when no id
    // matches.
    Album libraryAlbum(const QString &id) const
    {
        for (const Album &album : m_vm->library()->albums()) {
            if (album.id == id)
                return album;
        }
        return {};
    }

    // Opens the album as a browse list's pick does and waits for its page.
    AlbumDetailView *openPage(const QString &id)
    {
        // The library's copy of the album carries no ratings; the opened page reads its own.
        m_view->navigation()->openAlbum(libraryAlbum(id));
        // Waits for a page showing this id, not just any page, since another album's page may
        // still be current. Returns nullptr on timeout so callers can QVERIFY it.
        if (!QTest::qWaitFor([&] { return m_view->albumPage() && m_view->albumPage()->album().id == id; }))
            return nullptr;
        return m_view->albumPage();
    }

    // value() gives nullptr for an index past the last row instead of asserting.
    static TrackRow *row(AlbumDetailView *page, int index) { return page->trackList()->rows().value(index); }

    // Clicks a widget once the window has laid it out where a click at its centre reaches it.
    static bool click(QWidget *target)
    {
        if (!target)
            return false;
        QWidget *window = target->window();
        // The target counts as reachable when the widget under its centre, in window coordinates,
        // is the target or one of its descendants. A covering overlay or a layout that has not
        // settled makes the click wait.
        const auto reachable = [&] {
            QWidget *hit = window->childAt(target->mapTo(window, target->rect().center()));
            return hit && (hit == target || target->isAncestorOf(hit));
        };
        // Gives false if the target is still unreachable when qWaitFor's default timeout runs out.
        if (!QTest::qWaitFor(reachable))
            return false;
        QTest::mouseClick(target, Qt::LeftButton);
        return true;
    }

    template <class Button> static bool clickChild(QWidget *parent, const char *name)
    {
        // Looks the button up among all descendants by object name; a missing child gives null, so
        // click returns false.
        return click(parent->findChild<Button *>(QLatin1String(name)));
    }

    static VersionsPopover *openVersions(TrackRow *row)
    {
        // The popover is created by the badge's click, so the row only has one after it.
        if (!clickChild<PlainButton>(row, "versionsBadge"))
            return nullptr;
        if (!QTest::qWaitFor([&] { return row->versionsPopover() != nullptr; }))
            return nullptr;
        return row->versionsPopover();
    }

    static VersionEntry *entryOf(VersionsPopover *popover, const QString &file)
    {
        // Matches entries by file path; nullptr when the popover lists no entry for that file.
        for (VersionEntry *entry : popover->entries()) {
            if (entry->file() == file)
                return entry;
        }
        return nullptr;
    }

    // From a shown track page: "Play" plays the track, "Add to queue" adds it behind what plays (paused,
    // so that nothing runs off meanwhile), the remaster's play button plays its copy.
    void playQueueAndPlayAVersion(TrackDetailView *page)
    {
        // QVERIFY and QCOMPARE here only return from this helper, so callers check
        // QTest::currentTestFailed before going on.
        QVERIFY(page);
        const QString frost = libraryAlbum(kNorthern).tracks.at(0).file;
        const QString remastered = libraryAlbum(kRemaster).tracks.at(0).file;
        QTRY_VERIFY(page->isVisible());
        QVERIFY(clickChild<QAbstractButton>(page, "play"));
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), frost, test::kProcessWait);
        // Pausing holds the current song, so playback cannot move on while the queue is compared
        // below.
        m_mpd->command(QStringLiteral("pause 1"));
        // The snapshot makes the expectation "whatever Play queued, plus one more copy of the
        // track", whatever Play left in the queue.
        const QStringList before = m_mpd->queuedFiles();

        QVERIFY(clickChild<QAbstractButton>(page, "addToQueue"));
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), before + QStringList{frost}, test::kProcessWait);
        // Adding to the queue must not change what plays.
        QCOMPARE(currentFile(*m_mpd), frost);

        // Other versions are found asynchronously; the rows are only read once the search has
        // found some and stopped loading.
        QTRY_VERIFY(page->versionsFound() && !page->loading());
        const QList<OtherVersionRow *> rows = page->findChildren<OtherVersionRow *>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0)->version().id, remastered);
        // Scrolls the row into view so that click's hit test at the button's centre can reach it.
        page->findChild<QScrollArea *>()->ensureWidgetVisible(rows.at(0));
        QVERIFY(click(rows.at(0)->playButton()));
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), remastered, test::kProcessWait);
        m_mpd->command(QStringLiteral("pause 1"));
    }

    // A click on the remaster's row opens its album page.
    void aVersionRowOpensItsAlbum(TrackDetailView *page)
    {
        OtherVersionRow *row = page->findChildren<OtherVersionRow *>().value(0);
        QVERIFY(row);
        // Clicks the row itself, 4 pixels in from its right edge, instead of any button at its
        // centre.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
        QTRY_VERIFY(m_view->albumPage() && m_view->albumPage()->album().id == kRemaster);
        // The remaster's page opens in its scrolling face, not on a track page.
        QCOMPARE(m_view->albumPage()->face(), AlbumDetailView::Face::Scrolling);
    }

private Q_SLOTS:
    void initTestCase() { test::startMpdForWindows(m_mpd); }

    // Every test gets a fresh window of 1000 by 760 with the library loaded.
    void init() { QVERIFY(test::openLoadedWindow(m_vm, m_view, QSize(1000, 760))); }

    void cleanup()
    {
        // The view goes before the view model it reads.
        m_view.reset();
        m_vm.reset();
        // After stopping and clearing MPD, the stickers of every fixture song are deleted, so
        // ratings and preferred marks set by one test do not reach the next.
        m_mpd->stopAndClear();
        for (const test::LibraryTrack &track : test::libraryTracks())
            m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
    }

    void aGridPickOpensThePageOnceItsRatingsAreRead()
    {
        const Album northern = libraryAlbum(kNorthern);
        // The rating is stored in MPD before the page opens, so the page must read it during its
        // opening.
        QVERIFY(m_mpd->setSticker(northern.tracks.at(1).file, QStringLiteral("rating"), QStringLiteral("4")));
        m_view->navigation()->setBrowseMode(BrowseMode::Albums);
        auto *grid = m_view->findChild<AlbumGridView *>(QStringLiteral("tab:Albums"));
        QVERIFY(grid);
        QTRY_VERIFY(!grid->tileRect(kNorthern).isEmpty());
        // tileRect is in viewport coordinates, so the click goes to the viewport at the tile's
        // centre.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(kNorthern).center());
        QVERIFY(!m_view->albumPage()); // not before the ratings are read

        QTRY_VERIFY(m_view->albumPage());
        AlbumDetailView *page = m_view->albumPage();
        QCOMPARE(page->album().id, kNorthern);
        QVERIFY(page->isVisible());
        QVERIFY(!grid->isVisible());
        // The fixture's Northern Lights has three tracks.
        QCOMPARE(page->trackList()->rows().size(), 3);
        // The library's copy carries no ratings; the rows show the page album's.
        QCOMPARE(libraryAlbum(kNorthern).tracks.at(1).rating, 0);
        QCOMPARE(row(page, 1)->inputs().track.rating, 4);
        // The first track has no rating sticker, so it reads as 0.
        QCOMPARE(row(page, 0)->inputs().track.rating, 0);
    }

    void playAlbumAndARowsPlayActOnMpd()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        const QStringList files = test::filesOf(page->album().tracks);
        // Queues the remaster beforehand, so the exact comparison below shows that Play album
        // replaces the queue instead of appending.
        m_mpd->command(QStringLiteral("add ") + MPDClient::quoteArgument(kRemaster));

        QVERIFY(clickChild<QAbstractButton>(page, "playAlbum"));
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), files, test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), files.first(), test::kProcessWait);

        QVERIFY(clickChild<SymbolButton>(row(page, 2), "play"));
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), files.at(2), test::kProcessWait);
        // isCurrentTrack follows MPD's status asynchronously, hence the wait; once row 2 is
        // current, row 0 must not be.
        QTRY_VERIFY(row(page, 2)->inputs().isCurrentTrack);
        QVERIFY(!row(page, 0)->inputs().isCurrentTrack);
    }

    // "Add to queue" of the whole album appends it behind what is queued; an other edition's menu plays
    // its first song and queues all of its songs; the album's playlist button starts the radio from it.
    void theAlbumAndAnOtherEditionGoToTheQueueFromThePage()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        const QStringList northern = test::filesOf(page->album().tracks);
        const QStringList remaster = test::filesOf(libraryAlbum(kRemaster).tracks);
        // One remaster song is queued first so that appending can be told apart from replacing.
        m_mpd->command(QStringLiteral("add ") + MPDClient::quoteArgument(remaster.first()));
        const QStringList before = m_mpd->queuedFiles();

        QVERIFY(clickChild<QAbstractButton>(page, "text.badge.plus"));
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), before + northern, test::kProcessWait);

        auto *section = page->findChild<OtherEditionsSection *>();
        QVERIFY(section);
        // The editions section fills asynchronously.
        QTRY_COMPARE(section->rows().size(), 1);
        QMenu *menu = section->rows().first()->menu();
        // Finds a menu action by its exact text and triggers it without showing the menu; false
        // when no action has that text.
        const auto trigger = [menu](const QString &text) {
            const QList<QAction *> actions = menu->actions();
            const auto action = std::find_if(actions.cbegin(), actions.cend(),
                                             [&](const QAction *each) { return each->text() == text; });
            if (action == actions.cend())
                return false;
            (*action)->trigger();
            return true;
        };
        QVERIFY(trigger(QStringLiteral("Add to queue")));
        // All of the remaster's songs are appended, so its first song is now queued twice.
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), before + northern + remaster, test::kProcessWait);
        QVERIFY(trigger(QStringLiteral("Play")));
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), remaster.first(), test::kProcessWait);

        // "Generate playlist based on this album" starts the radio from this album.
        QVERIFY(!m_vm->radio()->radioEnabled());
        QVERIFY(clickChild<QAbstractButton>(page, "antenna.radiowaves.left.and.right"));
        QTRY_VERIFY(m_vm->radio()->radioEnabled());
        // The radio's context carries the album's artist.
        QCOMPARE(m_vm->radio()->radioContext()->artist, page->album().artist);
    }

    void afterSwitchingToTheRemasterItsFilesArePlayed()
    {
        AlbumDetailView *first = openPage(kNorthern);
        QVERIFY(first);
        // The QPointer turns null once the first page is destroyed, which is checked below.
        const QPointer<AlbumDetailView> before(first);
        VersionsPopover *popover = openVersions(row(first, 0));
        QVERIFY(popover);
        const Album remaster = libraryAlbum(kRemaster);
        VersionEntry *entry = entryOf(popover, remaster.tracks.at(0).file);
        QVERIFY(entry);
        // The entry's album button opens the album that this version belongs to.
        QVERIFY(clickChild<PlainButton>(entry, "albumButton"));

        QTRY_VERIFY(m_view->albumPage() && m_view->albumPage()->album().id == kRemaster);
        QTRY_VERIFY(!before); // a new page for another album
        AlbumDetailView *page = m_view->albumPage();
        // Navigation's selected album moves along with the page.
        QCOMPARE(m_view->navigation()->selectedAlbum()->id, kRemaster);
        QCOMPARE(page->face(), AlbumDetailView::Face::Scrolling);

        QVERIFY(clickChild<QAbstractButton>(page, "playAlbum"));
        // The queue must hold exactly the remaster's files, in order.
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles(), test::filesOf(remaster.tracks), test::kProcessWait);
        QVERIFY(clickChild<SymbolButton>(row(page, 1), "play"));
        QTRY_COMPARE_WITH_TIMEOUT(currentFile(*m_mpd), remaster.tracks.at(1).file, test::kProcessWait);
    }

    void aGenrePickFromHomeShowsHomeAndTheAlbumsTabShowsTheChip()
    {
        // Home is the browse mode before the album opens, so leaving the page through a genre
        // should come back to it.
        m_view->navigation()->setBrowseMode(BrowseMode::Home);
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        QVERIFY(!m_view->findChild<HomeView *>()->isVisible());

        // Calls the page's action directly rather than through a click.
        page->pageActions().onSelectGenre(QStringLiteral("Rock / Pop"));
        // The selection is cleared at once; the page itself goes later, hence the wait on the next
        // line.
        QVERIFY(!m_view->navigation()->selectedAlbum());
        QTRY_VERIFY(!m_view->albumPage());
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Home);
        QVERIFY(m_view->findChild<HomeView *>()->isVisible());
        // The genre becomes the album filter even though Home is what is shown.
        QCOMPARE(m_view->navigation()->albumFilter(), AlbumFilter::genre(QStringLiteral("Rock / Pop")));

        // The filter shows as a chip once the Albums tab is shown.
        m_view->navigation()->setBrowseMode(BrowseMode::Albums);
        auto *bar = m_view->findChild<BrowseTabBar *>();
        QVERIFY(bar->filterChip() && bar->filterChip()->isVisible());
        QVERIFY(bar->chipText().contains(QStringLiteral("Rock / Pop"), Qt::CaseInsensitive));
    }

    void aSearchLiesOverTheHiddenPageAndDismissingItShowsThePageUnchanged()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        // Guards that the very same page object survives the search.
        const QPointer<AlbumDetailView> kept(page);
        // The row widgets are compared by pointer afterwards, to show that the list was not built
        // again.
        const QList<TrackRow *> rows = page->trackList()->rows();

        page->pageActions().onSearch(QStringLiteral("Aurora Fields"));
        QVERIFY(m_view->navigation()->showSearch());
        QCOMPARE(m_view->navigation()->searchText(), QStringLiteral("Aurora Fields"));
        QVERIFY(m_view->searchOverlay() && m_view->searchOverlay()->isVisible());
        // Hidden, not destroyed: the QPointer still holds it when the search is dismissed.
        QVERIFY(!page->isVisible());

        QVERIFY(clickChild<QWidget>(m_view->searchOverlay(), "back"));
        QVERIFY(!m_view->navigation()->showSearch());
        // The page that comes back is the one kept, not a new one.
        QCOMPARE(m_view->albumPage(), kept.data());
        QVERIFY(page->isVisible());
        QCOMPARE(page->face(), AlbumDetailView::Face::Scrolling);
        QCOMPARE(page->trackList()->rows(), rows);
    }

    void aProducerPickOpensTheProducersTabAtTheNameOnce()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        page->pageActions().onSelectProducer(QStringLiteral("Ada Fields"));
        QTRY_VERIFY(!m_view->albumPage());
        QVERIFY(!m_view->navigation()->selectedAlbum());
        QCOMPARE(m_view->navigation()->browseMode(), BrowseMode::Producers);
        // The request to show a producer is cleared once the Producers tab has taken it.
        QVERIFY(!m_view->navigation()->navigateToProducer());
        auto *tab = m_view->findChild<ProducerListView *>(QStringLiteral("tab:Producers"));
        QVERIFY(tab);
        QTRY_COMPARE(tab->selectedProducer(), std::optional(QStringLiteral("Ada Fields")));

        m_view->navigation()->setBrowseMode(BrowseMode::Albums);
        // Leaving the tab and coming back builds a new Producers tab, which must not select the
        // name again.
        m_view->navigation()->setBrowseMode(BrowseMode::Producers);
        QTRY_COMPARE(m_view->findChildren<QWidget *>(QStringLiteral("tab:Producers")).size(),
                     1); // the old tab is gone
        tab = m_view->findChild<ProducerListView *>(QStringLiteral("tab:Producers"));
        QTRY_VERIFY(tab->isVisible());
        QVERIFY(!tab->selectedProducer()); // taken once
    }

    void versionCountsAndAPreferredVersionGoThroughTheWindow()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        // A track with only a title and an artist, matching no song in the library.
        Track unknown;
        unknown.title = QStringLiteral("No Such Song");
        unknown.artist = QStringLiteral("Nobody");
        QCOMPARE(page->pageActions().versionCountFor(unknown), 0);
        // Northern Lights' first track has one other version, the remaster.
        QCOMPARE(page->pageActions().versionCountFor(page->album().tracks.at(0)), 1);

        VersionsPopover *popover = openVersions(row(page, 0));
        QVERIFY(popover);
        const QString remasterFile = libraryAlbum(kRemaster).tracks.at(0).file;
        VersionEntry *entry = entryOf(popover, remasterFile);
        QVERIFY(entry);
        QVERIFY(!entry->markers().contains(QStringLiteral("PREFERRED")));
        QVERIFY(clickChild<SymbolButton>(entry, "setPreferred"));

        // The preferred mark is stored in MPD as the sticker "preferred" with the value "1".
        QTRY_COMPARE(m_mpd->sticker(remasterFile, QStringLiteral("preferred")),
                     std::optional<QString>(QStringLiteral("1")));
        QTRY_VERIFY(page->preferredFiles().contains(remasterFile));
        QVERIFY(entry->markers().contains(QStringLiteral("PREFERRED"))); // moved in the open popover
    }

    void updateDBKeepsThePageWithTheReloadedAlbumAndOpensNothingOnceClosed()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        const QPointer<AlbumDetailView> kept(page);
        QVERIFY(m_mpd->setSticker(page->album().tracks.at(2).file, QStringLiteral("rating"),
                                  QStringLiteral("5")));
        // A copy of the actions, so they can still be called after the page has been closed.
        const AlbumDetailView::Actions actions = page->pageActions();

        // QCoro::waitFor runs an event loop until the update task has finished.
        QCoro::waitFor(actions.onUpdateDB(kNorthern));
        QCOMPARE(m_view->albumPage(), kept.data()); // the same page
        QCOMPARE(page->album().id, kNorthern);
        QCOMPARE(page->album().tracks.at(2).rating, 5); // read again with the reload
        QCOMPARE(row(page, 2)->inputs().track.rating, 5);

        // Clearing the selected album closes the page.
        m_view->navigation()->setSelectedAlbum(std::nullopt);
        QTRY_VERIFY(!m_view->albumPage());
        // An update that finishes after the page closed must not open the album again.
        QCoro::waitFor(actions.onUpdateDB(kNorthern));
        QVERIFY(!m_view->navigation()->selectedAlbum());
        QVERIFY(!m_view->albumPage());
    }

    void aStarClickStoresTheRating()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        const QString file = page->album().tracks.at(1).file;
        // The third star sets a rating of 3.
        QVERIFY(clickChild<SymbolButton>(row(page, 1), "star3"));
        QTRY_COMPARE(m_mpd->sticker(file, QStringLiteral("rating")),
                     std::optional<QString>(QStringLiteral("3")));
        // Both the page's album and the row take the new rating, not only MPD.
        QCOMPARE(page->album().tracks.at(1).rating, 3);
        QCOMPARE(row(page, 1)->inputs().track.rating, 3);
    }

    // The "Northern Lights" page while its second track plays, once its DR scan has filled the rows;
    // written to $QUENLARK_SCREENSHOT_DIR/album-page.png when set.
    void screenshotOfThePageWhileATrackPlays()
    {
        AlbumDetailView *page = openPage(kNorthern);
        QVERIFY(page);
        QVERIFY(clickChild<SymbolButton>(row(page, 1), "play"));
        QTRY_VERIFY_WITH_TIMEOUT(row(page, 1)->inputs().isCurrentTrack, test::kProcessWait);
        // The fixture's steady tones measure DR0, which the rows show as no badge.
        const auto measured = [&] {
            // The rows count as measured once every track has a DR value, including a measured
            // zero.
            const QList<TrackRow *> rows = page->trackList()->rows();
            return std::all_of(rows.cbegin(), rows.cend(),
                               [](const TrackRow *r) { return r->inputs().track.dr.has_value(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(measured(), test::kProcessWait);
        // Waits for the view model to report "play", so the screenshot shows the playing state.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);
        const QImage image = m_view->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("album-page.png")));
    }
    void aTrackPageFromTheAlbumPagePlaysQueuesAndOpensVersions()
    {
        AlbumDetailView *album = openPage(kNorthern);
        QVERIFY(album);
        // Calling the row's tap directly switches the page's face to the track page at once, as
        // the next line checks.
        row(album, 0)->inputs().onTap();
        QCOMPARE(album->face(), AlbumDetailView::Face::TrackDetail);
        // qobject_cast gives null if the face widget is not a track page, and the helper QVERIFYs
        // that first.
        auto *page = qobject_cast<TrackDetailView *>(album->faceWidget());
        playQueueAndPlayAVersion(page);
        // A failed check inside the helper only returned from it, so the test stops here.
        if (QTest::currentTestFailed())
            return;

        // Morning Frost with its remaster; written to $QUENLARK_SCREENSHOT_DIR/track-detail.png when set.
        m_view->resize(1000, 1300);
        page->findChild<QScrollArea *>()->ensureWidgetVisible(
            page->findChildren<OtherVersionRow *>().value(0));
        // Flushes pending layout requests, so the grab shows the resized and scrolled layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(test::saveScreenshot(m_view->grab().toImage(), QStringLiteral("track-detail.png")));
        aVersionRowOpensItsAlbum(page);
    }

    void aTrackPageFromTheTracksTabPlaysQueuesAndOpensVersions()
    {
        m_view->navigation()->setBrowseMode(BrowseMode::Tracks);
        auto *list = m_view->findChild<TrackListView *>();
        QVERIFY(list);
        // Waits until the list's model has loaded its 11 rows.
        QTRY_COMPARE(list->model()->rowCount(), 11);
        // Selecting a track through navigation opens its track page inside the list.
        m_view->navigation()->setSelectedTrack(libraryAlbum(kNorthern).tracks.at(0));
        auto *page = qobject_cast<TrackDetailView *>(list->detailPage());
        playQueueAndPlayAVersion(page);
        if (QTest::currentTestFailed())
            return;
        aVersionRowOpensItsAlbum(page);
    }
};

QUENLARK_TEST_MAIN(AlbumPageOnMpdTest)
#include "tst_albumpageonmpd.moc"
