// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "player/PlayerViewModel.h"
#include "support/LoadedWindow.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/FixturePlayer.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/kit/SymbolButton.h"
#include "ui/search/SearchAlbumRow.h"
#include "ui/search/SearchTrackRow.h"
#include "ui/search/SearchView.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/PlayerView.h"

#include <QLineEdit>

#include <algorithm>
#include <memory>

namespace {

// Finds a descendant widget by its object name; the callers use the result without a null check,
// so the name has to exist under the given root.
QWidget *child(const QWidget &root, const char *name)
{
    return root.findChild<QWidget *>(QLatin1String(name));
}

// The window makes its overlay only once the search is first shown, and drops it again once the
// search is hidden with an empty text, so this is null at those times; qobject_cast also gives
// null if the widget isn't a SearchView.
SearchView *overlay(const PlayerView &view)
{
    return qobject_cast<SearchView *>(view.searchOverlay());
}

} // namespace

// The search overlay in a main window whose player state has loaded the fixture library from a real MPD.
class SearchOverlayTest : public QObject {
    Q_OBJECT

private:
    // One MPD serves every case and is started once, while the view model and the window are built
    // afresh for each case in init.
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<PlayerView> m_view;

    // The toggle is the now-playing bar's "search" button; clicking it flips the navigation's
    // showSearch, which shows or hides the overlay.
    void clickSearchToggle()
    {
        m_view->findChild<NowPlayingBar *>()->findChild<SymbolButton *>(QStringLiteral("search"))->click();
    }

private Q_SLOTS:
    void initTestCase() { test::startMpdForWindows(m_mpd); }

    // Each case starts from a 900 by 700 window whose library has already loaded; the case fails
    // here if that doesn't happen.
    void init() { QVERIFY(test::openLoadedWindow(m_vm, m_view, QSize(900, 700))); }

    // The window is destroyed before its view model, the reverse of the order they are made in,
    // and the MPD is then reset so one case's queue and playback don't carry over to the next.
    void cleanup()
    {
        m_view.reset();
        m_vm.reset();
        m_mpd->stopAndClear();
    }

    // The fixture library matches "aurora" with one artist, two albums and six tracks; the back
    // button hides the overlay without destroying it, and a second toggle shows that same widget
    // and its results again.
    void toggleOpensTheOverlayAndDismissingKeepsIt()
    {
        PlayerView &view = *m_view;
        QVERIFY(!view.searchOverlay());
        clickSearchToggle();
        QVERIFY(view.navigation()->showSearch());
        SearchView *search = overlay(view);
        QVERIFY(search && search->isVisible());
        // While the overlay is shown, the window's main content is hidden behind it.
        QVERIFY(!child(view, "mainContent")->isVisible());
        // Focus reaches the field only after the event loop runs, hence the waiting check.
        QTRY_VERIFY(search->searchField()->hasFocus());

        QTest::keyClicks(search->searchField(), QStringLiteral("aurora"));
        QCOMPARE(view.navigation()->searchText(), QStringLiteral("aurora"));
        // The results come after the typed text is searched, so the check waits for them.
        QTRY_COMPARE(search->content(), SearchView::Content::Results);
        const QStringList headers = search->sectionHeaders();
        QCOMPARE(headers, (QStringList{QStringLiteral("Artists (1)"), QStringLiteral("Albums (2)"),
                                       QStringLiteral("Tracks (6)")}));

        QTest::mouseClick(child(*search, "back"), Qt::LeftButton);
        QVERIFY(!view.navigation()->showSearch());
        QCOMPARE(overlay(view), search); // kept, hidden, with its text
        QVERIFY(!search->isVisible());
        QVERIFY(child(view, "mainContent")->isVisible());
        QCOMPARE(view.navigation()->searchText(), QStringLiteral("aurora"));

        clickSearchToggle();
        QCOMPARE(overlay(view), search);
        QVERIFY(search->isVisible());
        QCOMPARE(search->searchText(), QStringLiteral("aurora"));
        QCOMPARE(search->sectionHeaders(), headers); // at once, not searched again
        QTRY_VERIFY(search->searchField()->hasFocus());

        // Hiding the search and emptying its text together make the window drop the overlay.
        view.navigation()->setShowSearch(false);
        view.navigation()->setSearchText(QString());
        QVERIFY(!view.searchOverlay());
    }

    // The field and the navigation's search text are one value: setting either shows in the other,
    // a shown overlay stays while empty and falls back to its prompt.
    void windowTextIsTheFieldsText()
    {
        PlayerView &view = *m_view;
        view.navigation()->openSearch(QStringLiteral("night"));
        SearchView *search = overlay(view);
        QVERIFY(search);
        QCOMPARE(search->searchText(), QStringLiteral("night"));
        QTRY_COMPARE(search->content(), SearchView::Content::Results);
        view.navigation()->setSearchText(QStringLiteral("café"));
        QCOMPARE(search->searchText(), QStringLiteral("café"));
        // Checked without waiting: a new text on this library updates the rows before the call
        // returns.
        QCOMPARE(search->albumRows().size(), 1);
        search->findChild<SymbolButton *>(QStringLiteral("clear"))->click();
        QCOMPARE(view.navigation()->searchText(), QString());
        QCOMPARE(overlay(view), search); // shown: stays while empty
        QCOMPARE(search->content(), SearchView::Content::Prompt);
    }

    void albumPickOpensItsPageWithRatingsAndHidesTheOverlay()
    {
        PlayerView &view = *m_view;
        const QList<Album> albums = m_vm->library()->albums();
        // The iterator is dereferenced unchecked, so the fixture library must hold an album with
        // this title.
        const Album transit = *std::find_if(albums.cbegin(), albums.cend(), [](const Album &a) {
            return a.title == QLatin1String("Night Transit");
        });
        const QString rated = transit.tracks.at(1).file;
        // A rating of 4 is stored on the album's second track, so the opened page can be checked
        // for ratings read from MPD.
        m_mpd->command(QStringLiteral("sticker set song %1 rating 4").arg(MPDClient::quoteArgument(rated)));

        view.navigation()->openSearch(QStringLiteral("night transit"));
        SearchView *search = overlay(view);
        QTRY_COMPARE(search->albumRows().size(), 1);
        QTest::mouseClick(search->albumRows().first(), Qt::LeftButton);
        // The album page opens after the click is handled, so the selection is awaited.
        QTRY_VERIFY(view.navigation()->selectedAlbum());
        QCOMPARE(view.navigation()->selectedAlbum()->id, transit.id);
        QCOMPARE(view.navigation()->selectedAlbum()->tracks.at(1).rating, 4);
        QVERIFY(!view.navigation()->showSearch());
        QVERIFY(!search->isVisible());
        QCOMPARE(view.navigation()->searchText(), QStringLiteral("night transit"));
        QVERIFY(!view.navigation()->lastAlbumId());

        // Opening the search again shows it over the page, with the same text and results.
        clickSearchToggle();
        QCOMPARE(overlay(view), search);
        QVERIFY(search->isVisible());
        QCOMPARE(search->albumRows().size(), 1);
        // Removes the sticker set above so that later cases see the track unrated.
        m_mpd->command(QStringLiteral("sticker delete song %1 rating").arg(MPDClient::quoteArgument(rated)));
    }

    void trackButtonsPlayAndEnqueue()
    {
        PlayerView &view = *m_view;
        // Started in this case only, since it reads the now-playing state, which follows what MPD
        // reports.
        m_vm->start();
        view.navigation()->openSearch(QStringLiteral("harbour"));
        SearchView *search = overlay(view);
        QTRY_COMPARE(search->trackRows().size(), 2);
        SearchTrackRow *first = search->trackRows().first();
        const QString file = first->track().file;
        QTest::mouseClick(first->playButton(), Qt::LeftButton);
        // Playback goes through the real MPD process, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->currentFile(), file, test::kProcessWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_vm->nowPlaying()->state(), QStringLiteral("play"), test::kProcessWait);

        SearchTrackRow *second = search->trackRows().at(1);
        const QString other = second->track().file;
        QVERIFY(other != file);
        // The queue's length is read first so the check below counts only the file the enqueue
        // click adds.
        const qsizetype before = m_mpd->queuedFiles().size();
        QTest::mouseClick(second->enqueueButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_mpd->queuedFiles().size(), before + 1, test::kProcessWait);
        QCOMPARE(m_mpd->queuedFiles().last(), other);
        QVERIFY(view.navigation()->showSearch()); // play and enqueue leave the overlay open
    }

    // The overlay over the fixture's library with a text that fills all three sections; written to
    // $QUENLARK_SCREENSHOT_DIR/search-overlay.png when set.
    void screenshotOfTheOverlay()
    {
        PlayerView &view = *m_view;
        view.navigation()->openSearch(QStringLiteral("ra"));
        SearchView *search = overlay(view);
        QTRY_COMPARE(search->sectionHeaders().size(), 3);
        // The covers come from the loader's workers: every look-up asked for has ended.
        const AlbumCoverLoader &covers = AlbumCoverLoader::shared();
        // The grab waits until the cover loader has nothing loading or waiting, so the picture
        // shows the covers rather than placeholders.
        QTRY_VERIFY(covers.loadingCount() == 0 && covers.waitingCount() == 0);
        const QImage image = view.grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(test::saveScreenshot(image, QStringLiteral("search-overlay.png")));
    }
};

QUENLARK_TEST_MAIN(SearchOverlayTest)
#include "tst_searchoverlay.moc"
