/*
 * Tests the artist browser: the text filter over artist names, the list view with its count and
 * clear button, the detail page that keeps its own copy of the picked artist, grouping of large
 * libraries on the work pool, the library figures and their text forms, and the header model built
 * from MusicBrainz, Last.fm and Wikipedia findings. The helpers at the top build albums with their
 * own folders and an artist whose figures can be worked out in advance. Tests that cross a pool
 * threshold do not read results at once. They wait on a signal, a QTRY loop or the pool itself.
 */
#include "core/WorkPool.h"
#include "support/AlbumBuilder.h"
#include "support/EventLoop.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistHeaderModel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/BrowserFilter.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/BrowserRowsLoader.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/LibraryStatsSection.h"

#include <QListView>
#include <QSignalSpy>
#include <QThreadPool>

namespace {

// Builds one album for the given artist. The static counter gives each call its own folder and
// title: the third call in the process makes "folder3" and "Album 3", so two albums by one artist
// never collide. One track is made per file, taking the duration at the same index.
Album album(const QString &artist, const QString &date = {}, std::optional<qint64> dr = std::nullopt,
            QStringList genres = {}, QStringList files = {}, QList<double> durations = {})
{
    // Never reset, so the numbers keep rising across tests and no test may rely on a particular
    // one.
    static int next = 0;
    ++next;
    QList<Track> tracks;
    for (qsizetype i = 0; i < files.size(); ++i)
        tracks << test::TrackBuilder(files[i]).duration(i < durations.size() ? durations[i] : 0);
    return test::AlbumBuilder(QStringLiteral("folder%1").arg(next))
        .title(QStringLiteral("Album %1").arg(next))
        .artist(artist)
        .date(date)
        .avgDR(dr)
        .genres(genres)
        .tracks(tracks);
}

// An artist of `albumCount` albums of ten 90-second tracks: FLAC and MP3 albums in turn, dated 1990 to
// 1999 in turn, with DR 10 and 11 in turn.
ArtistInfo prolificArtist(int albumCount)
{
    ArtistInfo artist;
    // The id and the name are the same text.
    artist.id = artist.name = QStringLiteral("Prolific Ensemble");
    for (int i = 0; i < albumCount; ++i) {
        QStringList files;
        for (int t = 0; t < 10; ++t)
            files << QStringLiteral("p%1/%2.%3")
                         .arg(i)
                         .arg(t)
                         .arg(i % 2 ? QStringLiteral("mp3") : QStringLiteral("flac"));
        // Album i is MP3 when i is odd and FLAC otherwise, dated 1990 + i % 10, with DR 10 or 11
        // in turn. Two albums give the period 1990 to 1991, while ten or more cover 1990 to 1999.
        artist.albums << album(artist.name, QString::number(1990 + i % 10), 10 + i % 2, {}, files,
                               QList<double>(10, 90.0));
    }
    // The counts are set by hand to match the albums just built, ten tracks each.
    artist.albumCount = albumCount;
    artist.trackCount = albumCount * 10;
    return artist;
}

// Reads the artist names in the order the model's rows present them.
QStringList namesShown(const ArtistListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.artist(row).name);
    return names;
}

// A MusicBrainz record with type, area and begin date. The header cases copy it and then change
// only a life span, an id or a cleared field.
MBArtistInfo mbArtist()
{
    MBArtistInfo artist;
    artist.id = QStringLiteral("5b11f4ce-a62d-471e-81fc-a69a8278c7da");
    artist.type = QStringLiteral("Group");
    artist.area = QStringLiteral("Norway");
    artist.beginDate = QStringLiteral("2009");
    return artist;
}

// One header-model row: the inputs, and the texts expected for chips, tags, listeners and links.
struct HeaderCase {
    ArtistHeaderModel::Inputs inputs;
    QStringList chips;
    QStringList tags;
    QString listeners;
    QStringList links;
    QString biographySource; // empty: no Biography
};

} // namespace

// Lets a whole HeaderCase travel as one QTest data column.
Q_DECLARE_METATYPE(HeaderCase)

class TestArtistBrowser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a search and the names expected, in the order of the names list in the test
    // below.
    void filterKeepsNamesHoldingTheText_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // The same name as the first, with é spelled as e plus a combining acute accent.
        const QString decomposed = QStringLiteral("Cafe\u0301 Tacvba");
        QTest::newRow("empty keeps all in order")
            << QString() << QStringList{"Café Tacvba", "Los Lobos", "Nova Lux", decomposed};
        QTest::newRow("capitals find lower case") << "CAF" << QStringList{"Café Tacvba", decomposed};
        // Not even the decomposed name matches, though its raw text begins with "Cafe". The key
        // must therefore join e and the accent into é, as the last row also shows.
        QTest::newRow("no accent folding") << "cafe" << QStringList{};
        // Every name holds a space, and the search text is not trimmed, so all four stay.
        QTest::newRow("a single space")
            << " " << QStringList{"Café Tacvba", "Los Lobos", "Nova Lux", decomposed};
        QTest::newRow("leading space is part of the text") << " lux" << QStringList{"Nova Lux"};
        QTest::newRow("trailing space is part of the text") << "lux " << QStringList{};
        QTest::newRow("precomposed finds decomposed")
            << QStringLiteral("caf\u00e9") << QStringList{"Café Tacvba", decomposed};
    }

    // Makes one key per name, as the browser does, then maps each matching row index back to its
    // name. The "empty" row shows the rows come back in list order.
    void filterKeepsNamesHoldingTheText()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        const QStringList names{QStringLiteral("Café Tacvba"), QStringLiteral("Los Lobos"),
                                QStringLiteral("Nova Lux"), QStringLiteral("Cafe\u0301 Tacvba")};
        QStringList keys;
        for (const QString &name : names)
            keys.append(BrowserFilter::key(name));
        QStringList kept;
        for (int row : BrowserFilter::matching(keys, search))
            kept.append(names[row]);
        QCOMPARE(kept, shown);
    }

    // Four albums carry three names once case is ignored. "Nova Lux" and "nova lux" become one
    // artist with two albums, and the rows are sorted by name. The count is not made singular, so
    // one row reads "1 artists".
    void theListCountsWhatItShowsAndTheClearButtonFollowsTheText()
    {
        ArtistListView view({album(QStringLiteral("Nova Lux")), album(QStringLiteral("Los Lobos")),
                             album(QStringLiteral("nova lux")), album(QStringLiteral("Aurora"))},
                            {});
        view.resize(400, 500);
        view.show();
        // With so few albums the rows are ready without waiting, unlike the large-library test.
        QVERIFY(view.isReady());
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("3 artists"));
        QVERIFY(!test::shown(&view, QStringLiteral("browserClear")));
        QCOMPARE(namesShown(view.model()), (QStringList{"Aurora", "Los Lobos", "Nova Lux"}));
        // Row 2 is Nova Lux, holding both the "Nova Lux" and "nova lux" albums.
        QCOMPARE(view.model().artist(2).albumCount, 2);

        test::typeInto(&view, QStringLiteral("browserSearch"), QStringLiteral("LOB"));
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("1 artists"));
        QCOMPARE(namesShown(view.model()), QStringList{"Los Lobos"});
        QVERIFY(test::shown(&view, QStringLiteral("browserClear")));

        // Clearing empties the search, brings back all three rows and hides the button again.
        test::click(&view, QStringLiteral("browserClear"));
        QCOMPARE(view.page()->searchText(), QString());
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("3 artists"));
        QVERIFY(!test::shown(&view, QStringLiteral("browserClear")));
    }

    // The page keeps the copy of the artist taken at the pick while the library changes under it, and a pick
    // in its discography hands on that copy; the way back keeps the search, and picking the artist again
    // shows them as the library holds them now.
    void thePageKeepsItsCopyAndBackKeepsTheSearch()
    {
        // Dated 1990, with no DR and one FLAC track; its id finds its tile later.
        const Album first =
            album(QStringLiteral("Nova Lux"), QStringLiteral("1990"), std::nullopt, {}, {"n1/1.flac"});
        QList<ArtistInfo> picked;
        ArtistListView view({first, album(QStringLiteral("Los Lobos"))},
                            [&picked](const ArtistInfo &artist, const Album &) { picked << artist; });
        view.resize(600, 700);
        view.show();
        // After "nova" only one row is left, so row 0 is Nova Lux.
        test::typeInto(&view, QStringLiteral("browserSearch"), QStringLiteral("nova"));
        view.selectRow(0);
        ArtistDetailPanel *panel = view.detailPanel();
        QVERIFY(panel);

        // The new library adds a second Nova Lux album with DR 12, which the open page must not
        // take.
        view.setAlbums({first,
                        album(QStringLiteral("Nova Lux"), QStringLiteral("1999"), 12, {}, {"n2/1.flac"}),
                        album(QStringLiteral("Los Lobos"))});
        // The rows have taken the new library: the page has had its chance to change.
        QTRY_COMPARE(view.model().artist(0).albumCount, 2);
        QCOMPARE(view.detailPanel(), panel);
        // The copy still has one album, and with no DR among its albums the Average DR stat is
        // absent.
        QCOMPARE(panel->artist().albumCount, 1);
        QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (1 albums)"));
        QCOMPARE(test::textOf(panel->stats(), QStringLiteral("stat:Albums")), QStringLiteral("1"));
        QVERIFY(!test::part(panel->stats(), QStringLiteral("stat:Average DR")));
        QCOMPARE(panel->discography()->model()->rowCount(), 1);
        AlbumGridView *grid = panel->discography();
        QTRY_VERIFY(grid->isVisible());
        // Brings the tile on screen so the click lands on it.
        panel->scrollArea()->ensureWidgetVisible(grid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->tileRect(first.id).center());
        QCOMPARE(picked.size(), 1);
        // The callback gets the page's one-album copy, not the library's two albums.
        QCOMPARE(picked.first().albumCount, 1);

        test::click(panel, QStringLiteral("artistsBack"));
        QTRY_VERIFY(view.page()->list()->isVisible());
        QCOMPARE(view.page()->searchText(), QStringLiteral("nova"));
        QCOMPARE(test::textOf(&view, QStringLiteral("browserCount")), QStringLiteral("1 artists"));

        // Picking again reads the current library: two albums, and now an Average DR from the DR
        // 12 album.
        view.selectRow(0);
        panel = view.detailPanel();
        QVERIFY(panel);
        QCOMPARE(test::textOf(panel, QStringLiteral("discographyTitle")),
                 QStringLiteral("Discography (2 albums)"));
        QCOMPARE(test::textOf(panel->stats(), QStringLiteral("stat:Albums")), QStringLiteral("2"));
        QVERIFY(test::part(panel->stats(), QStringLiteral("stat:Average DR")));
    }

    // Both libraries hold one album more than kPoolThreshold, so grouping goes to the pool and the
    // view is not ready at first. The second library is set before the first grouping ends. Only
    // its seven names, from i % 7, may show, not the ten of the first.
    void aLargeLibraryIsGroupedOffTheGuiThreadAndTheLatestLibraryWins()
    {
        QList<Album> first;
        QList<Album> second;
        for (int i = 0; i < BrowserRowsLoader::kPoolThreshold + 1; ++i) {
            first.append(album(QStringLiteral("First %1").arg(i % 10)));
            second.append(album(QStringLiteral("Second %1").arg(i % 7)));
        }
        ArtistListView view(first, {});
        QVERIFY(!view.isReady());
        view.setAlbums(second);
        QSignalSpy ready(&view, &ArtistListView::rowsReady);
        // Up to 20 s for the pooled grouping to deliver its rows.
        QVERIFY(ready.wait(20000));
        QCOMPARE(view.model().rowCount(), 7);
        QVERIFY(view.model().artist(0).name.startsWith(QLatin1String("Second")));
    }

    // Two albums stay under the panel's threshold, so the figures exist at construction. The
    // second row's albums of ten tracks give about kPoolThreshold + 200 tracks, which sends the
    // work to the pool. Durations are albums × 10 × 90 s: two albums give 1800 s, "30 min". The
    // "30h 0min" is 108000 s, which is 120 albums.
    void theArtistPageShowsItsFiguresAtOnceOrWhenThePoolHasWorkedThemOut_data()
    {
        QTest::addColumn<int>("albums");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("period");
        QTest::newRow("a few tracks: at once")
            << 2 << true << QStringLiteral("30 min") << QStringLiteral("1990 \u2013 1991");
        QTest::newRow("many tracks: from the pool")
            << int(ArtistDetailPanel::kPoolThreshold / 10 + 20) << false << QStringLiteral("30h 0min")
            << QStringLiteral("1990 \u2013 1999");
    }

    void theArtistPageShowsItsFiguresAtOnceOrWhenThePoolHasWorkedThemOut()
    {
        QFETCH(int, albums);
        QFETCH(bool, atOnce);
        QFETCH(QString, duration);
        QFETCH(QString, period);
        ArtistDetailPanel panel(
            prolificArtist(albums), [] {}, [](const Album &) {});
        // statsShown counts the deliveries from the pool: none in the at-once row, one otherwise.
        QSignalSpy shown(&panel, &ArtistDetailPanel::statsShown);
        QCOMPARE(panel.stats() != nullptr, atOnce);
        QTRY_VERIFY(panel.stats());
        QCOMPARE(shown.size(), atOnce ? 0 : 1);
        LibraryStatsSection *stats = panel.stats();
        QCOMPARE(test::textOf(stats, QStringLiteral("stat:Albums")), QString::number(albums));
        QCOMPARE(test::textOf(stats, QStringLiteral("stat:Tracks")), QString::number(albums * 10));
        QCOMPARE(test::textOf(stats, QStringLiteral("stat:Total duration")), duration);
        QCOMPARE(test::textOf(stats, QStringLiteral("stat:Period")), period);
        // Both rows hold FLAC and MP3 albums.
        QCOMPARE(test::textOf(stats, QStringLiteral("stat:Formats")), QStringLiteral("FLAC, MP3"));
        QCOMPARE(test::textOf(stats, QStringLiteral("drText")), QStringLiteral("DR10"));
    }

    // The panel is destroyed while its figures are still being worked out. The test then lets the
    // pool finish and its queued delivery pass with no panel left to receive it.
    void anArtistPageClosedBeforeItsFiguresComeIsLeftAlone()
    {
        auto panel = std::make_unique<ArtistDetailPanel>(
            prolificArtist(int(ArtistDetailPanel::kPoolThreshold / 10 + 20)), [] {}, [](const Album &) {});
        QVERIFY(!panel->stats());
        panel.reset();
        // The figures are worked out and their delivery has passed.
        workPool()->waitForDone();
        QVERIFY(test::queuedCallsDelivered());
    }

    // Four albums by A. The first is dated 1975-03-01 with DR 14. The second is dated 1975 with DR
    // 13 and a FLAC and an MP3 track. The third has no date and no DR. The fourth has no tracks at
    // all.
    void libraryFigures()
    {
        const QList<Album> albums{
            album(QStringLiteral("A"), QStringLiteral("1975-03-01"), 14, {"Rock", "Pop"}, {"a/1.flac"},
                  {1800}),
            album(QStringLiteral("A"), QStringLiteral("1975"), 13, {"rock"}, {"b/1.flac", "b/2.mp3"},
                  {1799.5, 0.5}),
            album(QStringLiteral("A"), QString(), std::nullopt, {}, {"c/1.flac"}, {0}),
            album(QStringLiteral("A")),
        };
        // The range runs from "1975" to "1975-03-01", the dates as written. Ends that are equal
        // show once, and no dates give an empty text.
        QCOMPARE(LibraryFigures::dateRange(albums), QStringLiteral("1975 \u2013 1975-03-01"));
        QCOMPARE(LibraryFigures::dateRange({albums[1], album(QStringLiteral("A"), QStringLiteral("1975"))}),
                 QStringLiteral("1975"));
        QCOMPARE(LibraryFigures::dateRange({albums[2]}), QString());
        // Albums without a DR are left out: 14 and 13 give 13.5, shown as 13. With no DR at all
        // the result is nullopt.
        QCOMPARE(LibraryFigures::avgDR(albums), 13);
        QCOMPARE(LibraryFigures::avgDR({albums[2], albums[3]}), std::nullopt);
        // Per album this is FLAC, FLAC / MP3, FLAC, and nothing for the empty album. Repeats
        // appear once.
        QCOMPARE(LibraryFigures::formats(albums), (QStringList{"FLAC", "FLAC / MP3"}));
        // "rock" is dropped as a repeat of "Rock", and the first spelling is kept.
        QCOMPARE(LibraryFigures::allGenres(albums), (QStringList{"Rock", "Pop"}));
        // The durations add to 1800 + 1799.5 + 0.5 + 0 = 3600 s, exactly one hour.
        QCOMPARE(LibraryFigures::formatDuration(LibraryFigures::totalDuration(albums)),
                 QStringLiteral("1h 0min"));
        QCOMPARE(LibraryFigures::formatDuration(LibraryFigures::totalDuration({albums[3]})),
                 QStringLiteral("0 min"));
    }

    // 3599.9 s reads "59 min", so minutes are not rounded up. From 3600 s the text uses hours:
    // 3725 s is 1 h 2 min 5 s, shown as "1h 2min".
    void formatDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("just under an hour") << 3599.9 << "59 min";
        QTest::newRow("an hour") << 3600.0 << "1h 0min";
        QTest::newRow("an hour and two minutes") << 3725.0 << "1h 2min";
    }

    void formatDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(LibraryFigures::formatDuration(seconds), text);
    }

    // formatNumber takes text. Below 1000 it stays as is, 1000 becomes "1K", and 1500000 becomes
    // "1.5M". 999999 stays on the K scale, as "1000K". Text with commas, empty text, a value past
    // 64 bits and a negative value all come back unchanged.
    void formatNumber_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a thousand") << "999"
                                          << "999";
        QTest::newRow("negative") << "-5000"
                                  << "-5000";
        QTest::newRow("a thousand") << "1000"
                                    << "1K";
        QTest::newRow("just under a million") << "999999"
                                              << "1000K";
        QTest::newRow("one and a half million") << "1500000"
                                                << "1.5M";
        QTest::newRow("thousands separator") << "12,345"
                                             << "12,345";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("past 64 bits") << "99999999999999999999"
                                      << "99999999999999999999";
    }

    void formatNumber()
    {
        QFETCH(QString, count);
        QFETCH(QString, text);
        QCOMPARE(LibraryFigures::formatNumber(count), text);
    }

    // Each row builds one header from optional Last.fm, MusicBrainz and Wikipedia findings plus
    // the library's genres. Rows leave unset what they expect to be empty.
    void headerModel_data()
    {
        QTest::addColumn<HeaderCase>("c");
        const QStringList eight{"a", "b", "c", "d", "e", "f", "g", "h"};

        HeaderCase nothing;
        QTest::newRow("nothing known") << nothing;

        HeaderCase genres;
        genres.inputs.libraryGenres = {"Rock", "Pop"};
        // Last.fm is present but empty: no tags, no listeners, no url. The tags then come from the
        // library's genres, and no Last.fm link appears.
        genres.inputs.lastfm = LastFMArtist();
        genres.tags = {"Rock", "Pop"};
        genres.links = {};
        QTest::newRow("Last.fm without tags shows the library's genres") << genres;

        HeaderCase tags;
        tags.inputs.lastfm = LastFMArtist();
        tags.inputs.lastfm->tags = eight;
        tags.inputs.lastfm->listeners = QStringLiteral("2500000");
        tags.inputs.lastfm->url = QStringLiteral("https://www.last.fm/music/Nova+Lux");
        tags.inputs.libraryGenres = {"Rock"};
        // Only the first six of the eight tags are kept. Last.fm's tags win over the library's
        // "Rock".
        tags.tags = eight.mid(0, 6);
        tags.listeners = QStringLiteral("2.5M listeners");
        tags.links = {"Last.fm"};
        QTest::newRow("six of eight tags") << tags;

        HeaderCase odd;
        odd.inputs.lastfm = LastFMArtist();
        odd.inputs.lastfm->listeners = QStringLiteral("about 5k");
        // A count that is not a number is kept as written, with " listeners" added.
        odd.listeners = QStringLiteral("about 5k listeners");
        QTest::newRow("a listener count that is no number") << odd;

        HeaderCase since;
        since.inputs.mbInfo = mbArtist();
        // The chips show type, area, and "since" with the begin date.
        since.chips = {"Group", "Norway", "since 2009"};
        since.links = {"MusicBrainz"};
        QTest::newRow("since the begin date") << since;

        // A copy of the previous case that only adds an end date. The life span chip then joins
        // both dates with an en dash.
        HeaderCase span = since;
        span.inputs.mbInfo->endDate = QStringLiteral("2020-01");
        span.chips = {"Group", "Norway", "2009 \u2013 2020-01"};
        QTest::newRow("begin and end") << span;

        HeaderCase noBegin = since;
        noBegin.inputs.mbInfo->type.clear();
        noBegin.inputs.mbInfo->area.clear();
        noBegin.inputs.mbInfo->beginDate.clear();
        noBegin.inputs.mbInfo->endDate = QStringLiteral("2020");
        noBegin.chips = {};
        // With type, area and begin date cleared, the end date alone gives no chip. The id still
        // gives the MusicBrainz link.
        QTest::newRow("no life span without a begin date; the link stays") << noBegin;

        HeaderCase badId = since;
        // An id not in the usual MusicBrainz id form gives no MusicBrainz link.
        badId.inputs.mbInfo->id = QStringLiteral("../../evil");
        badId.links = {};
        QTest::newRow("no MusicBrainz link for an id of another form") << badId;

        HeaderCase wiki;
        wiki.inputs.wikiSummary = WikiSummary{QStringLiteral("Nova Lux"),
                                              QStringLiteral("Nova Lux are a band."),
                                              {},
                                              {},
                                              QStringLiteral("https://en.wikipedia.org/wiki/Nova_Lux"),
                                              "en"};
        wiki.inputs.lastfm = LastFMArtist();
        wiki.inputs.lastfm->summary = QStringLiteral("A band from Oslo.");
        // Last.fm has a summary but no url, so the only link is Wikipedia's. The biography comes
        // from Wikipedia.
        wiki.links = {"Wikipedia"};
        wiki.biographySource = QStringLiteral("Wikipedia");
        QTest::newRow("Wikipedia's biography over Last.fm's") << wiki;

        HeaderCase lastfmBio;
        lastfmBio.inputs.lastfm = LastFMArtist();
        lastfmBio.inputs.lastfm->summary = QStringLiteral("A band from Oslo.");
        lastfmBio.biographySource = QStringLiteral("Last.fm");
        QTest::newRow("Last.fm's biography without Wikipedia") << lastfmBio;
    }

    // Collects chip and link texts in order. A missing biography is compared as an empty source.
    void headerModel()
    {
        QFETCH(HeaderCase, c);
        const ArtistHeaderModel model = ArtistHeaderModel::build(c.inputs);
        QStringList chips;
        for (const ArtistHeaderModel::Chip &chip : model.metaChips)
            chips.append(chip.text);
        QStringList links;
        for (const ArtistHeaderModel::Link &link : model.links)
            links.append(link.text);
        QCOMPARE(chips, c.chips);
        QCOMPARE(model.tags, c.tags);
        QCOMPARE(model.listeners, c.listeners);
        QCOMPARE(links, c.links);
        QCOMPARE(model.biography ? model.biography->source : QString(), c.biographySource);
    }
};

QUENLARK_TEST_MAIN(TestArtistBrowser)
#include "tst_artistbrowser.moc"
