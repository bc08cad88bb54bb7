/*
 * Tests the Labels browser over albums built in memory: the list's search and counter, how the
 * model groups albums into label rows and how the label filter agrees with them, the figures,
 * genre chips and album order on a label's page, the colours given to format strings, and clicks
 * and the way back on that page. The helpers build albums with distinct titles and hand-made
 * LabelInfo rows, and read back the names a model shows in row order.
 */
#include "core/Text.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/LabelAlbumList.h"
#include "ui/browsers/LabelDetailPanel.h"
#include "ui/browsers/LabelListModel.h"
#include "ui/browsers/LabelListView.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/TextLabel.h"
#include "ui/window/AlbumFilter.h"

#include <QListView>

namespace {

Album album(const QString &label, const QString &artist = QStringLiteral("A"), const QString &date = {},
            std::optional<qint64> dr = std::nullopt, QStringList genres = {})
{
    // Never reset, so every album made in the run gets its own folder and title; the titles()
    // comparisons rely on titles being distinct.
    static int next = 0;
    const QString folder = QStringLiteral("folder%1").arg(++next);
    // Each album has exactly one track, so album and track counts built from these albums are
    // equal.
    return test::AlbumBuilder(folder)
        .title(QStringLiteral("Album %1").arg(next))
        .label(label)
        .artist(artist)
        .date(date)
        .avgDR(dr)
        .genres(genres)
        .tracks({test::TrackBuilder(folder + QStringLiteral("/1.flac"))});
}

// Builds the row by hand, not through LabelListModel::build: the id is the lower-cased name, and
// trackCount adds up each album's tracks.
LabelInfo labelOf(const QList<Album> &albums, const QString &name = QStringLiteral("Polar Records"))
{
    LabelInfo label;
    label.id = name.toLower();
    label.name = name;
    label.albumCount = albums.size();
    label.albums = albums;
    for (const Album &a : albums)
        label.trackCount += a.tracks.size();
    return label;
}

// Returns the names in row order, so the comparisons check the sort order as well as which rows
// pass.
QStringList namesShown(const LabelListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.label(row).name);
    return names;
}

QStringList titles(const QList<Album> &albums)
{
    QStringList list;
    for (const Album &a : albums)
        list.append(a.title);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Album)

// The label list and page without the web: the search, the figures of the header, the chips, the order
// of the albums and a pick.
class TestLabelBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSearchFindsNamesAsWritten_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty keeps all")
            << QString() << QStringList{"4AD", "ecm records", "Polar Records", "Unknown"};
        QTest::newRow("capitals find lower case") << "ECM" << QStringList{"ecm records"};
        QTest::newRow("lower case finds capitals") << "polar" << QStringList{"Polar Records"};
        QTest::newRow("inside the name") << "record" << QStringList{"ecm records", "Polar Records"};
        // The blank is matched as typed, not trimmed: " rec" meets the space before "records" and
        // "Records", while " 4" finds nothing because "4AD" opens its name.
        QTest::newRow("a leading blank") << " rec" << QStringList{"ecm records", "Polar Records"};
        QTest::newRow("a leading blank needs one") << " 4" << QStringList{};
    }
    void theSearchFindsNamesAsWritten()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        // The rows come from the albums' label fields; the second argument, the pick callback, is
        // left empty here.
        LabelListView view({album("Polar Records"), album("ecm records"), album("4AD"), album({})}, {});
        test::typeInto(&view, QStringLiteral("browserSearch"), search);
        QCOMPARE(namesShown(view.model()), shown);
        // The counter gives the number of rows left, and says "labels" even for one.
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")),
                 QStringLiteral("%1 labels").arg(shown.size()));
        // The clear button shows only while the search holds text.
        QCOMPARE(test::part(&view, QStringLiteral("browserClear"))->isVisibleTo(&view), !search.isEmpty());
    }

    void aLabelRowsFilterPassesExactlyItsAlbums()
    {
        const QList<Album> library{album(QStringLiteral("Écoute")), album(QStringLiteral("ECM")),
                                   album(QStringLiteral("Ecoute")), album({}),
                                   album(QStringLiteral("ecm")),    album({})};
        LabelListModel model;
        model.setRows(LabelListModel::build(library));
        // Six albums give three rows: names that differ only in case or accent share a row, and
        // the two unlabelled albums share one.
        QCOMPARE(model.rowCount(), 3);
        for (int row = 0; row < model.rowCount(); ++row) {
            const LabelInfo &label = model.label(row);
            // For each row, the label filter run over the whole library must give the same albums,
            // in the same order, as the row holds.
            QCOMPARE(titles(AlbumFilters::filtered(library, AlbumFilter::labelRow(label.name))),
                     titles(label.albums));
        }
    }

    void theHeaderFigures_data()
    {
        QTest::addColumn<QList<Album>>("albums");
        QTest::addColumn<QString>("years"); // empty: no line
        QTest::addColumn<QString>("avgDR"); // empty: no line
        // A colour of -1 means the test does not check the DR colour.
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("artists"); // empty: no line
        // Undated albums are left out of the range, and the dates show as stored, earliest first:
        // "1975-06-01" sorts before "1980".
        QTest::newRow("years from the dated albums")
            << QList<Album>{album("L", "A", {}), album("L", "A", "1980"), album("L", "A", "1975-06-01")}
            << QStringLiteral("Years: 1975-06-01 \u2013 1980") << QString() << -1 << "Artists: A";
        // Two albums with the same date show that date once, and the artists "A" and "a" show as
        // one.
        QTest::newRow("one date") << QList<Album>{album("L", "A", "2001"), album("L", "a", "2001")}
                                  << "Years: 2001" << QString() << -1 << "Artists: A";
        // The album with no DR is left out of the mean: (8 + 9) / 2 = 8.5, which shows as 8.
        QTest::newRow("mean DR of 8, 9 and none")
            << QList<Album>{album("L", "A", {}, 8), album("L", "A", {}, 9), album("L")} << QString()
            << "Avg DR8" << int(SystemColor::Orange) << "Artists: A";
        // A DR of 0 counts as a value, not as a missing one: (0 + 14) / 2 = 7.
        QTest::newRow("a DR of 0 counts")
            << QList<Album>{album("L", "A", {}, 0), album("L", "A", {}, 14)} << QString() << "Avg DR7"
            << int(SystemColor::Orange) << "Artists: A";
        // These rows pin the colours at the tested values: 14 green, 13 yellow, 8 and 7 orange, 6
        // red.
        QTest::newRow("14 green") << QList<Album>{album("L", "A", {}, 14)} << QString() << "Avg DR14"
                                  << int(SystemColor::Green) << "Artists: A";
        QTest::newRow("13 yellow") << QList<Album>{album("L", "A", {}, 13)} << QString() << "Avg DR13"
                                   << int(SystemColor::Yellow) << "Artists: A";
        QTest::newRow("6 red") << QList<Album>{album("L", "A", {}, 6)} << QString() << "Avg DR6"
                               << int(SystemColor::Red) << "Artists: A";
        QList<Album> ten;
        // The artists are given in reverse order, so the expected line proves that they are
        // sorted.
        for (const char *name : {"J", "I", "H", "G", "F", "E", "D", "C", "B", "A"})
            ten.append(album("L", QString::fromLatin1(name)));
        QTest::newRow("ten artists") << ten << QString() << QString() << -1
                                     << "Artists: A, B, C, D, E, F, G, H, I, J";
        QList<Album> eleven = ten;
        eleven.append(album("L", QStringLiteral("K")));
        // Past ten artists, the line keeps the first ten in order and ends in three dots.
        QTest::newRow("eleven artists")
            << eleven << QString() << QString() << -1 << "Artists: A, B, C, D, E, F, G, H, I, J...";
    }
    void theHeaderFigures()
    {
        QFETCH(QList<Album>, albums);
        QFETCH(QString, years);
        QFETCH(QString, avgDR);
        QFETCH(int, colour);
        QFETCH(QString, artists);
        // Both callbacks are left empty; only the built widgets are read.
        LabelDetailPanel panel(labelOf(albums), {}, {});
        const auto line = [&panel](const QString &name) {
            // A part that was not built reads as an empty string, so an empty expected value means
            // the line is absent, not blank.
            return test::part(&panel, name) ? test::textOf(&panel, name) : QString();
        };
        QCOMPARE(line(QStringLiteral("years")), years);
        QCOMPARE(line(QStringLiteral("avgDR")), avgDR);
        if (colour >= 0)
            QCOMPARE(int(test::part<TextLabel>(&panel, QStringLiteral("avgDR"))->colorRole()), colour);
        QCOMPARE(line(QStringLiteral("artists")), artists);
        // Every album here has one track, so both counts take the same number.
        QCOMPARE(test::textOf(&panel, QStringLiteral("labelCounts")),
                 QStringLiteral("%1 albums \u00b7 %1 tracks").arg(albums.size()));
    }

    void theGenreChips()
    {
        // A label whose albums carry no genres gets no chip row at all.
        LabelDetailPanel bare(labelOf({album("L")}), {}, {});
        QVERIFY(!test::part(&bare, QStringLiteral("genreChips")));

        QStringList many;
        for (int i = 0; i < 25; ++i)
            many.append(QStringLiteral("Genre %1").arg(i, 2, 10, QLatin1Char('0')));
        const QList<Album> albums{album("L", "A", {}, {}, {"rock", "Genre 24"}),
                                  album("L", "A", {}, {}, QStringList{"Rock"} + many)};
        LabelDetailPanel panel(labelOf(albums), {}, {});
        QStringList shown;
        for (ChipLabel *chip : panel.findChildren<ChipLabel *>())
            shown.append(chip->text());
        // There are more genres than kMaxGenres, so the chips stop at that count, and each chip
        // shows its genre in capitals.
        QCOMPARE(shown.size(), LabelDetailPanel::kMaxGenres);
        QCOMPARE(shown.at(0), QStringLiteral("ROCK"));
        QCOMPARE(shown.at(1), QStringLiteral("GENRE 24"));
        QCOMPARE(shown.at(2), QStringLiteral("GENRE 00"));
        // The chips run ROCK, GENRE 24, then GENRE 00 upward, so which genre comes last depends on
        // kMaxGenres.
        QCOMPARE(shown.last(), QStringLiteral("GENRE 17"));
        // Both spellings of rock share one chip, found under the name genre:rock.
        QVERIFY(test::part(&panel, QStringLiteral("genre:rock")));
    }

    void theFormatColours_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("colour");
        // Lower-case flac and mp3 give blue, while upper-case DSF and FLAC give green and MP3
        // alone gives orange.
        QTest::newRow("lower-case flac and mp3 blue") << "flac / mp3" << int(SystemColor::Blue);
        QTest::newRow("DSF and FLAC green") << "DSF / FLAC" << int(SystemColor::Green);
        QTest::newRow("MP3 orange") << "MP3" << int(SystemColor::Orange);
    }
    void theFormatColours()
    {
        QFETCH(QString, format);
        QFETCH(int, colour);
        QCOMPARE(int(DisplayRules::formatColor(format)), colour);
    }

    void albumsInDateOrder()
    {
        const QList<Album> albums{album("L", "A", "2001-01-01"), album("L", "A", "2001"),
                                  album("L", "A", "1999-12-31"), album("L", "B", "2001"),
                                  album("L", "A", {})};
        // Expected order: the undated album first, then 1999-12-31, then the two albums dated
        // "2001" (artist A before B), and "2001-01-01" last, after the bare year.
        const QList<Album> ordered = LabelDetailPanel::inDateOrder(albums);
        QCOMPARE(titles(ordered), (QStringList{albums[4].title, albums[2].title, albums[1].title,
                                               albums[3].title, albums[0].title}));
        LabelDetailPanel panel(labelOf(albums), {}, {});
        // The page's album list shows the same order as inDateOrder.
        QCOMPARE(titles(panel.albumList()->albums()), titles(ordered));
    }

    void anAlbumAnywhereInItsRowReportsTheLabelOnce()
    {
        // After date ordering, the 2021 album sits in row 1 of the page's list.
        const QList<Album> albums{album("Polar Records", "A", "2015"), album("Polar Records", "A", "2021")};
        QList<QPair<QString, QString>> picks;
        int plays = 0;
        LabelListView view(albums, [&picks](const LabelInfo &label, const Album &a) {
            picks.append({label.name, a.id});
        });
        // The window's queue, which the page never asks to play.
        QObject::connect(new QueueRequests(&view), &QueueRequests::playFileRequested, &view,
                         [&plays](const QString &) { ++plays; });
        view.resize(600, 700);
        view.show();
        view.selectRow(0);
        LabelDetailPanel *panel = view.detailPanel();
        // The detail panel may not exist or be visible right after the pick, so the check retries.
        QTRY_VERIFY(panel && panel->isVisible());
        LabelAlbumList *list = panel->albumList();
        // Three points inside row 1, which spans rowHeight to 2 × rowHeight: near the left edge,
        // near the right edge, and 3 pixels above its bottom.
        for (const QPoint &at :
             {QPoint(20, list->rowHeight() + 10), QPoint(list->width() - 5, list->rowHeight() + 20),
              QPoint(list->width() / 2, list->rowHeight() * 2 - 3)}) {
            picks.clear();
            QTest::mouseClick(list, Qt::LeftButton, {}, at);
            // Each click reports the pick once, with the label's name and the 2021 album's id.
            QCOMPARE(picks.size(), 1);
            QCOMPARE(picks.first(), qMakePair(QStringLiteral("Polar Records"), albums[1].id));
        }
        QCOMPARE(plays, 0);
    }

    // The page keeps the copy of the label taken at the pick while the library changes under it (counts,
    // facts, genres, albums); the way back keeps the search, and picking the label again shows it as the
    // library holds it now.
    void thePageKeepsItsCopyAndBackKeepsTheSearch()
    {
        const Album first = album("Polar Records");
        LabelListView view({first, album("Driftwood")}, {});
        view.resize(600, 700);
        view.show();
        test::typeInto(&view, QStringLiteral("browserSearch"), QStringLiteral("po"));
        view.selectRow(0);
        LabelDetailPanel *panel = view.detailPanel();
        // The search "po" leaves Polar Records alone in row 0, and its page starts with one album.
        QCOMPARE(panel->label().albumCount, 1);

        // The new library adds a second Polar Records album with another artist, a date, a DR of
        // 12 and the genre Jazz.
        view.setAlbums({first, album("Polar Records", QStringLiteral("B"), QStringLiteral("1999"), 12,
                                     {QStringLiteral("Jazz")})});
        // The rows have taken the new library: the page has had its chance to change.
        QTRY_COMPARE(view.model().label(0).albumCount, 2);
        // The same panel stays open and still shows the one-album copy: it has no avgDR line,
        // since the first album has no DR, and no Jazz chip.
        QCOMPARE(view.detailPanel(), panel);
        QCOMPARE(panel->label().albumCount, 1);
        QCOMPARE(panel->albumList()->albums().size(), 1);
        QCOMPARE(test::textOf(panel, QStringLiteral("labelCounts")), Text::albumsAndTracks(1, 1));
        QCOMPARE(test::textOf(panel, QStringLiteral("artists")), QStringLiteral("Artists: A"));
        QVERIFY(!test::part(panel, QStringLiteral("avgDR")));
        QVERIFY(!test::part(panel, QStringLiteral("genre:Jazz")));

        // The way back returns to the list with the search text and its count kept.
        test::click(panel, QStringLiteral("labelsBack"));
        QTRY_VERIFY(view.page()->list()->isVisible());
        QCOMPARE(view.page()->searchText(), QStringLiteral("po"));
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("1 labels"));

        // Picking the row again builds a new page from the current row: two albums, two tracks,
        // and a mean DR of 12 from the only album that has one.
        view.selectRow(0);
        panel = view.detailPanel();
        QVERIFY(panel);
        QCOMPARE(test::textOf(panel, QStringLiteral("labelCounts")), Text::albumsAndTracks(2, 2));
        QCOMPARE(test::textOf(panel, QStringLiteral("avgDR")), QStringLiteral("Avg DR12"));
        QVERIFY(test::part(panel, QStringLiteral("genre:Jazz")));
    }
};

QUENLARK_TEST_MAIN(TestLabelBrowser)
#include "tst_labelbrowser.moc"
