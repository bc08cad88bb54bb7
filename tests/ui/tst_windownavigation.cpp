// The window's navigation holds no widget: it runs under QCoreApplication.
#undef QUENLARK_TEST_WIDGETS

#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/window/WindowNavigation.h"

#include <QCoroSignal>
#include <QSignalSpy>

namespace {

// The tests read the album's id as the folder name: album("open") shows as "page open" in where().
// Its one track, "<folder>/1.flac", is what HeldRatings::read rates.
Album album(const QString &folder)
{
    return test::AlbumBuilder(folder).title(folder).tracks(
        {test::TrackBuilder(folder + QStringLiteral("/1.flac"))});
}

// Ratings that arrive when the test lets them: each reading waits for release(), then gives the album
// with its first track rated 4.
class HeldRatings : public QObject {
    Q_OBJECT
public:
    // The loader captures this, so the HeldRatings must outlive every reading it starts; each call
    // goes through read().
    WindowNavigation::RatingsLoader loader()
    {
        return [this](Album album) { return read(std::move(album)); };
    }
    // asked() rises before any wait, so it counts a reading that is still held; given() rises only
    // once the reading resumes. The album is taken by value, so the rating is set on the copy
    // returned. tracks.first() needs a track, which album() always gives.
    QCoro::Task<Album> read(Album album)
    {
        ++m_asked;
        if (m_held)
            co_await qCoro(this, &HeldRatings::released);
        album.tracks.first().rating = 4;
        ++m_given;
        co_return album;
    }
    // Only readings started after hold() suspend; one that had already passed the check runs
    // straight through.
    void hold() { m_held = true; }
    // m_held is cleared before the signal so readings begun afterwards skip the wait, while the
    // single emission resumes every reading waiting at that moment.
    void release()
    {
        m_held = false;
        Q_EMIT released();
    }
    int asked() const { return m_asked; }
    // How many readings have given their album.
    int given() const { return m_given; }

Q_SIGNALS:
    void released();

private:
    bool m_held = false;
    int m_asked = 0;
    int m_given = 0;
};

// What the window shows, in one line: tab, filter, album page, search (and its text), Albums tab's scroll
// album, producer to show.
QString where(const WindowNavigation &nav)
{
    // Absent values print as "-" and the search text sits between quotes, so a fresh window reads
    // "search off ''".
    const std::optional<AlbumFilter> filter = nav.albumFilter();
    return QStringLiteral("%1 | filter %2 | page %3 | search %4 '%5' | last %6 | producer %7")
        .arg(BrowseModes::rawValue(nav.browseMode()), filter ? filter->value : QStringLiteral("-"),
             nav.selectedAlbum() ? nav.selectedAlbum()->id : QStringLiteral("-"),
             nav.showSearch() ? QStringLiteral("on") : QStringLiteral("off"), nav.searchText(),
             nav.lastAlbumId().value_or(QStringLiteral("-")),
             nav.navigateToProducer().value_or(QStringLiteral("-")));
}

// One browse tab's page: the tab, how the tab opens its page, whether the navigation holds one, and the
// page's announcement.
struct TabPageRow {
    BrowseMode tab;
    std::function<void(WindowNavigation &)> open;
    std::function<bool(const WindowNavigation &)> isOpen;
    // A pointer to the page's signal, handed to connect() so each row listens to its own
    // announcement.
    void (WindowNavigation::*changed)();
};

} // namespace

// Lets QTest::addColumn<TabPageRow> and QFETCH carry the row through QVariant.
Q_DECLARE_METATYPE(TabPageRow)

class TestWindowNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The ratings are never held, but no album is picked here, so the loader is never called.
    void aWindowStartsOnHomeWithNothingOpen()
    {
        HeldRatings ratings;
        const WindowNavigation nav(ratings.loader());
        QCOMPARE(where(nav),
                 QStringLiteral("Home | filter - | page - | search off '' | last - | producer -"));
        QVERIFY(!nav.showQueue() && !nav.showLyrics() && !nav.showVisualizer() && !nav.showFullPlayer());
        QVERIFY(!nav.showSetup());
    }

    // Each operation from a window on the Artists tab, searching "x", with album "open" shown.
    void operationsMoveTheWindow_data()
    {
        // Each row runs its operation on the state operationsMoveTheWindow builds: Artists tab,
        // search text "x", page "open".
        QTest::addColumn<std::function<void(WindowNavigation &)>>("operation");
        QTest::addColumn<QString>("expected");

        const Album picked = album(QStringLiteral("picked"));
        // openAlbum sets both the page and the Albums tab's album, so "last" becomes picked.
        QTest::newRow("a browse list's pick is remembered for the Albums tab")
            << std::function([picked](WindowNavigation &nav) { nav.openAlbum(picked); })
            << QStringLiteral("Artists | filter - | page picked | search off 'x' | last picked | producer -");
        // Unlike openAlbum, showAlbum leaves lastAlbumId unset, so "last" stays "-".
        QTest::newRow("a page's link leaves the Albums tab's album")
            << std::function([picked](WindowNavigation &nav) { nav.showAlbum(picked); })
            << QStringLiteral("Artists | filter - | page picked | search off 'x' | last - | producer -");
        // The search is switched on first so the row shows that the pick turns it off while "x"
        // survives.
        QTest::newRow("a search pick hides the search, which keeps its text")
            << std::function([picked](WindowNavigation &nav) {
                   nav.setShowSearch(true);
                   nav.openAlbumFromSearch(picked);
               })
            << QStringLiteral("Artists | filter - | page picked | search off 'x' | last - | producer -");
        QTest::newRow("a page's search lies over the page")
            << std::function([](WindowNavigation &nav) { nav.openSearch(QStringLiteral("Ann")); })
            << QStringLiteral("Artists | filter - | page open | search on 'Ann' | last - | producer -");
        // The filter takes the genre's value, Jazz, and the tab stays Artists.
        QTest::newRow("a page's genre closes it into the filter, on the same tab")
            << std::function([](WindowNavigation &nav) {
                   nav.closeAlbumPageWithFilter(AlbumFilter::genre(QStringLiteral("Jazz")));
               })
            << QStringLiteral("Artists | filter Jazz | page - | search off 'x' | last - | producer -");
        // The tab switches and the album page closes; Rudy waits in navigateToProducer until
        // taken.
        QTest::newRow("a page's producer opens the Producers tab on them")
            << std::function([](WindowNavigation &nav) { nav.showProducer(QStringLiteral("Rudy")); })
            << QStringLiteral("Producers | filter - | page - | search off 'x' | last - | producer Rudy");
        // pickLabel both switches to the Albums tab and filters by the label, and remembers the
        // album as openAlbum does.
        QTest::newRow("a label's album opens filtered by that label row")
            << std::function(
                   [picked](WindowNavigation &nav) { nav.pickLabel(QStringLiteral("Polar"), picked); })
            << QStringLiteral(
                   "Albums | filter Polar | page picked | search off 'x' | last picked | producer -");
        // A filter is set first so the row shows that pickArtist clears it.
        QTest::newRow("an artist's album opens unfiltered") << std::function([picked](WindowNavigation &nav) {
            nav.setAlbumFilter(AlbumFilter::genre(QStringLiteral("Jazz")));
            nav.pickArtist(picked);
        }) << QStringLiteral("Albums | filter - | page picked | search off 'x' | last picked | producer -");
    }

    void operationsMoveTheWindow()
    {
        QFETCH(std::function<void(WindowNavigation &)>, operation);
        QFETCH(QString, expected);

        HeldRatings ratings;
        WindowNavigation nav(ratings.loader());
        nav.setBrowseMode(BrowseMode::Artists);
        nav.setSearchText(QStringLiteral("x"));
        nav.setSelectedAlbum(album(QStringLiteral("open")));
        operation(nav);
        // QTRY_COMPARE spins the event loop so pages that open through the ratings loader land
        // before the comparison.
        QTRY_COMPARE(where(nav), expected);
    }

    // The ratings are held so the page cannot open before the check; lastAlbumId is set
    // synchronously, the page only after release.
    void anAlbumOpensWithItsRatings()
    {
        HeldRatings ratings;
        ratings.hold();
        WindowNavigation nav(ratings.loader());
        nav.openAlbum(album(QStringLiteral("a")));
        // Remembered for the Albums tab at once; the page waits for the ratings.
        QCOMPARE(nav.lastAlbumId(), QStringLiteral("a"));
        QVERIFY(!nav.selectedAlbum());
        ratings.release();
        QTRY_VERIFY(nav.selectedAlbum());
        QCOMPARE(nav.selectedAlbum()->tracks.first().rating, 4);
    }

    // The first pick's reading stays suspended on slow while the second goes through fast, which
    // is never held; releasing slow afterwards must not replace the page.
    void aLaterPickWinsOverAnEarlierOneStillReadingItsRatings()
    {
        HeldRatings slow;
        HeldRatings fast;
        slow.hold();
        bool useSlow = true;
        // The lambda captures slow, fast and useSlow by reference; they are declared before nav
        // and so are destroyed after it.
        WindowNavigation nav([&](Album album) { return (useSlow ? slow : fast).read(std::move(album)); });
        nav.openAlbum(album(QStringLiteral("first")));
        useSlow = false;
        nav.openAlbumFromSearch(album(QStringLiteral("second")));
        QTRY_VERIFY(nav.selectedAlbum());
        QCOMPARE(nav.selectedAlbum()->id, QStringLiteral("second"));

        QSignalSpy pages(&nav, &WindowNavigation::selectedAlbumChanged);
        slow.release();
        // The late ratings have been read once the released reading has run; nothing opens for them.
        QCOMPARE(slow.asked(), 1);
        // Gives any queued follow-up of the late reading a chance to run before the signal count
        // is checked.
        QCoreApplication::processEvents();
        QCOMPARE(pages.count(), 0);
        QCOMPARE(nav.selectedAlbum()->id, QStringLiteral("second"));
        // openAlbumFromSearch does not touch lastAlbumId, so it still holds the earlier openAlbum
        // pick.
        QCOMPARE(nav.lastAlbumId(), QStringLiteral("first"));
    }

    // The navigation is deleted while its reading is suspended; the test then lets the reading
    // finish.
    void ratingsArrivingAfterTheWindowIsGoneOpenNothing()
    {
        HeldRatings ratings;
        ratings.hold();
        auto *nav = new WindowNavigation(ratings.loader());
        nav->showAlbum(album(QStringLiteral("a")));
        delete nav;
        ratings.release(); // would write into the destroyed object
        // given() reaching 1 shows the reading resumed and returned its album after the navigation
        // was gone; asked() stays 1, so nothing started a second reading.
        QTRY_COMPARE(ratings.given(), 1);
        QCOMPARE(ratings.asked(), 1);
    }

    // Two setBrowseMode(Albums) calls give two announcements and two identical setSelectedAlbum
    // calls two more; showLyrics is set once and counted once.
    void everySetterAnnouncesEvenTheSameValue()
    {
        HeldRatings ratings;
        WindowNavigation nav(ratings.loader());
        QSignalSpy tabs(&nav, &WindowNavigation::browseModeChanged);
        QSignalSpy pages(&nav, &WindowNavigation::selectedAlbumChanged);
        QSignalSpy lyrics(&nav, &WindowNavigation::showLyricsChanged);
        nav.setBrowseMode(BrowseMode::Albums);
        nav.setBrowseMode(BrowseMode::Albums); // the tab chosen again starts afresh
        nav.setSelectedAlbum(album(QStringLiteral("a")));
        nav.setSelectedAlbum(album(QStringLiteral("a"))); // a reload of the page shown
        nav.setShowLyrics(true);
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(pages.count(), 2);
        QCOMPARE(lyrics.count(), 1);
        QVERIFY(nav.showLyrics());
    }

    // A tab's page stays open under an album page and the search, and closes when a tab is chosen, the
    // same tab again too: the tab is announced with its page already closed, then the page.
    void aTabsPageStaysUntilATabIsChosen_data()
    {
        QTest::addColumn<TabPageRow>("row");
        ArtistInfo artist;
        // Id and name are the same string, so a row's page is found under either.
        artist.id = artist.name = QStringLiteral("Nova Lux");
        ComposerInfo composer;
        composer.id = composer.name = QStringLiteral("Satie");
        LabelInfo label;
        label.id = label.name = QStringLiteral("Polar");
        const Track track = album(QStringLiteral("a")).tracks.first();
        QTest::newRow("an artist") << TabPageRow{
            BrowseMode::Artists, [artist](WindowNavigation &nav) { nav.setSelectedArtist(artist); },
            [](const WindowNavigation &nav) { return nav.selectedArtist().has_value(); },
            &WindowNavigation::selectedArtistChanged};
        QTest::newRow("a composer") << TabPageRow{
            BrowseMode::Composers, [composer](WindowNavigation &nav) { nav.setSelectedComposer(composer); },
            [](const WindowNavigation &nav) { return nav.selectedComposer().has_value(); },
            &WindowNavigation::selectedComposerChanged};
        QTest::newRow("a label") << TabPageRow{
            BrowseMode::Labels, [label](WindowNavigation &nav) { nav.setSelectedLabel(label); },
            [](const WindowNavigation &nav) { return nav.selectedLabel().has_value(); },
            &WindowNavigation::selectedLabelChanged};
        QTest::newRow("a producer") << TabPageRow{
            BrowseMode::Producers,
            [](WindowNavigation &nav) { nav.setSelectedProducer(QStringLiteral("Rudy")); },
            [](const WindowNavigation &nav) { return nav.selectedProducer().has_value(); },
            &WindowNavigation::selectedProducerChanged};
        QTest::newRow("a track") << TabPageRow{
            BrowseMode::Tracks, [track](WindowNavigation &nav) { nav.setSelectedTrack(track); },
            [](const WindowNavigation &nav) { return nav.selectedTrack().has_value(); },
            &WindowNavigation::selectedTrackChanged};
    }

    // The tab is chosen before its page opens, so the page belongs to the current tab when the tab
    // is chosen again.
    void aTabsPageStaysUntilATabIsChosen()
    {
        QFETCH(TabPageRow, row);
        HeldRatings ratings;
        WindowNavigation nav(ratings.loader());
        nav.setBrowseMode(row.tab);
        QStringList heard;
        // The check runs at the moment of the announcement, which is how the test sees whether the
        // page closed before the tab was announced.
        connect(&nav, &WindowNavigation::browseModeChanged, this, [&] {
            heard << (row.isOpen(nav) ? QStringLiteral("tab, page open")
                                      : QStringLiteral("tab, page closed"));
        });
        connect(&nav, row.changed, this, [&] { heard << QStringLiteral("page"); });

        row.open(nav);
        nav.showAlbum(album(QStringLiteral("over")));
        // Waits for the album page to open through the ratings loader before laying the search
        // over it.
        QTRY_VERIFY(nav.selectedAlbum());
        nav.openSearch(QStringLiteral("x"));
        nav.setShowSearch(false);
        nav.setSelectedAlbum(std::nullopt);
        QVERIFY(row.isOpen(nav));
        // Only the opening itself was announced: the album page, the search and their closing left
        // the tab's page alone.
        QCOMPARE(heard, QStringList{QStringLiteral("page")});

        heard.clear();
        nav.setBrowseMode(row.tab);
        QVERIFY(!row.isOpen(nav));
        QCOMPARE(heard, (QStringList{QStringLiteral("tab, page closed"), QStringLiteral("page")}));
        heard.clear();
        nav.setBrowseMode(BrowseMode::Albums); // nothing was open: only the tab is announced
        QCOMPARE(heard, QStringList{QStringLiteral("tab, page closed")});
    }

    // takeProducerToShow hands the producer out and clears it, so navigateToProducer turns empty
    // and a second take returns nullopt.
    void theProducerToShowIsHandedOverOnce()
    {
        HeldRatings ratings;
        WindowNavigation nav(ratings.loader());
        nav.showProducer(QStringLiteral("Rudy"));
        QCOMPARE(nav.takeProducerToShow(), QStringLiteral("Rudy"));
        QCOMPARE(nav.navigateToProducer(), std::nullopt);
        QCOMPARE(nav.takeProducerToShow(), std::nullopt);
    }
};

QUENLARK_TEST_MAIN(TestWindowNavigation)
#include "tst_windownavigation.moc"
