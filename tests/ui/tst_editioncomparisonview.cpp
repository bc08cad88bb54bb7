/*
 * Tests the edition comparison page over albums built in memory: which rows it makes and in what
 * order, what each row shows, how library changes remake only the rows whose editions changed, and
 * the DR scan. The helpers build albums with one track per given DR. `page` builds a view wired to
 * a shared `Calls` record that collects played files, label clicks and scan indexes, then waits
 * for the rows, because the page places them a turn after it is made. `rowOf`, `idsOf` and
 * `laidOutIds` read rows back by id, in `rows()` order and in layout order. Tests that need to see
 * the gap before the rows build the view themselves.
 */
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/editions/EditionRow.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/ClickableText.h"
#include "ui/kit/DRBadge.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace {

// A nullopt `dr` gives a track with no DR value, which the rows show as "DR …".
Track track(const QString &file, std::optional<qint64> dr = std::nullopt)
{
    return test::TrackBuilder(file).dr(dr);
}

// An album of the artist "Aurora Fields" in folder `id`, titled `title`, with one track per DR given
// (a negative value for a track without DR), all of the extension `ext`.
Album album(const QString &id, const QString &title, const QList<int> &drs,
            const QString &ext = QStringLiteral("flac"))
{
    // For example, album("A/flac", ..., {12, 12}) gives the files A/flac/1.flac and A/flac/2.flac,
    // each with DR 12. Numbering starts at 1, and an empty `drs` gives an album without tracks.
    QList<Track> tracks;
    for (qsizetype i = 0; i < drs.size(); ++i)
        tracks << track(id + QStringLiteral("/%1.").arg(i + 1) + ext,
                        drs[i] < 0 ? std::nullopt : std::optional<qint64>(drs[i]));
    // A negative entry in `drs` has already become nullopt here, so the builder never sees a
    // negative DR.
    return test::AlbumBuilder(id).artist(QStringLiteral("Aurora Fields")).title(title).tracks(tracks);
}

// An upper bound only: `page` returns as soon as the rows are placed.
constexpr int kRowsWaitMs = 30000;

// Held through a shared_ptr, so the callbacks stored in the view and the test both keep the same
// record alive, whichever is destroyed first.
struct Calls {
    QStringList played;
    QStringList labels;
    QList<int> scanned; // indexes asked for
};

// With `withOptionals` false, `onSelectLabel` and `onScanDR` stay unset. Tests use that to check
// the page without owner actions: the label becomes plain selectable text, and the scan still
// stores its results.
EditionComparisonView::Inputs inputsFor(const Album &pageAlbum, const QList<Album> &library,
                                        std::shared_ptr<Calls> calls, bool withOptionals = true)
{
    EditionComparisonView::Inputs inputs;
    inputs.album = pageAlbum;
    inputs.allAlbums = library;
    inputs.onBack = [] {};
    if (withOptionals) {
        inputs.onSelectLabel = [calls](const QString &label) { calls->labels << label; };
        // The coroutine records the index and finishes at once, so a scan that awaits it never
        // waits on the owner.
        inputs.onScanDR = [calls](int index) -> QCoro::Task<> {
            calls->scanned << index;
            co_return;
        };
    }
    return inputs;
}

std::unique_ptr<EditionComparisonView> page(const Album &pageAlbum, const QList<Album> &library,
                                            std::shared_ptr<Calls> calls, bool withOptionals = true)
{
    // The whole `Inputs` is built before the view, so the page album and the library are there
    // from construction on.
    auto view = std::make_unique<EditionComparisonView>(inputsFor(pageAlbum, library, calls, withOptionals));
    // The window's queue, as the rows ask it to play.
    QObject::connect(new QueueRequests(view.get()), &QueueRequests::playFileRequested, view.get(),
                     [calls](const QString &file) { calls->played << file; });
    // The rows come a turn after the page.
    if (!QTest::qWaitFor([&view] { return view->rowsPlaced(); }, kRowsWaitMs))
        qWarning("The comparison's rows never came");
    return view;
}

EditionRow *rowOf(const EditionComparisonView &view, const QString &id)
{
    // Returns the first row with that id, or nullptr when no row has it.
    for (EditionRow *row : view.rows()) {
        if (row->edition().id == id)
            return row;
    }
    return nullptr;
}

QStringList idsOf(const EditionComparisonView &view)
{
    // This is the order of `rows()`, which the tests compare with the ranking.
    QStringList ids;
    for (EditionRow *row : view.rows())
        ids << row->edition().id;
    return ids;
}

// The ids of the rows in the order the page lays them out.
QStringList laidOutIds(const EditionComparisonView &view)
{
    QStringList ids;
    // With no rows there is no first row to find a layout by, so the result is empty.
    if (view.rows().isEmpty())
        return ids;
    // Only the box layout that holds the first row is read. Its items are taken in order, and
    // items that are not rows are skipped, so the result can be set beside `idsOf` to check that
    // layout order follows `rows()` order.
    for (QBoxLayout *column : view.findChildren<QBoxLayout *>()) {
        if (column->indexOf(view.rows().first()) < 0)
            continue;
        for (int i = 0; i < column->count(); ++i) {
            if (auto *row = qobject_cast<EditionRow *>(column->itemAt(i)->widget()))
                ids << row->edition().id;
        }
    }
    return ids;
}

// The scan's analyser: every file measures as `dr`, none when it is negative.
EditionComparison::Analyse measuringAs(int dr)
{
    // The returned analyser ignores the file path, so every file of every edition measures alike.
    return [dr](const QString &) -> std::optional<DR14Analyzer::Result> {
        // A negative `dr` gives nullopt, which the scan treats as a failed measurement.
        if (dr < 0)
            return std::nullopt;
        return DR14Analyzer::Result{dr, -1.0f, -12.0f};
    };
}

// What changes on a page between its making and its rows, and the rows it then shows.
struct RowsMeanwhileCase {
    // Applied to a page after it is made but before its rows are placed.
    std::function<void(EditionComparisonView &)> change;
    // The expected row ids, in rank order.
    QStringList ids;
    // The expected DR text of each row, in the same order as `ids`.
    QStringList drTexts;
};

} // namespace

// The declaration lets a QTest data column hold this struct.
Q_DECLARE_METATYPE(RowsMeanwhileCase)

// The edition comparison page over albums made in the test: its rows, header and scan, without MPD.
class EditionComparisonViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "A/other" has another title, so it is no edition of the page album and gets no row.
    void rowsCarryMarkersPointsFormatAndTint()
    {
        const Album flac = album("A/flac", "Northern Lights", {12, 12});
        const Album remaster = album("A/remaster", "Northern Lights (Remaster)", {-1});
        const Album other = album("A/other", "Southern Lights", {14});
        auto calls = std::make_shared<Calls>();
        // The page album is the remaster, yet the row order comes from the ranking, not from the
        // page album or the library order.
        auto view = page(remaster, {remaster, other, flac}, calls);

        QCOMPARE(idsOf(*view), (QStringList{"A/flac", "A/remaster"}));
        EditionRow *best = rowOf(*view, "A/flac");
        EditionRow *current = rowOf(*view, "A/remaster");
        QCOMPARE(best->markers(), QStringList{"BEST"});
        QCOMPARE(current->markers(), QStringList{"CURRENT"});
        // FLAC with DR 12 on both tracks gives 88 points, and the remaster without any DR gives
        // 40. The scoring itself lives in the page's code.
        QCOMPARE(best->pointsText(), QStringLiteral("88pts"));
        QCOMPARE(current->pointsText(), QStringLiteral("40pts"));
        // Only the best row has a bold title and a tint. The current row, which has no DR yet,
        // shows "DR …" and no DR bar.
        QVERIFY(test::part<QLabel>(best, "editionTitle")->font().bold());
        QVERIFY(!test::part<QLabel>(current, "editionTitle")->font().bold());
        QCOMPARE(test::part<ChipLabel>(best, "format")->text(), QStringLiteral("FLAC"));
        QVERIFY(best->tint().isValid());
        QVERIFY(!current->tint().isValid());
        QCOMPARE(best->drText(), QStringLiteral("DR12"));
        QVERIFY(test::part<QWidget>(best, "drBar"));
        QCOMPARE(current->drText(), QStringLiteral("DR \u2026"));
        QVERIFY(!test::part<QWidget>(current, "drBar"));
        QCOMPARE(test::textOf(best, "trackCount"), QStringLiteral("2 tracks"));
        QCOMPARE(test::textOf(best, "folder"), QStringLiteral("A/flac"));
    }

    void aLibraryChangeMakesAgainOnlyTheRowsOfEditionsThatChanged()
    {
        const Album flac = album("A/flac", "Northern Lights", {12, 12});
        const Album remaster = album("A/remaster", "Northern Lights (Remaster)", {-1});
        const Album other = album("A/other", "Southern Lights", {14});
        auto view = page(remaster, {remaster, other, flac}, std::make_shared<Calls>());
        // Row pointers are kept so the checks below can tell a row that was kept from one that was
        // made again.
        const QList<EditionRow *> before = view->rows();
        // `rowsRebuilt` counts how many times rows are remade. Keeping every row emits nothing.
        QSignalSpy rebuilt(view.get(), &EditionComparisonView::rowsRebuilt);

        // Another album's new values leave every row as it was.
        Album otherMeasured = other;
        // "A/other" is not an edition, so the new avgDR changes no row.
        otherMeasured.avgDR = 9;
        view->setAllAlbums({remaster, otherMeasured, flac});
        QCOMPARE(view->rows(), before);
        QCOMPARE(rebuilt.size(), 0);

        // One edition measured: its row alone is made again, in its place, with the new value.
        Album remasterMeasured = remaster;
        remasterMeasured.avgDR = 7;
        // Only the remaster changed. Its row is the last one and is replaced, while the flac row
        // keeps its pointer.
        view->setAllAlbums({remasterMeasured, otherMeasured, flac});
        QCOMPARE(idsOf(*view), (QStringList{"A/flac", "A/remaster"}));
        QCOMPARE(view->rows().first(), before.first());
        QVERIFY(view->rows().last() != before.last());
        QCOMPARE(view->rows().last()->drText(), QStringLiteral("DR7"));
        QCOMPARE(rebuilt.size(), 1);

        // One album's new values told by its place: another album's leave the rows; the page album
        // measured above the best ranks the editions anew, and the header follows.
        const QList<EditionRow *> ranked = view->rows();
        Album otherRemeasured = otherMeasured;
        otherRemeasured.tracks[0].dr = 9;
        // Index 1 is "A/other" in this list, and its new track DR leaves every row pointer as it
        // was.
        view->setAlbumValuesAt({remasterMeasured, otherRemeasured, flac}, 1);
        QCOMPARE(view->rows(), ranked);
        Album remasterBest = remasterMeasured;
        remasterBest.tracks[0].dr = 16;
        remasterBest.avgDR = 16;
        // Index 0 is the remaster. DR 16 beats the flac's 12, so the remaster ranks first, and the
        // header shows the page album's new DR.
        view->setAlbumValuesAt({remasterBest, otherRemeasured, flac}, 0);
        QCOMPARE(idsOf(*view), (QStringList{"A/remaster", "A/flac"}));
        QCOMPARE(view->rows().first()->drText(), QStringLiteral("DR16"));
        QCOMPARE(view->headerDR(), std::optional<int>(16));
        // A list of another shape is taken whole.
        view->setAlbumValuesAt({flac, remasterBest}, 1);
        QCOMPARE(idsOf(*view), (QStringList{"A/remaster", "A/flac"}));
        QCOMPARE(view->headerDR(), std::optional<int>(16));
        // The library goes back to the earlier values and the spy is cleared, so the id checks
        // below count only their own rebuilds.
        view->setAllAlbums({remasterMeasured, otherMeasured, flac});
        rebuilt.clear();

        // Editions known by id (as the album page finds them off the GUI thread) give the same rows.
        view->setEditionIds({"A/flac", "A/remaster"});
        QCOMPARE(idsOf(*view), (QStringList{"A/flac", "A/remaster"}));
        QCOMPARE(rebuilt.size(), 0);
        // Narrowing to one id drops the flac row.
        view->setEditionIds({"A/remaster"});
        QCOMPARE(idsOf(*view), QStringList{"A/remaster"});
    }

    // Each case changes the page before its rows come. The expected rows and DR texts must show
    // that change, not the construction state.
    void theRowsComeAfterThePageAndShowWhatChangedMeanwhile_data()
    {
        const Album flac = album("A/flac", "Northern Lights", {12, 12});
        const Album remaster = album("A/remaster", "Northern Lights (Remaster)", {-1});
        const Album other = album("A/other", "Southern Lights", {14});
        Album remasterMeasured = remaster;
        remasterMeasured.avgDR = 7;
        Album remasterBest = remaster;
        remasterBest.tracks[0].dr = 16;
        remasterBest.avgDR = 16;
        QTest::addColumn<RowsMeanwhileCase>("row");
        // Unchanged: the flac, with DR 12, ranks above the remaster, whose DR is unknown.
        QTest::newRow("nothing") << RowsMeanwhileCase{
            [](EditionComparisonView &) {}, {"A/flac", "A/remaster"}, {"DR12", "DR \u2026"}};
        QTest::newRow("the library replaced")
            << RowsMeanwhileCase{[=](EditionComparisonView &view) {
                                     // Replacing the library before the rows come: the remaster at
                                     // DR 16 must rank first.
                                     view.setAllAlbums({flac, remasterBest});
                                 },
                                 {"A/remaster", "A/flac"},
                                 {"DR16", "DR12"}};
        QTest::newRow("an edition measured in its place")
            << RowsMeanwhileCase{[=](EditionComparisonView &view) {
                                     // Index 0 is the remaster's place in the library the page was
                                     // built with. Its avgDR of 7 keeps it below the flac's 12.
                                     view.setAlbumValuesAt({remasterMeasured, other, flac}, 0);
                                 },
                                 {"A/flac", "A/remaster"},
                                 {"DR12", "DR7"}};
        QTest::newRow("the editions found by id")
            << RowsMeanwhileCase{[](EditionComparisonView &view) { view.setEditionIds({"A/remaster"}); },
                                 {"A/remaster"},
                                 {"DR \u2026"}};
    }

    void theRowsComeAfterThePageAndShowWhatChangedMeanwhile()
    {
        QFETCH(RowsMeanwhileCase, row);
        const Album flac = album("A/flac", "Northern Lights", {12, 12});
        const Album remaster = album("A/remaster", "Northern Lights (Remaster)", {-1});
        const Album other = album("A/other", "Southern Lights", {14});
        // Built directly rather than through `page`, so nothing waits for the rows and the test
        // sees the page before they come.
        EditionComparisonView view(inputsFor(remaster, {remaster, other, flac}, std::make_shared<Calls>()));
        // The header text is already there at construction, before any row.
        QCOMPARE(test::textOf(&view, "artistAndTitle"),
                 QStringLiteral("Aurora Fields \u2014 Northern Lights (Remaster)"));
        QVERIFY(view.rows().isEmpty());

        row.change(view);
        // Changing the page does not place the rows synchronously. They still come only on a later
        // turn of the event loop.
        QVERIFY(!view.rowsPlaced());
        QVERIFY(view.rows().isEmpty());
        // QTRY_VERIFY runs the event loop until the rows are placed.
        QTRY_VERIFY(view.rowsPlaced());
        QCOMPARE(idsOf(view), row.ids);
        // The layout must hold the rows in the same order as `rows()`.
        QCOMPARE(laidOutIds(view), row.ids);
        QStringList drTexts;
        for (const EditionRow *made : view.rows())
            drTexts << made->drText();
        QCOMPARE(drTexts, row.drTexts);
    }

    void aPageOfManyEditionsGetsEveryRowInRankOrder()
    {
        QList<Album> library;
        // Sixteen editions with DR 1 to 16, all with the same title.
        for (int dr = 1; dr <= 16; ++dr)
            library << album(QStringLiteral("A/dr%1").arg(dr), "Northern Lights", {dr});
        // The page album is the DR 1 edition, the lowest ranked.
        auto view = page(library.first(), library, std::make_shared<Calls>());
        QStringList ranked;
        // `myEditions()` gives the page's ranking, which rows and layout must both follow.
        for (const EditionComparison::Edition &edition : view->myEditions())
            ranked << edition.album.id;
        QCOMPARE(ranked.size(), 16);
        QCOMPARE(idsOf(*view), ranked);
        QCOMPARE(laidOutIds(*view), ranked);
        // The first row is the highest ranked and carries BEST, even though it is not the page
        // album.
        QCOMPARE(view->rows().first()->markers(), QStringList{"BEST"});
    }

    void aPageClosedBeforeItsRowsIsLeftAlone()
    {
        const Album one = album("A/one", "Northern Lights", {9});
        auto closed =
            std::make_unique<EditionComparisonView>(inputsFor(one, {one}, std::make_shared<Calls>()));
        // The page is destroyed while its rows are still waiting for their turn.
        QVERIFY(!closed->rowsPlaced());
        // Nothing may run for this page after it is gone. The next page shows that the event loop
        // goes on normally.
        closed.reset();
        // A page made after it has its rows: the turn the closed page's rows waited for has passed.
        auto open = page(one, {one}, std::make_shared<Calls>());
        QVERIFY(open->rowsPlaced());
        QCOMPARE(idsOf(*open), QStringList{"A/one"});
    }

    void aNewRankingMovesTheRowsOfEditionsThatKeptTheirValues()
    {
        // DR 12, 10 and 8 rank the three editions in the order first, second, third.
        const Album first = album("A/first", "Northern Lights", {12});
        const Album second = album("A/second", "Northern Lights (Remaster)", {10});
        const Album third = album("A/third", "Northern Lights [Deluxe]", {8});
        auto view = page(first, {first, second, third}, std::make_shared<Calls>());
        EditionRow *firstRow = rowOf(*view, "A/first");
        EditionRow *secondRow = rowOf(*view, "A/second");

        // The third measured above the second: its row is made again, the others move or stay.
        Album thirdLouder = third;
        // DR 11 moves the third above the second, but not above the first.
        thirdLouder.tracks[0].dr = 11;
        view->setAlbumValuesAt({first, second, thirdLouder}, 2);
        QCOMPARE(idsOf(*view), (QStringList{"A/first", "A/third", "A/second"}));
        QCOMPARE(laidOutIds(*view), idsOf(*view));
        // The rows of editions whose values were kept are moved in the layout, not made again.
        QCOMPARE(rowOf(*view, "A/first"), firstRow);
        QCOMPARE(rowOf(*view, "A/second"), secondRow);
        QCOMPARE(rowOf(*view, "A/third")->drText(), QStringLiteral("DR11"));

        // A new best: the rows of the old and the new best change their markers and are made again.
        EditionRow *thirdRow = rowOf(*view, "A/third");
        Album secondBest = second;
        // DR 13 makes the second the new best, above the first's 12.
        secondBest.tracks[0].dr = 13;
        view->setAlbumValuesAt({first, secondBest, thirdLouder}, 1);
        QCOMPARE(idsOf(*view), (QStringList{"A/second", "A/first", "A/third"}));
        QCOMPARE(laidOutIds(*view), idsOf(*view));
        QCOMPARE(rowOf(*view, "A/third"), thirdRow);
        // The first loses BEST and keeps only CURRENT, since it is the page album, so its row is
        // made again. The third's row keeps its pointer.
        QVERIFY(rowOf(*view, "A/first") != firstRow);
        QCOMPARE(rowOf(*view, "A/first")->markers(), QStringList{"CURRENT"});
        QCOMPARE(rowOf(*view, "A/second")->markers(), QStringList{"BEST"});
    }

    void aSingleEditionIsBoldWithoutBestAndALossyOneIsTintedRed()
    {
        const Album mp3 = album("B/mp3", "Night Transit", {-1}, QStringLiteral("mp3"));
        auto view = page(mp3, {mp3}, std::make_shared<Calls>());
        // A lone edition is the current one and has nothing to be best against.
        QCOMPARE(view->rows().size(), 1);
        EditionRow *row = view->rows().first();
        QCOMPARE(row->markers(), QStringList{"CURRENT"});
        QVERIFY(test::part<QLabel>(row, "editionTitle")->font().bold());
        // No "best" part is made when there is a single edition.
        QVERIFY(!test::part<QWidget>(row, "best"));
        const QColor tint = row->tint();
        QVERIFY(tint.isValid());
        // The tint of a lossy edition leans red.
        QVERIFY(tint.red() > tint.green());
    }

    void theCurrentEditionCanBeTheBest()
    {
        const Album flac = album("A/flac", "Northern Lights", {12});
        // Both editions have DR 12. The flac ranks above the mp3.
        const Album mp3 = album("A/mp3", "Northern Lights", {12}, QStringLiteral("mp3"));
        auto view = page(flac, {mp3, flac}, std::make_shared<Calls>());
        // Markers come in this order: BEST, then CURRENT.
        QCOMPARE(rowOf(*view, "A/flac")->markers(), (QStringList{"BEST", "CURRENT"}));
        QCOMPARE(rowOf(*view, "A/mp3")->markers(), QStringList{});
    }

    void theShownDRPrefersAvgDRWhateverItsValue()
    {
        Album zero = album("A/zero", "Northern Lights", {14});
        // avgDR 0 takes precedence over the track's DR 14, and 0 shows as the unknown "DR …".
        zero.avgDR = 0;
        Album twelve = album("A/twelve", "Northern Lights", {-1}, QStringLiteral("mp3"));
        twelve.avgDR = 12;
        auto view = page(zero, {zero, twelve}, std::make_shared<Calls>());
        QCOMPARE(rowOf(*view, "A/zero")->drText(), QStringLiteral("DR \u2026"));
        // The header DR is unset or below 1, and its badge is hidden.
        QVERIFY(!view->headerDR() || *view->headerDR() < 1);
        QVERIFY(!test::shown(view.get(), "headerDR"));
        // DR12 shown, yet no DR points: the score reads the first track only, and the lossy format warns.
        EditionRow *lossy = rowOf(*view, "A/twelve");
        QCOMPARE(lossy->drText(), QStringLiteral("DR12"));
        QCOMPARE(lossy->pointsText(), QStringLiteral("10pts"));
        QVERIFY(lossy->tint().red() > lossy->tint().green());
    }

    void theHeaderShowsTheLibraryCopysDR()
    {
        // The page is built from a copy without DR, and the library later brings one with avgDR
        // 11.
        const Album stale = album("A/one", "Northern Lights", {-1});
        Album measured = stale;
        measured.avgDR = 11;
        auto view = page(stale, {stale}, std::make_shared<Calls>());
        QVERIFY(!test::shown(view.get(), "headerDR"));
        // The header and the row follow the library's copy, not the album the page was built with.
        view->setAllAlbums({measured});
        QVERIFY(test::shown(view.get(), "headerDR"));
        QCOMPARE(test::part<DRBadge>(view.get(), "headerDR")->dr(), 11);
        QCOMPARE(view->rows().first()->drText(), QStringLiteral("DR11"));
    }

    void releaseDetailsShowAndTheLabelIsALink()
    {
        Album tagged = album("A/one", "Northern Lights", {-1});
        // A label and a date give the row exactly two details.
        tagged.label = QStringLiteral("Polar Records");
        tagged.date = QStringLiteral("2015-03-02");
        auto calls = std::make_shared<Calls>();
        auto view = page(tagged, {tagged}, calls);
        EditionRow *row = view->rows().first();
        QCOMPARE(row->details().size(), 2);
        // Clicking the label calls `onSelectLabel` with the album's own label text.
        test::click(row, "detail:Label");
        QCOMPARE(calls->labels, QStringList{"Polar Records"});

        MBRelease mb;
        mb.label = QStringLiteral("Polar");
        mb.catalogNumber = QStringLiteral("PLR 042");
        // The MusicBrainz release replaces the label shown and adds a catalog number.
        view->setReleaseInfo(tagged.id, mb);
        // The row is looked up again after `setReleaseInfo`, which may have made it anew.
        row = view->rows().first();
        QCOMPARE(test::part<ClickableText>(row, "detail:Label")->text(), QStringLiteral("Polar"));
        QCOMPARE(test::textOf(row, "detail:Catalog"), QStringLiteral("PLR 042"));

        // Without a label action the value is selectable text.
        auto plain = page(tagged, {tagged}, calls, false);
        QLabel *value = test::part<QLabel>(plain->rows().first(), "detail:Label");
        QVERIFY(value);
        QVERIFY(value->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void textsFromTheLibraryAreNeverMarkup()
    {
        // A title holding HTML tags must show as literal text.
        const Album live = album("A/live", "<b>Live</b>", {-1});
        auto view = page(live, {live}, std::make_shared<Calls>());
        auto *title = test::part<QLabel>(view->rows().first(), "editionTitle");
        QCOMPARE(title->textFormat(), Qt::PlainText);
        // Every QLabel on the page is checked, not only the edition title.
        for (const QLabel *label : view->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void thePlayButtonPlaysTheFirstFileAndIsOffWithoutTracks()
    {
        // Two tracks, neither with DR. The play button plays the first file.
        const Album one = album("A/one", "Northern Lights", {-1, -1});
        const Album empty = album("A/empty", "Northern Lights", {});
        auto calls = std::make_shared<Calls>();
        auto view = page(one, {one, empty}, calls);
        test::click(rowOf(*view, "A/one"), "playEdition");
        QCOMPARE(calls->played, QStringList{"A/one/1.flac"});
        // An album with no tracks has nothing to play, so its button is disabled.
        QVERIFY(!test::part<QAbstractButton>(rowOf(*view, "A/empty"), "playEdition")->isEnabled());
    }

    void theScanMeasuresStoresAndAsksTheOwner()
    {
        Album known = album("A/known", "Northern Lights", {-1});
        known.avgDR = 0; // taken as it is, never measured
        // The first track has DR 12 and the second DR 0; the third has no DR, and the analyser
        // measures it as 0.
        const Album measured = album("A/measured", "Northern Lights", {12, 0, -1});
        const Album empty = album("A/empty", "Northern Lights", {});
        const Album other = album("B/other", "Southern Lights", {-1});
        auto calls = std::make_shared<Calls>();
        // The library order matters: the index reported to the owner is the edition's place in
        // this list.
        auto view = page(measured, {other, known, measured, empty}, calls);
        view->setAnalyser(measuringAs(0));
        QCoro::waitFor(view->scanAllDR());
        QCOMPARE(view->computedDR().value("A/known", -1), 0);
        // Integer average: 12 / 3 = 4.
        QCOMPARE(view->computedDR().value("A/measured", -1), 4); // (12 + 0 + 0) / 3
        // An edition without tracks has nothing to measure and gets no entry.
        QVERIFY(!view->computedDR().contains("A/empty"));
        // Only the measured edition is reported, by its position in the album list.
        QCOMPARE(calls->scanned, QList<int>{2});
        QCOMPARE(rowOf(*view, "A/measured")->drText(), QStringLiteral("DR4"));
        // The stored 0 of "A/known" still reads as unknown.
        QCOMPARE(rowOf(*view, "A/known")->drText(), QStringLiteral("DR \u2026"));
    }

    void withoutAnOwnerActionTheScanStillStoresItsResults()
    {
        const Album one = album("A/one", "Northern Lights", {-1});
        auto calls = std::make_shared<Calls>();
        // Built without owner actions, so no scan index can be reported.
        auto view = page(one, {one}, calls, false);
        view->setAnalyser(measuringAs(9));
        QCoro::waitFor(view->scanAllDR());
        QCOMPARE(view->computedDR().value("A/one", -1), 9);
        // The header badge shows the scanned value.
        QCOMPARE(test::part<DRBadge>(view.get(), "headerDR")->dr(), 9);
    }

    void aFailedMeasurementStoresNothingAndAsksNothing()
    {
        // One track lacks DR and one has DR 0. The analyser fails for every file.
        const Album one = album("A/one", "Northern Lights", {-1, 0});
        auto calls = std::make_shared<Calls>();
        auto view = page(one, {one}, calls);
        view->setAnalyser(measuringAs(-1));
        QCoro::waitFor(view->scanAllDR());
        QVERIFY(view->computedDR().isEmpty());
        // A failed measurement also leaves the owner's scan action uncalled.
        QVERIFY(calls->scanned.isEmpty());
    }

    void eachShowingStartsAfreshAndScansAgain()
    {
        const Album one = album("A/one", "Northern Lights", {-1});
        auto calls = std::make_shared<Calls>();
        auto view = page(one, {one}, calls);
        view->setAnalyser(measuringAs(9));
        // A quick measurement can finish within show(): the spy counts, it does not wait for a new signal.
        QSignalSpy finished(view.get(), &EditionComparisonView::scanFinished);
        view->show();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(view->computedDR().value("A/one", -1), 9);

        // Hiding and showing again starts a new showing, whose scan is checked below.
        view->hide();
        view->setAnalyser(measuringAs(5));
        view->show();
        QTRY_COMPARE(finished.count(), 2);
        // Measured again: the earlier showing's value was not kept (the scan skips editions it has).
        QCOMPARE(view->computedDR().value("A/one", -1), 5);
        // Each showing reported the page album at index 0 of the library.
        QCOMPARE(calls->scanned, (QList<int>{0, 0}));
    }

    void anEmptyLibraryShowsNoRows()
    {
        const Album gone = album("A/gone", "Northern Lights", {-1});
        auto calls = std::make_shared<Calls>();
        // The page album is missing from the empty library, so there are no editions.
        auto view = page(gone, {}, calls);
        QVERIFY(view->rows().isEmpty());
        // The scan has nothing to measure and stores nothing.
        QCoro::waitFor(view->scanAllDR());
        QVERIFY(view->computedDR().isEmpty());
        QCOMPARE(test::textOf(view.get(), "loudnessWarNoData"),
                 QStringLiteral("No data found in Loudness War DB for this album"));
    }
};

QUENLARK_TEST_MAIN(EditionComparisonViewTest)
#include "tst_editioncomparisonview.moc"
