/*
 * Runs the Labels tab of a whole main window over a real MPD and its small library, with Wikipedia
 * answered by a fixture. BrowserTabs is started once for the test case, which serves a Polar
 * Records summary at the record-label path and empty results for every search; each test then
 * opens a fresh window on the Labels tab and closes it afterwards. The tests read the list's
 * model, pick a label by its shown row, and follow a pick on the label's page into the Albums tab
 * with the label filter set.
 */
#include "support/BrowserTabs.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridModel.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/LabelAlbumList.h"
#include "ui/browsers/LabelDetailPanel.h"
#include "ui/browsers/LabelListModel.h"
#include "ui/browsers/LabelListView.h"

using test::HttpFixture;
using test::serviceReply;

namespace {

const QString kPolar = QStringLiteral("Polar Records");

} // namespace

// The Labels tab of a main window over a real MPD and its small library, with Wikipedia scripted.
class TestLabelsOnMpd : public QObject {
    Q_OBJECT

    test::BrowserTabs m_tabs;

    // Null until the window shows the Labels tab, so callers check it or wait for it.
    LabelListView *labelList() const { return m_tabs.shown<LabelListView>(BrowseMode::Labels); }

    // Clicks the shown row of the label with that name.
    void pickLabel(const QString &name)
    {
        LabelListView *list = labelList();
        QVERIFY(list);
        // Finds the shown row whose model name matches and clicks it; a failing QVERIFY here
        // returns from this helper only.
        test::clickRowNamed(*list->page(), name, [list](int row) { return list->model().label(row).name; });
        QVERIFY(list->detailPanel());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tabs.start();
        // The recorded summary is renamed and its first sentence rewritten to describe Polar
        // Records, and it is served only at the record-label path.
        m_tabs.web->serveJson("/en/api/rest_v1/page/summary/Polar_Records_record_label",
                              serviceReply(QStringLiteral("wikipedia/summary.json"))
                                  .replace("Nova Lux (band)", "Polar Records")
                                  .replace("Nova Lux were a British dream pop band formed in London in 1994.",
                                           "Polar Records is a Norwegian independent record label founded in "
                                           "Bergen in 1989, known for its ambient and dream pop catalogue."));
        // Every search answers with no hits.
        m_tabs.web->serveJson("/en/w/api.php", serviceReply(QStringLiteral("wikipedia/search-empty.json")));
    }

    void init()
    {
        m_tabs.openWindow(BrowseMode::Labels);
        // The wait covers both the Labels view being created and its being shown.
        QTRY_VERIFY(labelList() && labelList()->isVisible());
    }

    void cleanup() { m_tabs.closeWindow(); }

    void cleanupTestCase() { test::closeServiceFixture(m_tabs.web); }

    void theTabListsTheLibrarysLabels()
    {
        LabelListView *list = labelList();
        // The library holds three labels, sorted by name; Polar Records in row 1 has two albums
        // with six tracks between them.
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("3 labels"));
        QStringList names;
        for (int row = 0; row < list->model().rowCount(); ++row)
            names.append(list->model().label(row).name);
        QCOMPARE(names, (QStringList{QStringLiteral("Driftwood"), kPolar, QStringLiteral("Rue Verte")}));
        QCOMPARE(list->model().label(1).albumCount, 2);
        QCOMPARE(list->model().label(1).trackCount, 6);
        test::snapshot(*m_tabs.view, QStringLiteral("labels-tab"));
    }

    void thePolarRecordsPageListsBothEditionsByDate()
    {
        pickLabel(kPolar);
        LabelDetailPanel *panel = labelList()->detailPanel();
        QTRY_VERIFY(panel->isVisible());
        // The summary arrives from the fixture after the page is shown; kProcessWait bounds how
        // long the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(panel->labelWiki(), test::kProcessWait);
        const QList<Album> &albums = panel->albumList()->albums();
        QCOMPARE(albums.size(), 2);
        // The albums run by date, earliest first: the 2015 edition, then the 2021 one.
        QCOMPARE(albums[0].date, QStringLiteral("2015-03-02"));
        QCOMPARE(albums[1].date, QStringLiteral("2021-05-07"));
        QCOMPARE(test::textOf(panel, QStringLiteral("labelCounts")),
                 QStringLiteral("2 albums \u00b7 6 tracks"));
        // The years line spans the first and last dates as they are stored.
        QCOMPARE(test::textOf(panel, QStringLiteral("years")),
                 QStringLiteral("Years: 2015-03-02 \u2013 2021-05-07"));
        QCOMPARE(test::textOf(panel, QStringLiteral("formats")), QStringLiteral("Formats: FLAC"));
        // Handles the events still queued, so the snapshot shows the finished page.
        QCoreApplication::sendPostedEvents();
        test::snapshot(*m_tabs.view, QStringLiteral("label-polar-records"));
    }

    void anAlbumPickedOnThePageOpensThatAlbumAmongTheLabelsAlbums()
    {
        pickLabel(kPolar);
        LabelDetailPanel *panel = labelList()->detailPanel();
        QTRY_VERIFY(panel->isVisible());
        const Album second = panel->albumList()->albums().at(1);
        // Row 1 holds the 2021 edition after date ordering.
        const QRect row = panel->albumList()->rowRect(1);
        QTest::mouseClick(panel->albumList(), Qt::LeftButton, {}, row.center());

        // The pick moves the window to the Albums tab with that album selected and the grid
        // filtered to the label's albums.
        QTRY_VERIFY(m_tabs.view->navigation()->selectedAlbum());
        QCOMPARE(m_tabs.view->navigation()->selectedAlbum()->id, second.id);
        QCOMPARE(m_tabs.view->navigation()->browseMode(), BrowseMode::Albums);
        QCOMPARE(m_tabs.view->navigation()->albumFilter(), AlbumFilter::labelRow(kPolar));
        auto *grid = m_tabs.view->findChild<AlbumGridView *>(QStringLiteral("tab:Albums"));
        QVERIFY(grid);
        QStringList shown;
        for (const Album &album : grid->albumModel().albums())
            shown.append(album.folder);
        // The grid holds exactly the two Polar Records editions, in this order.
        QCOMPARE(shown, (QStringList{QStringLiteral("Aurora Fields/Northern Lights"),
                                     QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)")}));
    }

    void theWayBackKeepsTheSearch()
    {
        LabelListView *list = labelList();
        test::typeInto(list, QStringLiteral("browserSearch"), QStringLiteral("rec"));
        // Of the three labels, "rec" matches only Polar Records.
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 labels"));
        pickLabel(kPolar);
        // Going back keeps the search text and its filtered count.
        test::click(list->detailPanel(), QStringLiteral("labelsBack"));
        QTRY_VERIFY(list->page()->list()->isVisible());
        QCOMPARE(list->page()->searchText(), QStringLiteral("rec"));
        QCOMPARE(test::textOf(list, QStringLiteral("browserCount")), QStringLiteral("1 labels"));
    }
};

QUENLARK_TEST_MAIN(TestLabelsOnMpd)
#include "tst_labelsonmpd.moc"
