/*
 * Runs the Artists tab of a main window over a real MPD and its small library, with the web
 * services answered by a scripted fixture. One BrowserTabs instance is started once for the whole
 * class, with MusicBrainz request spacing set to zero and answers for Aurora Fields served; each
 * test then opens a fresh window on the Artists tab and closes it afterwards. Tests pick rows by
 * name, open the detail panel, and check the count text, the navigation state and how library
 * changes reach the rows.
 */
#include "services/ArtistAvatarService.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/BrowserTabs.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

const QString kAurora = QStringLiteral("Aurora Fields");

} // namespace

// The Artists tab of a main window over a real MPD and its small library, with the web services
// scripted.
class TestArtistsOnMpd : public QObject {
    Q_OBJECT

    test::BrowserTabs m_tabs;

    // May be null while the Artists page is not the one shown, which is why init waits for it with
    // QTRY_VERIFY.
    ArtistListView *artistList() const { return m_tabs.shown<ArtistListView>(BrowseMode::Artists); }

    // Clicks the shown row of the artist with that name.
    void pickArtist(const QString &name)
    {
        ArtistListView *list = artistList();
        QVERIFY(list);
        // The lambda maps a row index to its artist name so the helper can find the row showing
        // this name among the filtered rows.
        test::clickRowNamed(*list->page(), name, [list](int row) { return list->model().artist(row).name; });
        // The click on the row must have created the detail panel; later code reads it through
        // list->detailPanel().
        QVERIFY(list->detailPanel());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Zero spacing keeps MusicBrainz requests from being held back between calls, so panels
        // fill within the wait limits.
        MusicBrainzService::requestSpacing().setInterval(0ms);
        m_tabs.start();
        // Aurora Fields gets scripted service answers and a 320 x 240 picture in a fixed colour,
        // on which the portrait and snapshot checks rely.
        m_tabs.serveArtistAnswers(kAurora, "/aurora.png", QColor(0x4a, 0x6f, 0x8c), {320, 240});
    }

    void init()
    {
        // The avatar cache is emptied so each test's portrait comes from the scripted server, not
        // from a file left by an earlier test.
        QDir(ArtistAvatarService::cacheDir()).removeRecursively();
        m_tabs.openWindow(BrowseMode::Artists);
        QTRY_VERIFY(artistList() && artistList()->isVisible());
    }

    void cleanup() { m_tabs.closeWindow(); }

    // The web fixture lives for the whole class and is closed only here.
    void cleanupTestCase() { test::closeServiceFixture(m_tabs.web); }

    void theTabListsTheLibrarysArtists()
    {
        ArtistListView *list = artistList();
        // The library holds three artists, Aurora Fields sorted first with two albums.
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("3 artists"));
        QCOMPARE(list->model().artist(0).name, kAurora);
        QCOMPARE(list->model().artist(0).albumCount, 2);
        test::snapshot(*m_tabs.view, QStringLiteral("artists-tab"));
    }

    void aRowOpensItsPageAndTheWayBackKeepsTheSearch()
    {
        ArtistListView *list = artistList();
        // The search "aur" leaves one row, and the count text reads "1 artists" as it stands.
        test::typeInto(list, QStringLiteral("browserSearch"), QStringLiteral("aur"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 artists"));
        pickArtist(kAurora);
        ArtistDetailPanel *panel = list->detailPanel();
        QCOMPARE(panel->artist().name, kAurora);
        QTRY_VERIFY(panel->isVisible());
        // The panel replaces the list in view rather than sitting beside it.
        QVERIFY(!list->page()->list()->isVisible());

        test::click(panel, QStringLiteral("artistsBack"));
        QTRY_VERIFY(list->page()->list()->isVisible());
        // Going back restores the list with the search text and its filtered count unchanged.
        QCOMPARE(list->page()->searchText(), QStringLiteral("aur"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 artists"));
    }

    void theAuroraFieldsPageWithWhatTheServicesKnow()
    {
        pickArtist(kAurora);
        ArtistDetailPanel *panel = artistList()->detailPanel();
        // Waits until the panel stops loading, then expects MusicBrainz, Last.fm and Wikipedia
        // data all present.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), test::kProcessWait);
        QVERIFY(panel->mbInfo() && panel->lastfm() && panel->wikiSummary());
        QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (2 albums)"));
        QVERIFY(test::part(panel, QStringLiteral("stat:Period")));
        QTRY_VERIFY(panel->header()->portrait()->hasPicture());
        // Delivers posted events so the portrait and layout are current before the snapshot is
        // taken.
        QCoreApplication::sendPostedEvents();
        test::snapshot(*m_tabs.view, QStringLiteral("artist-aurora-fields"));
    }

    void anAlbumPickedInTheDiscographyOpensThatAlbum()
    {
        // A label filter is set first to check that opening an album from the discography clears
        // it.
        m_tabs.view->navigation()->setAlbumFilter(AlbumFilter::label(QStringLiteral("Driftwood")));
        m_tabs.view->navigation()->setBrowseMode(BrowseMode::Artists);
        QTRY_VERIFY(artistList());
        QCOMPARE(m_tabs.view->navigation()->browseMode(), BrowseMode::Artists);
        pickArtist(kAurora);
        ArtistDetailPanel *panel = artistList()->detailPanel();
        AlbumGridView *grid = panel->discography();
        QTRY_VERIFY(grid->isVisible());
        // The artist's second album, so the click must pick the tile at index 1, not the first
        // one.
        const Album second = panel->artist().albums.at(1);
        const QRect tile = grid->tileRect(second.id);
        QVERIFY(!tile.isEmpty());
        // The page scrolls the grid, which has no scroll bar of its own and shows all its rows.
        QVERIFY(grid->height() >= grid->heightForWidth(grid->width()));
        // The page is scrolled to the grid before the click so the tile's centre is in view.
        panel->scrollArea()->ensureWidgetVisible(grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tile.center());

        QTRY_VERIFY(m_tabs.view->navigation()->selectedAlbum());
        QCOMPARE(m_tabs.view->navigation()->selectedAlbum()->id, second.id);
        // Choosing the album clears the label filter and switches the browser to Albums with that
        // album selected.
        QVERIFY(!m_tabs.view->navigation()->albumFilter());
        QCOMPARE(m_tabs.view->navigation()->browseMode(), BrowseMode::Albums);
    }

    void theRowsFollowTheLibrary()
    {
        ArtistListView *list = artistList();
        QList<Album> fewer = m_tabs.vm->library()->albums();
        // Drops every album by Aurora Fields and hands the library the shorter list; the tab's
        // count follows from three to two.
        fewer.removeIf([](const Album &album) { return album.artist == kAurora; });
        m_tabs.vm->library()->setAlbums(fewer);
        QTRY_COMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("2 artists"));
    }
};

QUENLARK_TEST_MAIN(TestArtistsOnMpd)
#include "tst_artistsonmpd.moc"
