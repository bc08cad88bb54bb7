/*
 * Exercises the track list from its model up to its view. It covers the sort keys and their texts,
 * TrackListModel's search and stable sort, how headers and the sort menu change the order, which
 * optional columns a width leaves room for, the delegate's cell texts and colours, the shown count
 * and clearing the search, and clicks that play a row or open its detail page. It also covers new
 * libraries against in-place value updates, and indexing and searching in the background for large
 * lists. Five fixture tracks from `tracks()` carry most cases, and `albumsOfTracks()` groups them
 * into three albums for the value-update tests. `queueFor` turns the view's play and add requests
 * back into tracks, and `rowPoint` picks where a row is clicked.
 */
#include "core/LibraryModel.h"
#include "core/Text.h"
#include "core/WorkPool.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/editions/TrackDetailView.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/SymbolButton.h"
#include "ui/tracks/ColumnHeaderButton.h"
#include "ui/tracks/TrackListColumns.h"
#include "ui/tracks/TrackListDelegate.h"
#include "ui/tracks/TrackListHeader.h"
#include "ui/tracks/TrackListIndex.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// One fixture row as UTF-8 C strings, converted to QString when the Track is built.
struct Fields {
    const char *title;
    const char *artist;
    const char *album;
    const char *composer;
    const char *label;
    const char *genre;
    const char *date;
    const char *file;
    double duration;
};

// Five tracks whose fields tell the search apart: two share an artist up to case, one has a composer
// and a label of its own, one has accents, one has double spaces; genres, dates and files hold words no
// searched field holds.
QList<Track> tracks()
{
    // The durations 10, 61.9, 200, 0 and 5 are chosen so that sorting them as numbers differs from
    // sorting them as text, and the empty composer of the last row sorts first.
    const Fields rows[] = {
        {"Morning Frost", "Aurora Fields", "Northern Lights", "Ada Fields", "Polar Records", "Rock", "2015",
         "Aurora/01 Morning Frost.flac", 10},
        {"Harbour Lights", "aurora fields", "Northern Lights", "Ada Fields", "Polar Records", "Rock", "2015",
         "Aurora/02 Harbour Lights.flac", 61.9},
        {"Departure Board", "The Quiet Hours", "Night Transit", "Jon Halden", "Driftwood", "Electronic",
         "2009", "Quiet/1-01 Departure Board.mp3", 200},
        {"\u00c9t\u00e9 indien", "Zo\u00eb Martin", "Caf\u00e9 Sessions", "Joe Dassin", "Rue Verte", "Jazz",
         "1998", "Cafe/01 Ete indien.flac", 0},
        {"Two  Spaces", "Band", "Odd Album", "", "", "Folk", "1970", "Odd/x.flac", 5},
    };
    QList<Track> out;
    int n = 0;
    for (const Fields &f : rows) {
        // Ids are "0" to "4" in row order and every file is distinct. Each call builds fresh
        // tracks equal to the last, which tests compare by value.
        out << test::TrackBuilder(QString::fromUtf8(f.file))
                   .id(QString::number(n++))
                   .title(QString::fromUtf8(f.title))
                   .artist(QString::fromUtf8(f.artist))
                   .album(QString::fromUtf8(f.album))
                   .composer(QString::fromUtf8(f.composer))
                   .label(QString::fromUtf8(f.label))
                   .genre(QString::fromUtf8(f.genre))
                   .date(QString::fromUtf8(f.date))
                   .duration(f.duration);
    }
    return out;
}

// The five tracks as albums: the first two, the third, the last two.
QList<Album> albumsOfTracks()
{
    const QList<Track> all = tracks();
    // The split is two, one and two tracks, so album 2 holds "Été indien" and "Two  Spaces", the
    // rows anAlbumsNewValuesShowInPlace updates.
    return {test::AlbumBuilder(QStringLiteral("album 0")).tracks(all.mid(0, 2)),
            test::AlbumBuilder(QStringLiteral("album 1")).tracks(all.mid(2, 1)),
            test::AlbumBuilder(QStringLiteral("album 2")).tracks(all.mid(3, 2))};
}

// Keeps the list's order, so a comparison of titles checks the sort as well as the contents.
QStringList titles(const QList<Track> &list)
{
    QStringList out;
    for (const Track &t : list)
        out << t.title;
    return out;
}

// The view's inputs: the tracks given, no albums.
TrackListView::Inputs listOf(const QList<Track> &list)
{
    TrackListView::Inputs inputs;
    inputs.tracks = list;
    return inputs;
}

// The window's queue above `view`: each file the view asks it for (to play, to add) reaches `onFile`,
// as the track of `list` that has it.
void queueFor(QWidget *view, const QList<Track> &list, void (QueueRequests::*asked)(const QString &),
              const std::function<void(const Track &)> &onFile)
{
    // Reuses a QueueRequests object when QueueRequests::of returns one for the view, so a test
    // that calls this twice can have its play and add connections meet on one object.
    auto *requests = QueueRequests::of(view);
    if (!requests)
        requests = new QueueRequests(view);
    // The lambda copies the list and the callback, since it outlives this call. Using the view as
    // the context object ends the connection when the view is destroyed. Every track with the
    // asked-for file is reported, and a file no track has reports nothing.
    QObject::connect(requests, asked, view, [list, onFile](const QString &file) {
        for (const Track &t : list) {
            if (t.file == file)
                onFile(t);
        }
    });
}

// Where a row of the list is clicked: on its play button, or on its title.
QPoint rowPoint(const TrackListView &view, int row, bool onPlay)
{
    // A play click lands at the centre of the delegate's play-button rect, and any other click
    // lands 120 px in from the row's left edge, which these tests take to be on the title and
    // clear of the button.
    const QRect rect = view.listView()->visualRect(view.model()->index(row));
    return onPlay ? TrackListDelegate::playButtonRect(rect).center()
                  : QPoint(rect.left() + 120, rect.center().y());
}

} // namespace

class TestTrackList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Besides the round trip of every key through its raw value, this pins the order of `all()`
    // and the texts. The header differs from the raw value only for Duration ("Dur."), and
    // fromRawValue is case-sensitive, so "title" finds no key.
    void sortKeysAndTheirTexts()
    {
        QStringList raw;
        QStringList headers;
        for (const TrackSortKey key : TrackSortKeys::all()) {
            raw << TrackSortKeys::rawValue(key);
            headers << TrackSortKeys::headerText(key);
            QCOMPARE(TrackSortKeys::fromRawValue(TrackSortKeys::rawValue(key)),
                     std::optional<TrackSortKey>(key));
        }
        QCOMPARE(raw, (QStringList{"Title", "Artist", "Album", "Label", "Composer", "Duration"}));
        QCOMPARE(headers, (QStringList{"Title", "Artist", "Album", "Label", "Composer", "Dur."}));
        QCOMPARE(TrackSortKeys::fromRawValue(QStringLiteral("title")), std::nullopt);
    }

    // The rows show that search looks in title, artist, album, composer and label but not in
    // genre, date or file path. It ignores case, accented capitals included, and takes decomposed
    // accents as composed ones. It neither trims nor collapses spaces, and an empty query shows
    // every track.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found"); // in code-point order
        QTest::newRow("empty: every track")
            << ""
            << QStringList{"Departure Board", "Harbour Lights", "Morning Frost", "Two  Spaces",
                           "\u00c9t\u00e9 indien"};
        QTest::newRow("capitals find any case") << "AURORA" << QStringList{"Harbour Lights", "Morning Frost"};
        QTest::newRow("only in the composer") << "halden" << QStringList{"Departure Board"};
        QTest::newRow("only in the label") << "rue verte" << QStringList{"\u00c9t\u00e9 indien"};
        QTest::newRow("only in the genre: nothing") << "electronic" << QStringList{};
        QTest::newRow("only in the date: nothing") << "2009" << QStringList{};
        QTest::newRow("only in the file path: nothing") << "1-01" << QStringList{};
        // Two spaces are not trimmed to an empty query, which would show all five tracks; they
        // find only the title that holds them.
        QTest::newRow("spaces are looked for as typed") << "  " << QStringList{"Two  Spaces"};
        QTest::newRow("accented capitals") << "\u00c9T\u00c9" << QStringList{"\u00c9t\u00e9 indien"};
        // An "e" followed by a combining acute accent, twice, matches the composed "é" in "Été
        // indien".
        QTest::newRow("decomposed accents match composed ones")
            << "e\u0301te\u0301" << QStringList{"\u00c9t\u00e9 indien"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        TrackListModel model;
        model.setTracks(tracks());
        model.setSearchText(query);
        QStringList shown = titles(model.filteredAndSorted());
        // The model's order depends on its sort key, so the titles are put in code-point order
        // first; that places "Été indien" last, since "É" is above every ASCII letter.
        std::sort(shown.begin(), shown.end(), Text::codePointLess);
        QCOMPARE(shown, found);
        // The row count must agree with the filtered list the rows come from.
        QCOMPARE(model.rowCount(), found.size());
    }

    void typingNarrowsAndWideningFindsAgain()
    {
        TrackListModel model;
        model.setTracks(tracks());
        QStringList typed;
        // Each step sets the full text anew. The steps back to "l" and "" check that narrowing
        // does not drop the tracks an earlier, shorter text found.
        for (const char *text : {"l", "li", "lig", "light", "lig", "l", ""}) {
            model.setSearchText(QString::fromUtf8(text));
            typed << QString::number(model.rowCount());
        }
        // "l" is in every track but "Été indien"; "li" only in the two of "Northern Lights".
        QCOMPARE(typed, (QStringList{"4", "2", "2", "2", "2", "4", "5"}));
    }

    // The sort is stable, and descending reverses the comparison, not the list, so equal fields
    // keep the fixture's order both ways. For example, "Aurora Fields" and "aurora fields" compare
    // equal by artist, so Morning Frost stays before Harbour Lights in both directions. "The Quiet
    // Hours" sorts under T, so a leading article is kept.
    void equalFieldsKeepTheirOrderBothWays_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("order");
        const QString ete = QStringLiteral("\u00c9t\u00e9 indien");
        QTest::newRow("artist ascending")
            << int(TrackSortKey::Artist) << true
            << QStringList{"Morning Frost", "Harbour Lights", "Two  Spaces", "Departure Board", ete};
        QTest::newRow("artist descending: equal artists not reversed")
            << int(TrackSortKey::Artist) << false
            << QStringList{ete, "Departure Board", "Two  Spaces", "Morning Frost", "Harbour Lights"};
        QTest::newRow("album descending: equal albums not reversed")
            << int(TrackSortKey::Album) << false
            << QStringList{"Two  Spaces", "Morning Frost", "Harbour Lights", "Departure Board", ete};
        // As numbers the durations go 0, 5, 10, 61.9, 200; as text "10" would come before "5".
        QTest::newRow("duration ascending, as numbers")
            << int(TrackSortKey::Duration) << true
            << QStringList{ete, "Two  Spaces", "Morning Frost", "Harbour Lights", "Departure Board"};
        QTest::newRow("composer ascending: the empty one first")
            << int(TrackSortKey::Composer) << true
            << QStringList{"Two  Spaces", "Morning Frost", "Harbour Lights", ete, "Departure Board"};
    }
    // The key travels as an int because that is the column's type, and is cast back to
    // TrackSortKey here.
    void equalFieldsKeepTheirOrderBothWays()
    {
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QFETCH(QStringList, order);
        TrackListModel model;
        model.setTracks(tracks());
        model.setSortKey(TrackSortKey(key));
        model.setSortAscending(ascending);
        QCOMPARE(titles(model.filteredAndSorted()), order);
    }

    // The rules checked: the default is Title ascending, and a click on the sorted header flips
    // its direction. A click on another header selects that key ascending. Only the sorted header
    // shows a chevron, and it follows the direction.
    void headersAndMenuChangeTheOrder()
    {
        TrackListView view(listOf(tracks()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto state = [&] {
            return TrackSortKeys::rawValue(view.sortKey()) +
                   (view.sortAscending() ? QStringLiteral(" up") : QStringLiteral(" down"));
        };
        QCOMPARE(state(), QStringLiteral("Title up"));
        QTest::mouseClick(view.header()->header(TrackSortKey::Title), Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("Title down"));
        QTest::mouseClick(view.header()->header(TrackSortKey::Album), Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("Album up"));
        ColumnHeaderButton *album = view.header()->header(TrackSortKey::Album);
        QVERIFY(album->isSorted());
        QCOMPARE(album->chevron(), QStringLiteral("chevron.up"));
        QVERIFY(!view.header()->header(TrackSortKey::Title)->isSorted());
        QCOMPARE(view.header()->header(TrackSortKey::Title)->chevron(), QString());
        QTest::mouseClick(album, Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("Album down"));
        QCOMPARE(album->chevron(), QStringLiteral("chevron.down"));
        QCOMPARE(view.sortMenu()->currentText(), QStringLiteral("Album"));
        // The menu changes the key only.
        Q_EMIT view.sortMenu()->activated(view.sortMenu()->findText(QStringLiteral("Title")));
        QCOMPARE(state(), QStringLiteral("Title down"));
        QCOMPARE(view.directionButton()->symbol(), QStringLiteral("arrow.down"));
        QCOMPARE(view.directionButton()->toolTip(), QStringLiteral("Descending"));
        QTest::mouseClick(view.directionButton(), Qt::LeftButton);
        QCOMPARE(state(), QStringLiteral("Title up"));
        QCOMPARE(view.directionButton()->toolTip(), QStringLiteral("Ascending"));
        // The menu's fixed width and its one entry per sort key are part of the checked layout.
        QCOMPARE(view.sortMenu()->width(), 130);
        QCOMPARE(view.sortMenu()->count(), 6);
    }

    // As the width shrinks, the optional columns give way one at a time: Composer first, then
    // Label, Album and finally Artist. The title, DR and duration columns stay at every width
    // listed.
    void narrowRowsLeaveOutOptionalColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("shown");
        const QString artist = QStringLiteral("Artist"), album = QStringLiteral("Album"),
                      label = QStringLiteral("Label"), composer = QStringLiteral("Composer");
        QTest::newRow("all fit") << 900 << QStringList{artist, album, label, composer};
        QTest::newRow("composer gives way first") << 700 << QStringList{artist, album, label};
        QTest::newRow("then label") << 600 << QStringList{artist, album};
        QTest::newRow("then album") << 500 << QStringList{artist};
        QTest::newRow("title, DR and duration alone") << 300 << QStringList{};
    }

    void narrowRowsLeaveOutOptionalColumns()
    {
        using namespace TrackListColumns;
        QFETCH(int, width);
        QFETCH(QStringList, shown);
        // Inside a window, as in the list, so that the header's own minimum does not widen it.
        QWidget window;
        window.resize(1000, 60);
        auto *shownHeader = new TrackListHeader(&window);
        window.show();
        // The geometry is set after show, and the layout is activated at once so that the header
        // buttons have their places without waiting for the event loop.
        shownHeader->setGeometry(0, 0, width, 30);
        shownHeader->layout()->activate();
        TrackListHeader &header = *shownHeader;
        // A row of the same width lets the header's buttons be compared with the cell rects
        // TrackListColumns gives the delegate.
        const QRect row(0, 0, width, 20);
        const QList<std::pair<TrackSortKey, Column>> optional{{TrackSortKey::Artist, Column::Artist},
                                                              {TrackSortKey::Album, Column::Album},
                                                              {TrackSortKey::Label, Column::Label},
                                                              {TrackSortKey::Composer, Column::Composer}};
        QStringList headersShown, cellsShown;
        for (const auto &[key, column] : optional) {
            if (header.header(key)->isVisible()) {
                headersShown << TrackSortKeys::rawValue(key);
                // The header stands over its column.
                QCOMPARE(header.header(key)->geometry().left(), rect(column, row).left());
            }
            // A hidden column is expected to get a rect of zero width, so a positive width means
            // the cell is drawn.
            if (rect(column, row).width() > 0)
                cellsShown << TrackSortKeys::rawValue(key);
        }
        QCOMPARE(headersShown, shown);
        QCOMPARE(cellsShown, shown);
        QVERIFY(header.header(TrackSortKey::Title)->isVisible());
        QVERIFY(header.header(TrackSortKey::Duration)->isVisible());
        QVERIFY(rect(Column::Title, row).width() >= minTitleWidth);
        // QRect::right() is left plus width minus one, so this puts the duration's last pixel
        // exactly `padding` pixels inside the row's right edge.
        QCOMPARE(rect(Column::Duration, row).right(), width - padding - 1);
    }

    // No DR, or a DR of 0, shows nothing, and any other value shows as "DR" with the number. A
    // duration of 0 or NaN shows nothing, and any other is truncated to m:ss, so 61.9 gives "1:01"
    // and 600 gives "10:00".
    void cells_data()
    {
        QTest::addColumn<std::optional<qint64>>("dr");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("drText");
        QTest::addColumn<QString>("durationText");
        QTest::newRow("no DR, no duration") << std::optional<qint64>() << 0.0 << ""
                                            << "";
        QTest::newRow("DR 0 shows nothing") << std::optional<qint64>(0) << 61.9 << ""
                                            << "1:01";
        QTest::newRow("DR 14") << std::optional<qint64>(14) << 600.0 << "DR14"
                               << "10:00";
        QTest::newRow("duration not a number") << std::optional<qint64>(7) << std::nan("") << "DR7"
                                               << "";
    }
    void cells()
    {
        QFETCH(std::optional<qint64>, dr);
        QFETCH(double, duration);
        QFETCH(QString, drText);
        QFETCH(QString, durationText);
        Track t;
        t.dr = dr;
        t.duration = duration;
        QCOMPARE(TrackListDelegate::drText(t), drText);
        QCOMPARE(TrackListDelegate::durationText(t), durationText);
    }

    // Only the two ends of the scale are checked: 14 is green and 6 is red.
    void drCellColourFollowsTheScale()
    {
        Track t;
        t.dr = 14;
        QCOMPARE(TrackListDelegate::drColor(t), SystemColor::Green);
        t.dr = 6;
        QCOMPARE(TrackListDelegate::drColor(t), SystemColor::Red);
    }

    // The view is never shown, so visibility is checked with isVisibleTo. The count uses "tracks"
    // whatever the number, as "1 tracks" shows. The header stays visible when nothing matches, and
    // the clear button shows only while there is search text.
    void countFollowsTheSearch()
    {
        TrackListView view(listOf(tracks()));
        QCOMPARE(view.shownCount(), QStringLiteral("5 tracks"));
        view.setSearchText(QStringLiteral("halden"));
        QCOMPARE(view.shownCount(), QStringLiteral("1 tracks"));
        view.setSearchText(QStringLiteral("zzz"));
        QCOMPARE(view.shownCount(), QStringLiteral("0 tracks"));
        QVERIFY(view.header()->isVisibleTo(&view));
        auto *clear = view.findChild<SymbolButton *>(QStringLiteral("clearSearch"));
        QVERIFY(clear->isVisibleTo(&view));
        clear->click();
        QCOMPARE(view.searchText(), QString());
        QVERIFY(!clear->isVisibleTo(&view));
        QCOMPARE(view.shownCount(), QStringLiteral("5 tracks"));
    }

    // With the default Title ascending order, row 0 is "Departure Board" and row 1 is "Harbour
    // Lights". A click on the play button plays without opening anything, while a click on the
    // title selects the row and opens a TrackDetailView for exactly the selected track, playing
    // nothing more.
    void playButtonPlaysAndTheRestOfARowOpensTheDetailPage()
    {
        QList<Track> played;
        TrackListView view(listOf(tracks()));
        queueFor(&view, tracks(), &QueueRequests::playFileRequested, [&](const Track &t) { played << t; });
        // The view is given a known size and shown, so that rows have visual rects to click on.
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, rowPoint(view, 0, true));
        QCOMPARE(titles(played), QStringList{"Departure Board"});
        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, rowPoint(view, 1, false));
        QCOMPARE(played.size(), 1);
        QVERIFY(view.selectedTrack());
        QVERIFY(qobject_cast<TrackDetailView *>(view.detailPage()));
        QCOMPARE(qobject_cast<TrackDetailView *>(view.detailPage())->track(), *view.selectedTrack());
    }

    // A row opens the detail page, its "Add to queue" only enqueues, its Back shows the table with the
    // search and order kept.
    void detailPageComesAndGoes()
    {
        QList<Track> played;
        QStringList playedFiles;
        QList<Track> enqueued;
        TrackListView view(listOf(tracks()));
        queueFor(&view, tracks(), &QueueRequests::playFileRequested, [&](const Track &t) {
            played << t;
            playedFiles << t.file;
        });
        queueFor(&view, tracks(), &QueueRequests::fileRequested, [&](const Track &t) { enqueued << t; });
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The search leaves the two Aurora Fields tracks. The first Artist click sorts by artist
        // ascending and the second flips it to descending, and since the artists are equal, the
        // order stays Morning Frost, Harbour Lights.
        view.setSearchText(QStringLiteral("aurora"));
        QTest::mouseClick(view.header()->header(TrackSortKey::Artist), Qt::LeftButton);
        QTest::mouseClick(view.header()->header(TrackSortKey::Artist), Qt::LeftButton);
        const QStringList before = titles(view.model()->filteredAndSorted());
        QCOMPARE(before, (QStringList{"Morning Frost", "Harbour Lights"}));

        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, rowPoint(view, 1, false));
        QVERIFY(view.selectedTrack());
        QCOMPARE(view.selectedTrack()->title, QStringLiteral("Harbour Lights"));
        QVERIFY(view.detailPage());
        // The page may not show at once, so QTRY_VERIFY polls until it does; the table is hidden
        // while the page is up.
        QTRY_VERIFY(view.detailPage()->isVisible());
        QVERIFY(!view.listView()->isVisible());

        QTest::mouseClick(view.detailPage()->findChild<QAbstractButton *>(QStringLiteral("addToQueue")),
                          Qt::LeftButton);
        // "Add to queue" only asks for the file to be enqueued, and nothing is played.
        QCOMPARE(titles(enqueued), QStringList{"Harbour Lights"});
        QVERIFY(played.isEmpty());
        QVERIFY(playedFiles.isEmpty());

        // A QPointer is used because going back deletes the page, and the pointer turns null once
        // that happens.
        QPointer<QWidget> page = view.detailPage();
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("back")), Qt::LeftButton);
        QVERIFY(!view.selectedTrack());
        // The deletion may be deferred, so it is polled for rather than checked at once.
        QTRY_VERIFY(page.isNull());
        QVERIFY(view.listView()->isVisible());
        QCOMPARE(view.searchText(), QStringLiteral("aurora"));
        QCOMPARE(view.sortKey(), TrackSortKey::Artist);
        QVERIFY(!view.sortAscending());
        QCOMPARE(titles(view.model()->filteredAndSorted()), before);
    }

    // Search, order, selection and the open page all survive setLibrary. The page is compared by
    // pointer, so it is the same widget, not a new one. The added "Lights Out" matches the search
    // and, with titles descending, falls between the two older matches.
    void aNewLibraryKeepsSearchOrderAndSelection()
    {
        TrackListView view(listOf(tracks()));
        view.setSearchText(QStringLiteral("lights"));
        view.setSortAscending(false);
        view.showPage(tracks()[0]);
        const QPointer<QWidget> page = view.detailPage();
        QList<Track> more = tracks();
        Track added;
        added.title = QStringLiteral("Lights Out");
        more.append(added);
        view.setLibrary(more, {});
        QCOMPARE(titles(view.model()->filteredAndSorted()),
                 (QStringList{"Morning Frost", "Lights Out", "Harbour Lights"}));
        QCOMPARE(view.searchText(), QStringLiteral("lights"));
        QVERIFY(view.selectedTrack());
        QVERIFY(page);
        QCOMPARE(view.detailPage(), page.data());
    }

    // A DR scan's result: the album's rows show the new values in place; order, search and the rows
    // stay, nothing is indexed again.
    void anAlbumsNewValuesShowInPlace()
    {
        QList<Album> albums = albumsOfTracks();
        // allTracks flattens the albums into the view's track list, and the same albums are given
        // as allAlbums so that setAlbumValuesAt can compare them.
        TrackListView::Inputs inputs = listOf(LibraryModel::allTracks(albums));
        inputs.allAlbums = albums;
        TrackListView view(std::move(inputs));
        view.setSearchText(QStringLiteral("e"));
        view.setSortKey(TrackSortKey::Artist);
        const QStringList shown = titles(view.model()->filteredAndSorted());
        QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);

        // In album 2, track 0 is "Été indien" and track 1 is "Two  Spaces", so these are the only
        // values that change.
        albums[2].tracks[0].dr = 11;
        albums[2].tracks[1].rating = 4;
        view.setAlbumValuesAt(albums, 2);
        QCOMPARE(resets.size(), 0);
        // No reset and exactly one dataChanged for both changed rows: the model updates in place
        // instead of indexing again.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(titles(view.model()->filteredAndSorted()), shown);
        const auto track = [&](const QString &title) {
            for (const Track &t : view.model()->filteredAndSorted()) {
                if (t.title == title)
                    return t;
            }
            return Track{};
        };
        QCOMPARE(track(QStringLiteral("\u00c9t\u00e9 indien")).dr, std::optional<qint64>(11));
        QCOMPARE(track(QStringLiteral("Two  Spaces")).rating, qint64(4));
        QCOMPARE(track(QStringLiteral("Morning Frost")).dr, std::nullopt);

        // A later order and search read the new values too.
        view.setSortAscending(false);
        view.setSearchText(QString());
        QCOMPARE(track(QStringLiteral("\u00c9t\u00e9 indien")).dr, std::optional<qint64>(11));
    }

    // What is not one album's new values is taken as a new library.
    void otherChangesAreANewLibrary_data()
    {
        // Each row makes the given albums differ from the shown ones in some way besides values:
        // another album id at the index, one more album, a track's file, or an index past the
        // three albums.
        QTest::addColumn<int>("change");
        QTest::newRow("another album at the index") << 0;
        QTest::newRow("an album more") << 1;
        QTest::newRow("a track's file changed") << 2;
        QTest::newRow("an index out of range") << 3;
    }
    void otherChangesAreANewLibrary()
    {
        QFETCH(int, change);
        QList<Album> albums = albumsOfTracks();
        TrackListView::Inputs inputs = listOf(LibraryModel::allTracks(albums));
        inputs.allAlbums = albums;
        TrackListView view(std::move(inputs));
        QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
        qsizetype index = 1;
        // The DR is changed in every row, and it must still appear after the reset, which shows
        // the reset used the new albums.
        albums[1].tracks[0].dr = 9;
        if (change == 0)
            albums[1].id = QStringLiteral("elsewhere");
        if (change == 1)
            albums.append(albumsOfTracks().at(0));
        if (change == 2)
            albums[1].tracks[0].file = QStringLiteral("Quiet/moved.mp3");
        if (change == 3)
            index = 3;
        view.setAlbumValuesAt(albums, index);
        QCOMPARE(resets.size(), 1);
        // With an album appended the count is six, and in the other rows it stays five.
        QCOMPARE(view.model()->rowCount(), int(LibraryModel::allTracks(albums).size()));
        const QList<Track> shown = view.model()->filteredAndSorted();
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const Track &t) { return t.dr == 9; }));
    }

    // Values given while a large list is still indexed show once its rows are there; a newer list drops
    // them (it carries its own).
    void newValuesOfALargeListBeingIndexed()
    {
        // Ten tracks more than the background threshold make the model index in the background.
        // Each track's file is the text of its id, and titles are padded to five digits.
        QList<Track> many;
        for (int n = 0; n < int(TrackListModel::backgroundIndexSize) + 10; ++n) {
            Track t;
            t.id = QStringLiteral("f%1").arg(n);
            t.file = t.id.text();
            t.title = QStringLiteral("Song %1").arg(n, 5, 10, QLatin1Char('0'));
            many.append(t);
        }
        TrackListModel model;
        model.setTracks(many);
        QList<Track> measured = many.mid(7, 2);
        measured[0].dr = 13;
        measured[1].dr = 14;
        // Values are accepted while indexing runs, but only at the offset where the given tracks
        // are the model's. At offset 8 they are not, and from the last position the second track
        // would need a place past the end.
        QVERIFY(model.setTrackValues(7, measured));
        QVERIFY(!model.setTrackValues(8, measured)); // not the tracks at those places
        QVERIFY(!model.setTrackValues(many.size() - 1, measured));
        // The held values are applied once indexing ends, so only tracks 7 and 8 carry a DR.
        QTRY_VERIFY(!model.isIndexing());
        QCOMPARE(model.trackAt(7).dr, std::optional<qint64>(13));
        QCOMPARE(model.trackAt(8).dr, std::optional<qint64>(14));
        QCOMPARE(model.trackAt(9).dr, std::nullopt);

        // Setting the list again drops the held values: the new list brings its own, and these
        // tracks had no DR.
        model.setTracks(many);
        QTRY_VERIFY(!model.isIndexing());
        QCOMPARE(model.trackAt(7).dr, std::nullopt);
    }

    // Artists, albums, composers and labels repeat across a large library: the index holds one copy of a
    // value's searched form, whatever the number of tracks that have it.
    void repeatedValuesAreSearchedInOneCopy()
    {
        const TrackListIndex index = TrackListIndex::build(tracks());
        // `searchable` holds, for each track, its searched form of each field: 0 is the title, 1
        // the artist, and the fields from 2 on the others.
        const auto &first = index.searchable[0];
        const auto &second = index.searchable[1];   // its album, composer and label are the first's
        QVERIFY(!first[0].isSharedWith(second[0])); // their titles differ
        QVERIFY(!first[1].isSharedWith(second[1])); // so do their artists, in case
        // The artists differ only in case, so their searched forms compare equal, yet they are
        // held in separate copies.
        QCOMPARE(first[1], second[1]);
        for (int field = 2; field < TrackListIndex::searchedFields; ++field)
            QVERIFY(first[size_t(field)].isSharedWith(second[size_t(field)]));
    }

    // The search is set before the tracks, so it must apply once the background index arrives.
    // "song 0001" matches Song 00010 to Song 00019, which gives ten rows, with Song 00010 first in
    // Title ascending order.
    void aLargeListIsIndexedInTheBackground()
    {
        QList<Track> many;
        for (int n = 0; n < int(TrackListModel::backgroundIndexSize) + 10; ++n) {
            Track t;
            t.title = QStringLiteral("Song %1").arg(n, 5, 10, QLatin1Char('0'));
            t.artist = QStringLiteral("Artist %1").arg(n % 17);
            many.append(t);
        }
        TrackListModel model;
        model.setSearchText(QStringLiteral("song 0001"));
        model.setTracks(many);
        // The index is built on the thread pool; its answer may come before this thread looks.
        QTRY_VERIFY(!model.isIndexing());
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.trackAt(0).title, QStringLiteral("Song 00010"));
        // Typing into a large list searches in the background; the rows follow when the answer is there.
        model.setSearchText(QStringLiteral("song 00011"));
        QTRY_COMPARE(model.rowCount(), 1);
        QVERIFY(!model.isSearching());
        // A newer list given meanwhile wins over one still being indexed.
        model.setTracks(many);
        model.setTracks(tracks());
        QVERIFY(!model.isIndexing());
        model.setSearchText(QString());
        QCOMPARE(model.rowCount(), 5);
        // Once the older indexing has ended and its answer has been delivered, the rows are still the newer
        // list's.
        workPool()->waitForDone();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(model.rowCount(), 5);
    }
};

QUENLARK_TEST_MAIN(TestTrackList)
#include "tst_tracklist.moc"
