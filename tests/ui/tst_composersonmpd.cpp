/*
 * Runs the Composers tab of a full main window against a running MPD with its small library, with
 * web answers scripted through test::BrowserTabs. initTestCase sets up the shared fixture once and
 * serves artist answers and a picture for kAda. init opens a window on the Composers tab before
 * each test, and cleanup closes it and stops and clears MPD's queue. pickComposer clicks a shown
 * row by name and requires a detail panel to open. The tests cover the listed composers, search
 * and navigation, kAda's page, playback from a row, and how an open page follows library changes.
 */
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/BrowserTabs.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/ComposerDetailPanel.h"
#include "ui/browsers/ComposerListModel.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/CompositionList.h"

#include <QScrollArea>

#include <algorithm>

#include <chrono>

using test::HttpFixture;
using namespace std::chrono_literals;

namespace {

const QString kAda = QStringLiteral("Ada Fields");

} // namespace

// The Composers tab of a main window over a real MPD and its small library, with the web services
// scripted.
class TestComposersOnMpd : public QObject {
    Q_OBJECT

    test::BrowserTabs m_tabs;

    // Null until the window shows a ComposerListView on the Composers tab, which is why init waits
    // with QTRY.
    ComposerListView *composerList() const { return m_tabs.shown<ComposerListView>(BrowseMode::Composers); }

    // Clicks the shown row of the composer with that name.
    void pickComposer(const QString &name)
    {
        ComposerListView *list = composerList();
        QVERIFY(list);
        // Rows are matched by the name the model gives for each row, so the click lands on the row
        // shown for that name under the current search.
        test::clickRowNamed(*list->page(), name,
                            [list](int row) { return list->model().composer(row).name; });
        QVERIFY(list->detailPanel());
    }

private Q_SLOTS:
    void initTestCase()
    {
        MusicBrainzService::requestSpacing().setInterval(0ms);
        m_tabs.start();
        // Serves kAda's artist answers with a 240 by 240 picture at /ada.png, so that page can
        // show a portrait.
        m_tabs.serveArtistAnswers(kAda, "/ada.png", QColor(0x8c, 0x6a, 0x4a), {240, 240});
    }

    void init()
    {
        m_tabs.openWindow(BrowseMode::Composers);
        QTRY_VERIFY(composerList() && composerList()->isVisible());
    }

    void cleanup()
    {
        m_tabs.closeWindow();
        // Stopping and clearing leaves no queue playing into the next test.
        m_tabs.mpd->command(QStringLiteral("stop"));
        m_tabs.mpd->command(QStringLiteral("clear"));
    }

    void cleanupTestCase() { test::closeServiceFixture(m_tabs.web); }

    void theTabListsTheLibrarysComposers()
    {
        ComposerListView *list = composerList();
        // Four composers in name order, and kAda's row holds six tracks.
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("4 composers"));
        QStringList names;
        for (int row = 0; row < list->model().rowCount(); ++row)
            names.append(list->model().composer(row).name);
        QCOMPARE(names, (QStringList{kAda, QStringLiteral("Björn Ødegaard"), QStringLiteral("Joe Dassin"),
                                     QStringLiteral("Jon Halden")}));
        QCOMPARE(list->model().composer(0).trackCount, 6);
        test::snapshot(*m_tabs.view, QStringLiteral("composers-tab"));
    }

    void aRowOpensItsPageAndTheWayBackKeepsTheSearch()
    {
        ComposerListView *list = composerList();
        // jo matches two names regardless of case. Opening the three-track composer hides the
        // list, and going back restores the list, the search and its count.
        test::typeInto(list, QStringLiteral("browserSearch"), QStringLiteral("jo"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("2 composers"));
        pickComposer(QStringLiteral("Jon Halden"));
        ComposerDetailPanel *panel = list->detailPanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->tracks().size(), 3);
        QVERIFY(!list->page()->list()->isVisible());

        test::click(panel, QStringLiteral("composersBack"));
        QTRY_VERIFY(list->page()->list()->isVisible());
        QCOMPARE(list->page()->searchText(), QStringLiteral("jo"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("2 composers"));
    }

    void theAdaFieldsPageWithBothEditionsAndWhatTheServicesKnow()
    {
        pickComposer(kAda);
        ComposerDetailPanel *panel = composerList()->detailPanel();
        // Waits for all service look-ups before reading the page: six tracks on one album with one
        // performer, no members section, and a portrait once the picture arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isLoading(), test::kProcessWait);
        QVERIFY(panel->mbInfo() && panel->lastfm() && panel->wikiSummary());
        QCOMPARE(test::textOf(panel, QStringLiteral("compositionsTitle")),
                 QStringLiteral("Compositions (6 tracks)"));
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Albums")), QStringLiteral("1"));
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Performers")), QStringLiteral("Aurora Fields"));
        QVERIFY(!test::part(panel, QStringLiteral("members")));
        QTRY_VERIFY(panel->header()->portrait()->hasPicture());
        // Delivers pending events so the snapshot shows the settled layout.
        QCoreApplication::sendPostedEvents();
        test::snapshot(*m_tabs.view, QStringLiteral("composer-ada-fields"));
    }

    void aPlayButtonPlaysExactlyThatFile()
    {
        pickComposer(kAda);
        ComposerDetailPanel *panel = composerList()->detailPanel();
        CompositionList *rows = panel->compositions();
        // Row 4 is the remastered edition's file. Its button is scrolled into view inside the
        // panel's scroll area before the click, because the row may lie below the visible part.
        const Track wanted = rows->tracks().at(4);
        QVERIFY(wanted.file.text().contains(QStringLiteral("Remaster")));
        const QRect button = rows->playButtonRect(4);
        panel->scrollArea()->ensureVisible(button.center().x(), rows->y() + button.center().y());
        QTest::mouseClick(rows, Qt::LeftButton, {}, button.center());
        QTRY_COMPARE_WITH_TIMEOUT(m_tabs.vm->nowPlaying()->currentFile(), wanted.file, test::kProcessWait);
        // Stopped at once, so no later song takes its place while the test ends.
        m_tabs.mpd->command(QStringLiteral("pause 1"));
        QCOMPARE(m_tabs.vm->nowPlaying()->currentFile(), wanted.file);
    }

    // DR values measured while the tab is open (an album scan writes them album by album) reach its page.
    void anOpenPageShowsDRMeasuredMeanwhile()
    {
        pickComposer(QStringLiteral("Jon Halden"));
        ComposerDetailPanel *panel = composerList()->detailPanel();
        QCOMPARE(panel->tracks().size(), 3);
        QCOMPARE(CompositionList::drText(panel->compositions()->tracks().at(0)), QString());
        const QList<Album> albums = m_tabs.vm->library()->albums();
        // Finds the album by title; the QVERIFY catches the not-found case, where find_if returns
        // the end and the index equals the size.
        const qsizetype index =
            std::find_if(albums.cbegin(), albums.cend(),
                         [](const Album &album) { return album.title == QStringLiteral("Night Transit"); }) -
            albums.cbegin();
        QVERIFY(index < albums.size());
        Album measured = albums.at(index);
        for (Track &track : measured.tracks)
            track.dr = 11;
        measured.avgDR = 11;
        // setAlbumAt replaces a single album, as a scan does album by album. The same panel must
        // then show DR11 on every one of its tracks.
        m_tabs.vm->library()->setAlbumAt(index, measured);
        QTRY_VERIFY(composerList()->detailPanel() == panel && panel->tracks().size() == 3 &&
                    CompositionList::drText(panel->compositions()->tracks().at(0)) == QStringLiteral("DR11"));
        for (const Track &track : panel->compositions()->tracks().toList())
            QCOMPARE(CompositionList::drText(track), QStringLiteral("DR11"));
    }

    void anOpenPageFollowsALibraryWithoutItsTracks()
    {
        pickComposer(QStringLiteral("Jon Halden"));
        ComposerDetailPanel *panel = composerList()->detailPanel();
        QList<Album> fewer = m_tabs.vm->library()->albums();
        // The three tracks all belong to this album, so removing it empties the open panel but
        // keeps it open, with Tracks at 0.
        fewer.removeIf([](const Album &album) { return album.title == QStringLiteral("Night Transit"); });
        m_tabs.vm->library()->setAlbums(fewer);
        QTRY_VERIFY(panel->tracks().isEmpty());
        QCOMPARE(composerList()->detailPanel(), panel);
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Tracks")), QStringLiteral("0"));
    }
};

QUENLARK_TEST_MAIN(TestComposersOnMpd)
#include "tst_composersonmpd.moc"
