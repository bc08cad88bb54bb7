/*
 * Tests the browse window's state pieces that need no library or network: the mode list that gives
 * the tab titles, AlbumFilter matching and its chip, order-keeping filtering, and BrowseTabBar's
 * clicks, selection and Composers switch. The two helpers build tracks and albums with the test
 * builders and set only the fields a row needs. Each data slot feeds rows into one checking slot.
 * The tab-bar tests show the bar before they check it, because a widget that was never shown
 * reports itself as not visible.
 */
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/BrowseTabButton.h"

#include <QSignalSpy>

namespace {

// Sets only the file, label and country; an empty argument gives an empty label or country, which
// the Unknown and country rows rely on.
Track track(const QString &file, const QString &label = {}, const QString &country = {})
{
    return test::TrackBuilder(file).label(label).country(country);
}

// The folder is also the title, and filteredAlbumsKeepLibraryOrder shows it becomes the album's
// id.
Album album(const QString &folder, const QStringList &genres = {}, const QString &label = {},
            const QList<Track> &tracks = {})
{
    return test::AlbumBuilder(folder).title(folder).genres(genres).label(label).tracks(tracks);
}

} // namespace

class TestBrowseState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void browseModesAreTheTabTitles()
    {
        QStringList titles;
        for (BrowseMode mode : BrowseModes::allCases())
            titles << BrowseModes::rawValue(mode);
        // The order of allCases is the tab order, and each raw value is the exact title shown on
        // its tab.
        QCOMPARE(titles, QStringList({"Home", "Albums", "Artists", "Labels", "Tracks", "Composers",
                                      "Producers", "Smart", "Stats"}));
        QCOMPARE(BrowseModes::fromRawValue(QStringLiteral("Albums")), BrowseMode::Albums);
        // fromRawValue is case-sensitive: only the exact title maps back, and lower case or an
        // empty string gives nullopt.
        QCOMPARE(BrowseModes::fromRawValue(QStringLiteral("albums")), std::nullopt);
        QCOMPARE(BrowseModes::fromRawValue(QString()), std::nullopt);
    }

    void filterMatches_data()
    {
        QTest::addColumn<AlbumFilter>("filter");
        QTest::addColumn<Album>("album");
        QTest::addColumn<bool>("matches");

        // Genre matching ignores case, accented capitals included, but compares the whole genre,
        // so roc does not match Rock; an album with no genres never matches.
        const Album rockBlues = album("rb", {"Rock", "Blues"});
        QTest::newRow("genre, other case") << AlbumFilter::genre("rock") << rockBlues << true;
        QTest::newRow("genre is whole text") << AlbumFilter::genre("roc") << rockBlues << false;
        QTest::newRow("album without genres") << AlbumFilter::genre("rock") << album("none") << false;
        QTest::newRow("genre, accented upper case")
            << AlbumFilter::genre("électro") << album("e", {"ÉLECTRO"}) << true;

        // label() matches the album's label or any track's label, ignoring case, while labelRow()
        // reads only the album's own label and folds accents and capitals.
        QTest::newRow("label on the album") << AlbumFilter::label("ECM") << album("l", {}, "ecm") << true;
        QTest::newRow("label on a track only")
            << AlbumFilter::label("ecm")
            << album("t", {}, QString(), {track("1"), track("2", "ECM Records"), track("3", "ECM")}) << true;
        QTest::newRow("label row, an accent variant")
            << AlbumFilter::labelRow("Écoute") << album("e", {}, "Ecoute") << true;
        QTest::newRow("label row, capitals")
            << AlbumFilter::labelRow("Polar Records") << album("p", {}, "POLAR RECORDS") << true;
        // In labelRow() the value Unknown matches only an album whose label is empty.
        QTest::newRow("label row, the tracks' labels are not its")
            << AlbumFilter::labelRow("ECM") << album("t2", {}, QString(), {track("1", "ECM")}) << false;
        QTest::newRow("label row Unknown, an album without a label")
            << AlbumFilter::labelRow("Unknown") << album("u", {}, QString()) << true;
        QTest::newRow("label row Unknown, a labelled album")
            << AlbumFilter::labelRow("Unknown") << album("b", {}, "Blue Note") << false;
        QTest::newRow("label elsewhere")
            << AlbumFilter::label("ECM") << album("x", {}, "Blue Note", {track("1", "Impulse!")}) << false;

        // The country filter reads the tracks' countries and never Album::country. The copy tagged
        // US still matches jp through its track but fails for US, and an album with no tracks
        // never matches even with a country set.
        const Album japanese = album("jp", {}, {}, {track("1", {}, "JP")});
        Album japaneseTaggedUs = japanese;
        japaneseTaggedUs.country = QStringLiteral("US");
        QTest::newRow("country from tracks, lower-case value")
            << AlbumFilter::country("jp") << japaneseTaggedUs << true;
        QTest::newRow("album country is not consulted")
            << AlbumFilter::country("US") << japaneseTaggedUs << false;
        Album noTracks = album("empty");
        noTracks.country = QStringLiteral("JP");
        QTest::newRow("country, no tracks") << AlbumFilter::country("JP") << noTracks << false;

        // The format is compared with the files' extensions, ignoring case; DSD is not treated as
        // matching a .dsf file.
        const Album flac = album("f", {}, {}, {track("f/1.flac")});
        const Album dsfFlac = album("d", {}, {}, {track("d/1.dsf"), track("d/2.flac")});
        QTest::newRow("format, lower-case value") << AlbumFilter::format("flac") << flac << true;
        QTest::newRow("format inside a list") << AlbumFilter::format("FLAC") << dsfFlac << true;
        QTest::newRow("format DSD is not DSF") << AlbumFilter::format("DSD") << dsfFlac << false;
    }
    void filterMatches()
    {
        QFETCH(AlbumFilter, filter);
        QFETCH(Album, album);
        QFETCH(bool, matches);
        QCOMPARE(filter.matches(album), matches);
    }

    void filteredAlbumsKeepLibraryOrder()
    {
        // QList<Track>(10) gives ten default tracks, which only make the albums differ, while the
        // genres decide. A nullopt filter keeps all three, and JAZZ keeps a and c in library
        // order.
        const QList<Album> library = {album("a", {"Jazz"}, {}, QList<Track>(10)),
                                      album("b", {"Rock"}, {}, QList<Track>(12)), album("c", {"jazz"})};
        QCOMPARE(AlbumFilters::filtered(library, std::nullopt).size(), 3);
        const QList<Album> jazz = AlbumFilters::filtered(library, AlbumFilter::genre("JAZZ"));
        QCOMPARE(jazz.size(), 2);
        QCOMPARE(jazz[0].id, QStringLiteral("a"));
        QCOMPARE(jazz[1].id, QStringLiteral("c"));
        QVERIFY(AlbumFilters::filtered(library, AlbumFilter::genre("Pop")).isEmpty());
    }

    void chipShowsTheFilter_data()
    {
        QTest::addColumn<AlbumFilter>("filter");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        // Each filter kind has its own chip symbol. Genre and format text are upper-cased, and
        // labels and countries are shown as given.
        QTest::newRow("genre upper-cased") << AlbumFilter::genre("Post-Rock") << "tag.fill"
                                           << "POST-ROCK";
        QTest::newRow("label as is") << AlbumFilter::label("Deutsche Grammophon") << "building.2"
                                     << "Deutsche Grammophon";
        QTest::newRow("label row as is") << AlbumFilter::labelRow("Polar Records") << "building.2"
                                         << "Polar Records";
        QTest::newRow("country as is") << AlbumFilter::country("Japan") << "globe"
                                       << "Japan";
        QTest::newRow("format upper-cased") << AlbumFilter::format("flac") << "waveform"
                                            << "FLAC";
    }
    void chipShowsTheFilter()
    {
        QFETCH(AlbumFilter, filter);
        QFETCH(QString, symbol);
        QFETCH(QString, text);
        QCOMPARE(filter.chipSymbol(), symbol);
        QCOMPARE(filter.chipText(), text);

        // Setting a filter shows the chip with the same text as chipText(), and setting nullopt
        // hides it again.
        BrowseTabBar bar;
        bar.show();
        bar.setFilterChip(filter);
        QVERIFY(bar.filterChip()->isVisible());
        QCOMPARE(bar.chipText(), text);
        bar.setFilterChip(std::nullopt);
        QVERIFY(!bar.filterChip()->isVisible());
    }

    void tabBarReportsClicksAndHidesComposers()
    {
        BrowseTabBar bar;
        bar.show();
        QSignalSpy clicked(&bar, &BrowseTabBar::modeClicked);
        // A real click on the Stats button emits modeClicked once, with the mode carried in a
        // QVariant as BrowseMode.
        QTest::mouseClick(bar.button(BrowseMode::Stats), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<BrowseMode>(), BrowseMode::Stats);

        // Selection is exclusive, so selecting Labels clears Home.
        bar.setSelectedMode(BrowseMode::Labels);
        QVERIFY(bar.button(BrowseMode::Labels)->isSelected());
        QVERIFY(!bar.button(BrowseMode::Home)->isSelected());

        // Hiding Composers hides its button, and the buttons on either side keep their
        // left-to-right order.
        bar.setComposersShown(false);
        QVERIFY(!bar.button(BrowseMode::Composers)->isVisible());
        QVERIFY(bar.button(BrowseMode::Tracks)->x() < bar.button(BrowseMode::Producers)->x());
    }
};

QUENLARK_TEST_MAIN(TestBrowseState)
#include "tst_browsestate.moc"
