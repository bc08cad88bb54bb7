/*
 * Tests AlbumFacts. One group checks which source supplies a release's label, catalog number and
 * country: the album's own values, file tags, a MusicBrainz release or a Discogs release, with a
 * flag for whether the MusicBrainz release is the edition. Others check which fact rows appear and
 * in what order, the values those rows carry, the live DR taken from an album or its tracks, and
 * how credits are grouped into producer, engineer and mastering rows. The small builders below
 * assemble source values, and rowsOf and factOf read the resulting fact list.
 */
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"
#include "ui/album/AlbumFacts.h"

#include <QTest>

using AlbumFacts::Fact;
using AlbumFacts::Row;

namespace {

// A MusicBrainz release with a fixed id, so that it counts as a present release; the country
// defaults to empty.
MBRelease mb(const QString &label, const QString &catalog, const QString &country = {})
{
    MBRelease release;
    release.id = QStringLiteral("mb-1");
    release.label = label;
    release.catalogNumber = catalog;
    release.country = country;
    return release;
}

// A Discogs release with a fixed id of 7, built the same way as the MusicBrainz one.
DiscogsRelease dg(const QString &label, const QString &catalog, const QString &country = {})
{
    DiscogsRelease release;
    release.id = 7;
    release.label = label;
    release.catalogNumber = catalog;
    release.country = country;
    return release;
}

Album album(const QString &label = {}, const QString &catalog = {}, const QString &country = {})
{
    // Every album here uses folder "A/B"; an empty argument leaves that value empty.
    return test::AlbumBuilder(QStringLiteral("A/B")).label(label).catalogNumber(catalog).country(country);
}

// One resolver case: the sources and the three expected results. nullopt means the resolver chose
// no value at all; some("") means an empty value was chosen, which by the test's wording hides the
// row.
struct ResolverRow {
    AlbumFacts::ReleaseSources sources;
    std::optional<QString> label;
    std::optional<QString> catalog;
    std::optional<QString> country;
};

std::optional<QString> none()
{
    return std::nullopt;
}

std::optional<QString> some(const char *text)
{
    return QString::fromUtf8(text);
}

// An album of tracks with the given extensions, each a minute long.
Album albumWithFiles(const QStringList &extensions)
{
    QList<Track> tracks;
    for (qsizetype i = 0; i < extensions.size(); ++i)
        tracks << test::TrackBuilder(QStringLiteral("A/B/%1.%2").arg(i).arg(extensions.at(i))).duration(60);
    return test::AlbumBuilder(QStringLiteral("A/B")).tracks(tracks);
}

MBRelease withCredits(const QList<MBRelease::Credit> &credits)
{
    // Label and catalog stay empty, so only the credits can contribute rows.
    MBRelease release = mb({}, {});
    release.credits = credits;
    return release;
}

QList<Row> rowsOf(const QList<Fact> &facts)
{
    QList<Row> rows;
    for (const Fact &fact : facts)
        rows.append(fact.row);
    return rows;
}

// Returns a pointer into `facts`, or nullptr when the row is absent; the pointer is valid only
// while that list lives.
const Fact *factOf(const QList<Fact> &facts, Row row)
{
    for (const Fact &fact : facts) {
        if (fact.row == row)
            return &fact;
    }
    return nullptr;
}

} // namespace

// Both types become QTest data columns, so both must be registered as metatypes.
Q_DECLARE_METATYPE(ResolverRow)
Q_DECLARE_METATYPE(AlbumFacts::Sources)

class TestAlbumFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releaseFacts_data()
    {
        QTest::addColumn<ResolverRow>("row");
        // File tags with all three values, used by rows that check their rank against the
        // releases.
        const FileTags tags{.label = QStringLiteral("Tag Label"),
                            .catalog = QStringLiteral("TAG-1"),
                            .country = QStringLiteral("DE")};
        // In each row the sources are, in order: the album, the file tags, the MusicBrainz
        // release, the Discogs release, and true where MusicBrainz counts as the edition.
        QTest::newRow("nothing known") << ResolverRow{{album(), {}, {}, {}, true}, none(), none(), none()};
        QTest::newRow("the album's own values first") << ResolverRow{
            {album("Own", "OWN-1", "FR"), tags, mb("MB", "MB-1", "GB"), dg("DG", "DG-1", "US"), true},
            some("Own"),
            some("OWN-1"),
            some("FR")};
        QTest::newRow("then the file's tags")
            << ResolverRow{{album(), tags, mb("MB", "MB-1", "GB"), dg("DG", "DG-1", "US"), true},
                           some("Tag Label"),
                           some("TAG-1"),
                           some("DE")};
        QTest::newRow("MusicBrainz with label and number, its edition")
            << ResolverRow{{album(), {}, mb("MB", "MB-1", "GB"), dg("DG", "DG-1", "US"), true},
                           some("MB"),
                           some("MB-1"),
                           some("GB")};
        // MusicBrainz's label is kept, but with MusicBrainz not the edition, the catalog and
        // country come from Discogs: MB, DG-1, US.
        QTest::newRow("MusicBrainz not the edition: number and country from Discogs, label still its")
            << ResolverRow{{album(), {}, mb("MB", "MB-1", "GB"), dg("DG", "DG-1", "US"), false},
                           some("MB"),
                           some("DG-1"),
                           some("US")};
        // MusicBrainz lacks a catalog number, so the label goes to Discogs, which has both; the
        // country stays GB from MusicBrainz.
        QTest::newRow("MusicBrainz without a number yields the label to Discogs with both")
            << ResolverRow{{album(), {}, mb("MB", "", "GB"), dg("DG", "DG-1", "US"), true},
                           some("DG"),
                           some(""),
                           some("GB")};
        // Neither release has both label and number, so the label falls back to MusicBrainz and
        // the other two come out empty, not absent.
        QTest::newRow("no release has both: MusicBrainz's label after all")
            << ResolverRow{{album(), {}, mb("MB", ""), dg("", "DG-1"), true}, some("MB"), some(""), some("")};
        QTest::newRow("MusicBrainz's empty label is taken, and hides the row")
            << ResolverRow{{album(), {}, mb("", ""), dg("DG", ""), true}, some(""), some(""), some("")};
        QTest::newRow("Discogs alone") << ResolverRow{
            {album(), {}, std::nullopt, dg("DG", "", "JP"), true}, some("DG"), some(""), some("JP")};
        QTest::newRow("Discogs alone with both") << ResolverRow{
            {album(), {}, std::nullopt, dg("DG", "DG-1", "JP"), false}, some("DG"), some("DG-1"), some("JP")};
        // Without Discogs and with MusicBrainz not the edition, only the label is chosen; catalog
        // and country have no value at all.
        QTest::newRow("MusicBrainz not the edition and no Discogs") << ResolverRow{
            {album(), {}, mb("MB", "MB-1", "GB"), std::nullopt, false}, some("MB"), none(), none()};
    }

    void releaseFacts()
    {
        QFETCH(ResolverRow, row);
        QCOMPARE(AlbumFacts::releaseLabel(row.sources), row.label);
        QCOMPARE(AlbumFacts::releaseCatalog(row.sources), row.catalog);
        QCOMPARE(AlbumFacts::releaseCountry(row.sources), row.country);
    }

    void rowsShown_data()
    {
        QTest::addColumn<AlbumFacts::Sources>("sources");
        QTest::addColumn<QList<Row>>("rows");

        AlbumFacts::Sources bare;
        bare.release.album = albumWithFiles({QStringLiteral("flac"), QStringLiteral("mp3")});
        // A DR of 1 is enough to show the DR row, and two artwork files show the Images row.
        bare.liveAvgDR = 1;
        bare.artworkCount = 2;
        QTest::newRow("neither release nor tags")
            << bare << QList<Row>{Row::Duration, Row::Tracks, Row::Format, Row::DynamicRange, Row::Images};

        AlbumFacts::Sources empty;
        empty.release.album = album();
        empty.liveAvgDR = 0;
        // With no tracks there is no Format row, a DR of 0 shows no DR row, and no artwork shows
        // no Images row; Duration and Tracks always appear.
        QTest::newRow("no tracks, a DR of 0, no artwork") << empty << QList<Row>{Row::Duration, Row::Tracks};

        AlbumFacts::Sources noDR = bare;
        noDR.liveAvgDR = std::nullopt;
        noDR.artworkCount = 0;
        QTest::newRow("no DR value") << noDR << QList<Row>{Row::Duration, Row::Tracks, Row::Format};

        AlbumFacts::Sources mixTag = noDR;
        mixTag.release.fileTags.mixer = QStringLiteral("Ann Mix");
        mixTag.release.fileTags.producer = QStringLiteral("Pat Prod");
        QTest::newRow("tags without a release: producer and mixer from them")
            << mixTag << QList<Row>{Row::Duration, Row::Tracks, Row::Format, Row::Producer, Row::Mixer};

        AlbumFacts::Sources mixCredit = mixTag;
        // A "mix" credit counts as an engineer credit, so the Engineer row appears and the tag's
        // Mixer row is dropped; Producer still comes from the tag.
        mixCredit.release.mbRelease = withCredits({{QStringLiteral("Sam Ortiz"), QStringLiteral("mix")}});
        QTest::newRow("a mix credit suppresses Mixer")
            << mixCredit << QList<Row>{Row::Duration, Row::Tracks, Row::Format, Row::Producer, Row::Engineer};

        AlbumFacts::Sources full = noDR;
        full.release.album.label = QStringLiteral("Polar");
        // The label comes from the album, the catalog number and country from MusicBrainz, and the
        // credits fill Producer and Mastering, expected in the grid's fixed order.
        full.release.mbRelease =
            withCredits({{QStringLiteral("Iris Vale"), QStringLiteral("mastering")},
                         {QStringLiteral("Mark Hale"), QStringLiteral("producer (co)")}});
        full.release.mbRelease->catalogNumber = QStringLiteral("PLR 042");
        full.release.mbRelease->country = QStringLiteral("GB");
        QTest::newRow("release facts and credits in the grid's order")
            << full << QList<Row>{Row::Duration, Row::Tracks,  Row::Format,   Row::Label,
                                  Row::Catalog,  Row::Country, Row::Producer, Row::Mastering};
    }

    void rowsShown()
    {
        QFETCH(AlbumFacts::Sources, sources);
        QFETCH(QList<Row>, rows);
        QCOMPARE(rowsOf(AlbumFacts::facts(sources)), rows);
    }

    void valuesOfTheRows()
    {
        AlbumFacts::Sources sources;
        sources.release.album =
            albumWithFiles({QStringLiteral("flac"), QStringLiteral("flac"), QStringLiteral("flac")});
        sources.liveAvgDR = 14;
        sources.artworkCount = 1;
        sources.release.fileTags.engineer = QStringLiteral("Tag Engineer");
        const QList<Fact> facts = AlbumFacts::facts(sources);
        // Three tracks of 60 s each give "3 min"; three .flac files give the single format "FLAC".
        QCOMPARE(factOf(facts, Row::Duration)->value, QStringLiteral("3 min"));
        QCOMPARE(factOf(facts, Row::Tracks)->value, QStringLiteral("3"));
        QCOMPARE(factOf(facts, Row::Format)->value, QStringLiteral("FLAC"));
        // The DR fact carries its number, 14, in its last field, while other facts carry 0 there.
        QCOMPARE(*factOf(facts, Row::DynamicRange),
                 (Fact{Row::DynamicRange, QStringLiteral("DR14"), {}, 14}));
        QCOMPARE(*factOf(facts, Row::Engineer), (Fact{Row::Engineer, QStringLiteral("Tag Engineer"), {}, 0}));
        QCOMPARE(factOf(facts, Row::Images)->value, QStringLiteral("1"));
    }

    // The DR row's value from the library's copy of the album: its own DR, else that of the tracks that
    // have one, so that an album a database update gave a file not yet measured keeps showing a DR.
    void theLiveDRComesFromTheTracksThatHaveOne_data()
    {
        QTest::addColumn<std::optional<qint64>>("albumDR");
        QTest::addColumn<QList<std::optional<qint64>>>("trackDRs");
        QTest::addColumn<std::optional<qint64>>("shown");
        const std::optional<qint64> no;
        QTest::newRow("the album's own")
            << std::optional<qint64>(8) << QList<std::optional<qint64>>{7, 9} << std::optional<qint64>(8);
        // The unmeasured track is skipped: (8+8+9+7+8)/5 = 8.
        QTest::newRow("a track added, not yet measured")
            << no << QList<std::optional<qint64>>{8, 8, 9, 7, 8, no} << std::optional<qint64>(8);
        // (7+8)/2 = 7.5 rounds up to 8.
        QTest::newRow("rounded, halves up")
            << no << QList<std::optional<qint64>>{7, 8, no} << std::optional<qint64>(8);
        // Album DR 0 counts as absent, and track 0 counts as unmeasured, leaving 12.
        QTest::newRow("an album DR of 0 is none")
            << std::optional<qint64>(0) << QList<std::optional<qint64>>{0, 12} << std::optional<qint64>(12);
        // A missing value and a 0 leave no measured track, so there is no live DR.
        QTest::newRow("nothing measured") << no << QList<std::optional<qint64>>{no, 0} << no;
        QTest::newRow("no tracks") << no << QList<std::optional<qint64>>{} << no;
    }
    void theLiveDRComesFromTheTracksThatHaveOne()
    {
        QFETCH(std::optional<qint64>, albumDR);
        QFETCH(QList<std::optional<qint64>>, trackDRs);
        QFETCH(std::optional<qint64>, shown);
        QList<Track> tracks;
        for (qsizetype i = 0; i < trackDRs.size(); ++i)
            tracks << test::TrackBuilder(QStringLiteral("A/B/%1.flac").arg(i)).dr(trackDRs.at(i));
        const Album live = test::AlbumBuilder(QStringLiteral("A/B")).tracks(tracks).avgDR(albumDR);
        QCOMPARE(AlbumFacts::liveDR(live), shown);
    }

    void creditsComeFromTheKeywordsInOrderEachNameOnce()
    {
        AlbumFacts::Sources sources;
        sources.release.album = album();
        // With credits present, the producer tag gives way and the row shows the credit names
        // instead of a value.
        sources.release.fileTags.producer = QStringLiteral("Tag Producer"); // the credits win over the tag
        sources.release.mbRelease = withCredits({
            {QStringLiteral("Mark Hale"), QStringLiteral("producer (co)")},
            {QStringLiteral("Jo Finch"), QStringLiteral("engineer")},
            {QStringLiteral("Eve Exec"), QStringLiteral("executive producer")},
            {QStringLiteral("Mark Hale"), QStringLiteral("executive producer")},
            {QStringLiteral("Sam Ortiz"), QStringLiteral("mix")},
            {QStringLiteral("Rae Room"), QStringLiteral("recording engineer")},
            {QStringLiteral("Iris Vale"), QStringLiteral("mastering")},
            {QStringLiteral("Lou Lyric"), QStringLiteral("lyricist")},
        });
        const QList<Fact> facts = AlbumFacts::facts(sources);
        // "producer (co)" and "executive producer" both count as producer; Mark Hale is listed
        // once, at his first place.
        QCOMPARE(factOf(facts, Row::Producer)->credits, (QStringList{"Mark Hale", "Eve Exec"}));
        QCOMPARE(factOf(facts, Row::Producer)->value, QString());
        // "engineer", "mix" and "recording engineer" all go to Engineer in order; "lyricist" maps
        // to no row.
        QCOMPARE(factOf(facts, Row::Engineer)->credits, (QStringList{"Jo Finch", "Sam Ortiz", "Rae Room"}));
        QCOMPARE(factOf(facts, Row::Mastering)->credits, QStringList{"Iris Vale"});
    }
};

QUENLARK_TEST_MAIN(TestAlbumFacts)
#include "tst_albumfacts.moc"
