/*
 * Tests the composer browser over an in-memory library. It covers ComposerListView's search, count
 * and clear button, ComposerListModel's grouping of tracks under composer keys, the detail panel's
 * figures, and how an open panel follows library changes. It also covers CompositionList's
 * duration and DR texts and its play button. library() supplies one accented name written two
 * ways, a field naming two composers, an empty composer and a one-word name. The widgets are found
 * through the WidgetLookup helpers by object name, so names such as browserSearch and stat:Tracks
 * are part of what these tests fix.
 */
#include "core/LibraryModel.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/browsers/ArtistHeader.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/ComposerDetailPanel.h"
#include "ui/browsers/ComposerListModel.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/CompositionList.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/QueueRequests.h"

#include <QListView>
#include <QSignalSpy>

namespace {

// The file path is album/title.flac, or loose/title.flac when there is no album. Every library
// track has its own title and so its own file, which lets the play-button test tell rows apart.
Track track(const QString &composer, const QString &title, const QString &artist = {},
            const QString &album = {}, const QString &genre = {}, double duration = 0)
{
    return test::TrackBuilder(
               QStringLiteral("%1/%2.flac").arg(album.isEmpty() ? QStringLiteral("loose") : album, title))
        .composer(composer)
        .title(title)
        .artist(artist)
        .album(album)
        .genre(genre)
        .duration(duration);
}

Album albumOf(const QString &folder, QList<Track> tracks)
{
    return test::AlbumBuilder(folder).title(folder).tracks(tracks);
}

// Bach, Dvořák written two ways, a field naming two composers, and a name without a space.
QList<Album> library()
{
    // The track with an empty composer is missing from the empty-search list of four names, so a
    // blank composer gets no row.
    return {
        albumOf(QStringLiteral("a"),
                {track(QStringLiteral("Johann Sebastian Bach"), QStringLiteral("Air"),
                       QStringLiteral("Hilary Hahn"), QStringLiteral("Suites"), QStringLiteral("Baroque")),
                 track(QStringLiteral("Antonín Dvořák"), QStringLiteral("Largo"), QStringLiteral("Berliner"),
                       QStringLiteral("New World"))}),
        albumOf(QStringLiteral("b"), {track(QStringLiteral("Antonin Dvorak"), QStringLiteral("Humoresque")),
                                      track(QStringLiteral("Bach; Busoni"), QStringLiteral("Chaconne")),
                                      track(QString(), QStringLiteral("Untitled")),
                                      track(QStringLiteral("Vangelis"), QStringLiteral("Chariots"))}),
    };
}

// Reads the names in the model's current row order, which is the filtered and sorted order the
// view shows.
QStringList namesShown(const ComposerListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.composer(row).name);
    return names;
}

QStringList titles(const TrackSelection &tracks)
{
    QStringList list;
    for (const Track &t : tracks.toList())
        list.append(t.title);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(Track)
Q_DECLARE_METATYPE(std::optional<qint64>)

// The composer list and page without the web: the search, the grouping, the figures and the rows.
class TestComposerBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The search is a case-insensitive substring test on names as written. BACH finds both Bach
    // rows, dvorak misses the accented spelling, and a single space keeps only names that contain
    // one, which drops Vangelis. An empty search keeps every row in name order, and the two Dvořák
    // spellings appear as one row, under the accented name.
    void theSearchFindsNamesAsWritten_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty keeps all in name order")
            << QString()
            << QStringList{"Antonín Dvořák", "Bach; Busoni", "Johann Sebastian Bach", "Vangelis"};
        QTest::newRow("capitals find the name")
            << "BACH" << QStringList{"Bach; Busoni", "Johann Sebastian Bach"};
        QTest::newRow("accents are not folded") << "dvorak" << QStringList{};
        QTest::newRow("a single space keeps names with one")
            << " " << QStringList{"Antonín Dvořák", "Bach; Busoni", "Johann Sebastian Bach"};
        QTest::newRow("nothing found") << "zz" << QStringList{};
    }
    void theSearchFindsNamesAsWritten()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        ComposerListView view(library());
        test::typeInto(&view, QStringLiteral("browserSearch"), search);
        QCOMPARE(namesShown(view.model()), shown);
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")),
                 QStringLiteral("%1 composers").arg(shown.size()));
        // The clear button is visible only while the search is not empty; isVisibleTo answers
        // without showing the view.
        QCOMPARE(test::part(&view, QStringLiteral("browserClear"))->isVisibleTo(&view), !search.isEmpty());
    }

    void namesDifferingInAccentsShareOneRowAndOnePage()
    {
        ComposerListModel model;
        model.setRows(ComposerListModel::build(library()));
        // Row 0 is the merged Dvořák row: both spellings' tracks, in library order, Largo then
        // Humoresque.
        const ComposerInfo dvorak = model.composer(0);
        QCOMPARE(dvorak.trackCount, 2);
        QCOMPARE(titles(model.tracksOf(dvorak.id)), (QStringList{"Largo", "Humoresque"}));
        // A field naming two composers is a composer of its own, with only its own tracks.
        const ComposerInfo pair = model.composer(1);
        QCOMPARE(titles(model.tracksOf(pair.id)), QStringList{"Chaconne"});
        QCOMPARE(titles(model.tracksOf(model.composer(2).id)), QStringList{"Air"});
        // An unknown key gives an empty selection.
        QVERIFY(model.tracksOf(QStringLiteral("nobody")).isEmpty());
        // The index and the rows agree with the library's own grouping.
        const QList<ComposerInfo> rows = LibraryModel::allComposers(library());
        for (int row = 0; row < rows.size(); ++row) {
            QCOMPARE(model.composer(row).id, rows[row].id);
            QCOMPARE(model.tracksOf(rows[row].id).size(), rows[row].trackCount);
        }
    }

    void aRowOpensThePageAndBackKeepsTheSearch()
    {
        ComposerListView view(library());
        // The view is sized and shown so that visualRect gives real geometry. Under the search
        // bach, row 1 is the full Bach name, because row 0 is the two-composer field.
        view.resize(600, 500);
        view.show();
        test::typeInto(&view, QStringLiteral("browserSearch"), QStringLiteral("bach"));
        QListView *list = view.page()->list();
        const QRect rect = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        ComposerDetailPanel *panel = view.detailPanel();
        QVERIFY(panel);
        QCOMPARE(panel->composer().name, QStringLiteral("Johann Sebastian Bach"));
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(!list->isVisible());

        // Going back destroys the panel, so detailPanel() becomes null, while the search text and
        // its count of two survive.
        test::click(panel, QStringLiteral("composersBack"));
        QTRY_VERIFY(list->isVisible());
        QVERIFY(!view.detailPanel());
        QCOMPARE(view.page()->searchText(), QStringLiteral("bach"));
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("2 composers"));
    }

    void anOpenPageFollowsTheLibraryByItsKey()
    {
        ComposerListView view(library());
        // selectRow opens the panel without a click and without showing the view.
        view.selectRow(0);
        ComposerDetailPanel *panel = view.detailPanel();
        QCOMPARE(panel->tracks().size(), 2);

        // Dropping the second track of album a removes Largo. Retagging Humoresque's genre checks
        // that the header's genres are worked out again from the new library and not kept from
        // before.
        QList<Album> fewer = library();
        fewer[0].tracks.removeAt(1); // one Dvořák track gone
        fewer[1].tracks[0].genre = QStringLiteral("Romantic");
        // setAlbums keeps the same panel object, found again by the composer's key, and refreshes
        // its tracks and its row.
        view.setAlbums(fewer);
        QCOMPARE(view.detailPanel(), panel);
        QCOMPARE(titles(panel->tracks()), QStringList{"Humoresque"});
        // The composer's own row follows too: the header shows the library's genres of their tracks.
        QCOMPARE(panel->composer().trackCount, 1);
        QCOMPARE(panel->composer().genres, QStringList{"Romantic"});
        QCOMPARE(test::textOf(panel, QStringLiteral("compositionsTitle")),
                 QStringLiteral("Compositions (1 tracks)"));

        // Removing the last track leaves the panel open with empty figures: 0 tracks, 0 albums, 0
        // min, and no Performers stat at all.
        fewer[1].tracks.removeAt(0);
        view.setAlbums(fewer);
        QCOMPARE(view.detailPanel(), panel);
        QVERIFY(panel->tracks().isEmpty());
        QCOMPARE(panel->composer().trackCount, 0);
        QVERIFY(panel->composer().genres.isEmpty());
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Tracks")), QStringLiteral("0"));
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Albums")), QStringLiteral("0"));
        QCOMPARE(test::textOf(panel, QStringLiteral("stat:Total duration")), QStringLiteral("0 min"));
        QVERIFY(!test::part(panel, QStringLiteral("stat:Performers")));
        QCOMPARE(test::textOf(panel, QStringLiteral("compositionsTitle")),
                 QStringLiteral("Compositions (0 tracks)"));
    }

    // Each row gives the expected Albums, Total duration and Performers texts; an empty performers
    // value means the stat must be missing.
    void theFiguresOfTheTracks_data()
    {
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<QString>("albums");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("performers"); // empty: no row
        const auto by = [](const QString &artist, const QString &album, double seconds = 0) {
            return track(QStringLiteral("X"), QStringLiteral("t"), artist, album, {}, seconds);
        };
        // Performers lists at most five distinct artists in code-point order, so capitals sort
        // first: B, D, a, c, e, with f cut.
        QTest::newRow("six performers: the first five in code-point order")
            << QList<Track>{by("f", "A"), by("e", "A"), by("D", "A"),
                            by("c", "A"), by("B", "A"), by("a", "A")}
            << "1"
            << "0 min"
            << "B, D, a, c, e";
        // Empty artists are skipped. The durations 30 + 29 = 59 s show as 0 min, so partial
        // minutes are dropped.
        QTest::newRow("empty artists add none") << QList<Track>{by({}, "A", 30), by("Solo", "A", 29)} << "1"
                                                << "0 min"
                                                << "Solo";
        QTest::newRow("all without an artist") << QList<Track>{by({}, "A")} << "1"
                                               << "0 min" << QString();
        // Albums are counted by distinct title, with case kept. Live twice counts once, live
        // counts again and the empty title counts once, which gives 3.
        QTest::newRow("same title in two folders is one album; an empty title is one too")
            << QList<Track>{by("x", "Live"), by("x", "Live"), by("x", {}), by("x", "live")} << "3"
            << "0 min"
            << "x";
        // 1800 + 1800 = 3600 s is shown as 1h 0min.
        QTest::newRow("an hour") << QList<Track>{by("x", "A", 1800), by("x", "A", 1800)} << "1"
                                 << "1h 0min"
                                 << "x";
    }
    void theFiguresOfTheTracks()
    {
        QFETCH(QList<Track>, tracks);
        QFETCH(QString, albums);
        QFETCH(QString, duration);
        QFETCH(QString, performers);
        // The composer's track count equals the tracks given, with no genres; the panel is built
        // directly, outside any list view.
        ComposerInfo composer{QStringLiteral("x"), QStringLiteral("X"), tracks.size(), {}};
        ComposerDetailPanel panel(composer, TrackSelection::of(tracks), {});
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Tracks")), QString::number(tracks.size()));
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Albums")), albums);
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Total duration")), duration);
        if (performers.isEmpty())
            QVERIFY(!test::part(&panel, QStringLiteral("stat:Performers")));
        else
            QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Performers")), performers);
    }

    void theFiguresOfManyTracksArriveFromThePoolAndTheNewestWin()
    {
        QList<Track> many;
        // Going past kPoolThreshold moves the figures to background work. The artists cycle p0 to
        // p6 and the albums a0 to a39, which gives 40 albums and p0 to p4 as the first five
        // performers.
        for (int i = 0; i < ComposerDetailPanel::kPoolThreshold + 500; ++i)
            many.append(track(QStringLiteral("X"), QStringLiteral("t"), QStringLiteral("p%1").arg(i % 7),
                              QStringLiteral("a%1").arg(i % 40), {}, 10));
        ComposerInfo composer{QStringLiteral("x"), QStringLiteral("X"), many.size(), {}};
        ComposerDetailPanel panel(composer, TrackSelection::of(many), {});
        QSignalSpy shown(&panel, &ComposerDetailPanel::statsShown);
        // QTRY because the figures from the pool arrive asynchronously.
        QTRY_COMPARE(test::textOf(&panel, QStringLiteral("stat:Tracks")), QString::number(many.size()));
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Albums")), QStringLiteral("40"));
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Performers")),
                 QStringLiteral("p0, p1, p2, p3, p4"));

        // Figures still being worked out for older tracks never replace those of newer ones.
        shown.clear();
        // A large selection, then three tracks whose figures appear at once, then another large
        // one. The test waits for two statsShown signals and then expects the figures of the last
        // selection, so no earlier result may overwrite them.
        panel.setTracks(TrackSelection::of(many + many));
        panel.setTracks(TrackSelection::of(many.mid(0, 3)));
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Tracks")), QStringLiteral("3"));
        panel.setTracks(TrackSelection::of(many + many));
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(test::textOf(&panel, QStringLiteral("stat:Tracks")), QString::number(2 * many.size()));
    }

    void aTrackRowShowsItsDurationAndDR_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<std::optional<qint64>>("dr");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("drText");
        QTest::addColumn<int>("colour");
        // Durations are cut to whole seconds as m:ss, so 61.9 gives 1:01 and 59.99 gives 0:59, and
        // a zero duration gives empty text. DR is shown as DRn, with green at 14, yellow at 13,
        // orange at 9 and red at 6. DR 0 or no DR gives no text, and a colour of -1 skips the
        // colour check.
        QTest::newRow("61.9 s, DR14 green") << 61.9 << std::optional<qint64>(14) << "1:01"
                                            << "DR14" << int(SystemColor::Green);
        QTest::newRow("DR13 yellow") << 3.0 << std::optional<qint64>(13) << "0:03"
                                     << "DR13" << int(SystemColor::Yellow);
        QTest::newRow("DR9 orange") << 600.0 << std::optional<qint64>(9) << "10:00"
                                    << "DR9" << int(SystemColor::Orange);
        QTest::newRow("DR6 red") << 59.99 << std::optional<qint64>(6) << "0:59"
                                 << "DR6" << int(SystemColor::Red);
        QTest::newRow("no duration, DR 0") << 0.0 << std::optional<qint64>(0) << ""
                                           << "" << -1;
        QTest::newRow("no DR") << 1.0 << std::optional<qint64>() << "0:01"
                               << "" << -1;
    }
    void aTrackRowShowsItsDurationAndDR()
    {
        QFETCH(double, seconds);
        QFETCH(std::optional<qint64>, dr);
        QFETCH(QString, duration);
        QFETCH(QString, drText);
        QFETCH(int, colour);
        Track t = track(QStringLiteral("X"), QStringLiteral("t"));
        t.duration = seconds;
        t.dr = dr;
        QCOMPARE(CompositionList::durationText(t), duration);
        QCOMPARE(CompositionList::drText(t), drText);
        // Only rows with a colour dereference dr, so the row with no DR never reads an empty
        // optional.
        if (colour >= 0)
            QCOMPARE(int(DisplayRules::drColor(int(*dr))), colour);
    }

    void thePlayButtonPlaysExactlyItsTrack()
    {
        QList<Track> played;
        const QList<Track> tracks = LibraryModel::allTracks(library());
        CompositionList list(TrackSelection::of(tracks));
        // QueueRequests is parented to the list. The lambda records each requested file as a track
        // built from that path, so the test sees exactly what a click asked to play.
        QObject::connect(new QueueRequests(&list), &QueueRequests::playFileRequested, &list,
                         [&played](const QString &file) { played.append(test::TrackBuilder(file)); });
        list.resize(500, list.sizeHint().height());
        list.show();
        // A click in row 2's play button must request row 2's file and nothing else.
        QTest::mouseClick(&list, Qt::LeftButton, {}, list.playButtonRect(2).center());
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().file, tracks.at(2).file);
        // The rest of the row plays nothing.
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(300, list.playButtonRect(2).center().y()));
        QCOMPARE(played.size(), 1);
    }

    void theHeaderTakesTheTracksGenresOnly()
    {
        // Seven genres are given and the header keeps the first six in the order given. With no
        // picture, the portrait still takes its kPictureSide square.
        ComposerInfo composer{QStringLiteral("x"),
                              QStringLiteral("X"),
                              1,
                              {"Baroque", "Chamber", "Choral", "Opera", "Organ", "Sacred", "Song"}};
        ComposerDetailPanel panel(composer, {}, {});
        QCOMPARE(panel.headerModel().tags,
                 (QStringList{"Baroque", "Chamber", "Choral", "Opera", "Organ", "Sacred"}));
        QVERIFY(!panel.header()->portrait()->hasPicture());
        QCOMPARE(panel.header()->portrait()->sizeHint(),
                 QSize(ComposerDetailPanel::kPictureSide, ComposerDetailPanel::kPictureSide));
    }
};

QUENLARK_TEST_MAIN(TestComposerBrowser)
#include "tst_composerbrowser.moc"
