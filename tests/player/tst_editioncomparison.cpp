/*
 * Tests the pure rules of EditionComparison: the quality score of an edition, which library albums
 * count as editions of a page and how they rank, which DR is shown, and which release-detail lines
 * appear and in what order. Most cases are data rows that carry whole structs as custom metatypes.
 * The shown() helpers turn the results into strings, so a failing comparison prints readable
 * values. The asynchronous measureEdition is awaited with QCoro::waitFor, with an injected
 * analyser that records which paths it was asked to measure.
 */
#include "player/EditionComparison.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <QCoroTask>

using EditionComparison::ReleaseDetail;

namespace {

// A track of `file` ("a.flac" gives format FLAC) with a DR or none.
Track track(const QString &file, std::optional<qint64> dr = std::nullopt)
{
    // The builder converts to Track; the file name alone sets the format.
    return test::TrackBuilder(file).dr(dr);
}

Album album(const QString &id, const QString &artist, const QString &title, const QList<Track> &tracks)
{
    return test::AlbumBuilder(id).artist(artist).title(title).tracks(tracks);
}

QStringList idsOf(const QList<EditionComparison::Edition> &editions)
{
    QStringList ids;
    for (const EditionComparison::Edition &edition : editions)
        ids << edition.album.id;
    return ids;
}

QString shown(const std::optional<int> &value)
{
    // An empty optional prints as "(none)", so an expected absence compares as text.
    return value ? QString::number(*value) : QStringLiteral("(none)");
}

QStringList shown(const QList<ReleaseDetail> &lines)
{
    QStringList texts;
    for (const ReleaseDetail &line : lines)
        texts << line.label + QStringLiteral(": ") + line.value;
    return texts;
}

MBRelease mbRelease(const QString &label, const QString &catalog)
{
    MBRelease mb;
    mb.label = label;
    mb.catalogNumber = catalog;
    return mb;
}

DiscogsRelease dgRelease(const QString &label, const QString &catalog)
{
    DiscogsRelease dg;
    dg.label = label;
    dg.catalogNumber = catalog;
    return dg;
}

struct EditionsRow {
    Album page;
    QList<Album> library;
    // These ids are also the set passed to rankEditions, which must give the same order.
    QStringList ids; // in ranked order
};

struct DetailsRow {
    Album edition;
    std::optional<MBRelease> mb;
    std::optional<DiscogsRelease> dg;
    QStringList lines; // "Caption: value"
};

struct DRRow {
    Album edition;
    // Keyed by album id, as a DR scan stores its values.
    QHash<QString, int> computed;
    std::optional<int> dr;
};

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the row types.
Q_DECLARE_METATYPE(Album)
Q_DECLARE_METATYPE(EditionsRow)
Q_DECLARE_METATYPE(DetailsRow)
Q_DECLARE_METATYPE(DRRow)

class EditionComparisonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theScoreTakesTheFirstTrackDRAndTheFormat_data()
    {
        QTest::addColumn<Album>("edition");
        QTest::addColumn<int>("drScore");
        QTest::addColumn<int>("total");
        // The part of the total that is not the DR score is the format's share: 40 for FLAC here,
        // 10 for MP3 and 20 with no tracks, in the rows below.
        QTest::newRow("DR 12") << album("a", "A", "T", {track("1.flac", 12)}) << 48 << 88;
        // DR 13 would go past the cap, so the DR score stays at 50 and the total at 90.
        QTest::newRow("DR 13 is capped") << album("a", "A", "T", {track("1.flac", 13)}) << 50 << 90;
        // Only the first track's DR counts, so its 0 wins over the two 14s and leaves the format's
        // 40 alone.
        QTest::newRow("first track DR 0, the others 14")
            << album("a", "A", "T", {track("1.flac", 0), track("2.flac", 14), track("3.flac", 14)}) << 0
            << 40;
        QTest::newRow("first track unmeasured")
            << album("a", "A", "T", {track("1.mp3"), track("2.mp3", 14)}) << 0 << 10;
        QTest::newRow("no tracks: format points only") << album("a", "A", "T", {}) << 0 << 20;
    }
    void theScoreTakesTheFirstTrackDRAndTheFormat()
    {
        QFETCH(Album, edition);
        QFETCH(int, drScore);
        QFETCH(int, total);
        const AudioQualityScore::Score score = EditionComparison::editionScore(edition);
        QCOMPARE(score.drScore, drScore);
        QCOMPARE(score.total, total);
    }

    void myEditionsMatchesArtistAndTitleAndRanksThem_data()
    {
        QTest::addColumn<EditionsRow>("row");
        const Album page = album("p", QString::fromUtf8("Björk"), "Homogenic", {track("1.flac")});
        // Case and accents are ignored for the artist, and the bracketed suffixes "(Remaster)" and
        // "[Deluxe]" still match the title.
        QTest::newRow("case and accents of the artist ignored")
            << EditionsRow{page,
                           {page, album("x", "BJORK", "Homogenic (Remaster)", {track("1.flac")}),
                            album("y", QString::fromUtf8("björk"), "Homogenic [Deluxe]", {track("1.flac")})},
                           {"p", "x", "y"}};
        // The artist is not trimmed, so the trailing space makes it no match.
        QTest::newRow("an extra space in the artist is another artist") << EditionsRow{
            page, {page, album("x", QString::fromUtf8("Björk "), "Homogenic", {track("1.flac")})}, {"p"}};
        QTest::newRow("another title is another album") << EditionsRow{
            page, {album("x", QString::fromUtf8("Björk"), "Post", {track("1.flac")}), page}, {"p"}};
        // A WAV and two FLACs without DR tie on their totals, so the sort keeps the library order.
        QTest::newRow("equal totals keep the library order")
            << EditionsRow{page,
                           {album("x", QString::fromUtf8("Björk"), "Homogenic", {track("1.flac")}), page,
                            album("y", QString::fromUtf8("Björk"), "Homogenic", {track("1.wav")})},
                           {"x", "p", "y"}};
        // The FLAC with DR 12 leads with 88, and the unmeasured FLAC page comes last, behind the
        // DSF edition.
        QTest::newRow("highest total first")
            << EditionsRow{page,
                           {album("mp3", QString::fromUtf8("Björk"), "Homogenic", {track("1.mp3", 14)}), page,
                            album("dsd", QString::fromUtf8("Björk"), "Homogenic", {track("1.dsf")}),
                            album("dr12", QString::fromUtf8("Björk"), "Homogenic", {track("1.flac", 12)})},
                           {"dr12", "mp3", "dsd", "p"}};
        // The edition without tracks gets only its 20 format points, so it falls behind the page.
        QTest::newRow("an edition without tracks ranks on its format alone")
            << EditionsRow{page, {album("e", QString::fromUtf8("Björk"), "Homogenic", {}), page}, {"p", "e"}};
        // The page itself is not added to the result; an empty library gives an empty list.
        QTest::newRow("an empty library") << EditionsRow{page, {}, {}};
        // Twenty matches are interleaved with twenty "Post" albums that must be left out; the
        // matches tie, so they follow the library order after the page.
        EditionsRow many{page, {page}, {"p"}};
        for (int e = 0; e < 20; ++e) {
            const QString id = QStringLiteral("e%1").arg(e);
            many.library << album(id, QString::fromUtf8("Björk"), "Homogenic", {track("1.flac")})
                         << album(QStringLiteral("o%1").arg(e), QString::fromUtf8("Björk"), "Post", {});
            many.ids << id;
        }
        QTest::newRow("twenty editions") << many;
    }
    void myEditionsMatchesArtistAndTitleAndRanksThem()
    {
        QFETCH(EditionsRow, row);
        QCOMPARE(idsOf(EditionComparison::myEditions(row.page, row.library)), row.ids);
        // Known by id, as the album page finds them, the editions rank alike.
        const QSet<QString> ids(row.ids.cbegin(), row.ids.cend());
        QCOMPARE(idsOf(EditionComparison::rankEditions(row.library, ids)), row.ids);
    }

    void theDisplayedDRPrefersAvgDRThenTheScanThenTheTracks_data()
    {
        QTest::addColumn<DRRow>("row");
        // Without avgDR or a scan value, the shown DR comes from tracks 11 and 14 and skips the 0:
        // 25 / 2 = 12.5, truncated to 12.
        Album measured = album("a", "A", "T", {track("1.flac", 11), track("2.flac", 14), track("3.flac", 0)});
        Album withAvg = measured;
        withAvg.avgDR = 9;
        Album avgZero = measured;
        avgZero.avgDR = 0;
        const QHash<QString, int> scanned{{QStringLiteral("a"), 7}};
        QTest::newRow("avgDR first") << DRRow{withAvg, scanned, 9};
        // An avgDR of 0 is a value and wins over the scan's 7.
        QTest::newRow("avgDR 0 still wins") << DRRow{avgZero, scanned, 0};
        QTest::newRow("then the scan's value") << DRRow{measured, scanned, 7};
        // The scan value belongs to album "b", so album "a" falls back to its tracks.
        QTest::newRow("another album's scan value is not read")
            << DRRow{measured, {{QStringLiteral("b"), 7}}, 12};
        QTest::newRow("then the mean of track DRs of at least 1, truncated") << DRRow{measured, {}, 12};
        QTest::newRow("track DRs of 0 only: none")
            << DRRow{album("a", "A", "T", {track("1.flac", 0), track("2.flac")}), {}, std::nullopt};
        QTest::newRow("no tracks: none") << DRRow{album("a", "A", "T", {}), {}, std::nullopt};
    }
    void theDisplayedDRPrefersAvgDRThenTheScanThenTheTracks()
    {
        QFETCH(DRRow, row);
        QCOMPARE(shown(EditionComparison::displayedDR(row.edition, row.computed)), shown(row.dr));
    }

    void releaseDetailsFollowTheirOrderAndLabelRule_data()
    {
        QTest::addColumn<DetailsRow>("row");
        Album plain = album("a", "A", "T", {});
        Album tagged = plain;
        tagged.label = "Own Label";
        tagged.date = "2015-03-02";
        tagged.originalDate = "1971";

        // The composer credit gives no line, and Ann's second producer credit adds no second Ann.
        MBRelease full = mbRelease("MB Label", "MB-1");
        full.barcode = "0123";
        full.country = "GB";
        full.date = "1999";
        full.credits = {{"Ann", "producer"},
                        {"Bob", "executive producer"},
                        {"Cid", "recording engineer"},
                        {"Ann", "mix"},
                        {"Dee", "balance"},
                        {"Eve", "mastering"},
                        {"Ann", "producer (co)"},
                        {"Fay", "composer"}};
        DiscogsRelease dgFull = dgRelease("DG Label", "DG-1");
        dgFull.country = "US";
        dgFull.formats = {"Vinyl (LP, Album)", "CD"};

        // The order is Label, Catalog, Barcode, Country, Date, Original, Source, then the credits;
        // the edition's own date beats MB's 1999, MB's country beats Discogs', and Source joins
        // the Discogs formats with ", ".
        QTest::newRow("every line, in order")
            << DetailsRow{tagged,
                          full,
                          dgFull,
                          {"Label: MB Label", "Catalog: MB-1", "Barcode: 0123", "Country: GB",
                           "Date: 2015-03-02", "Original: 1971", "Source: Vinyl (LP, Album), CD",
                           "Producer: Ann, Bob", "Engineer: Cid, Ann, Dee", "Mastering: Eve"}};
        QTest::newRow("no releases: the edition's own tags") << DetailsRow{
            tagged, std::nullopt, std::nullopt, {"Label: Own Label", "Date: 2015-03-02", "Original: 1971"}};
        // The Discogs label wins over the own label, but no Catalog line appears, because MB's
        // empty catalogue number also hides Discogs' (see the row below).
        QTest::newRow("mb label empty, dg with label and catalogue: dg's label")
            << DetailsRow{tagged,
                          mbRelease("", ""),
                          dgRelease("DG Label", "DG-1"),
                          {"Label: DG Label", "Date: 2015-03-02", "Original: 1971"}};
        // A Discogs label without a catalogue number is not used, and with no own label no Label
        // line remains.
        QTest::newRow("mb label empty, dg without catalogue, no own label: no Label line")
            << DetailsRow{plain, mbRelease("", ""), dgRelease("DG Label", ""), {}};
        // MB's label lacks a catalogue number, so the edition's own label is shown instead.
        QTest::newRow("a release label without its catalogue number gives way to the own label")
            << DetailsRow{tagged,
                          mbRelease("MB Label", ""),
                          std::nullopt,
                          {"Label: Own Label", "Date: 2015-03-02", "Original: 1971"}};
        // Once an MB release is present, its empty catalogue number keeps Discogs' number off the
        // list.
        QTest::newRow("mb's empty catalogue number hides dg's")
            << DetailsRow{plain, mbRelease("", ""), dgRelease("", "DG-1"), {}};
        // With no MB release, Discogs supplies label, catalogue number, country and source.
        QTest::newRow("dg alone gives catalogue and country") << DetailsRow{
            plain,
            std::nullopt,
            dgFull,
            {"Label: DG Label", "Catalog: DG-1", "Country: US", "Source: Vinyl (LP, Album), CD"}};
        Album sameDates = plain;
        sameDates.date = "2015";
        sameDates.originalDate = "2015";
        QTest::newRow("an original date equal to the date is left out")
            << DetailsRow{sameDates, std::nullopt, std::nullopt, {"Date: 2015"}};
        Album originalOnly = plain;
        originalOnly.originalDate = "1971";
        // With no date of its own the edition takes MB's 1999, and its 1971 original still
        // differs, so both lines appear.
        QTest::newRow("no date: mb's, and the original") << DetailsRow{
            originalOnly,
            full,
            std::nullopt,
            {"Label: MB Label", "Catalog: MB-1", "Barcode: 0123", "Country: GB", "Date: 1999",
             "Original: 1971", "Producer: Ann, Bob", "Engineer: Cid, Ann, Dee", "Mastering: Eve"}};
        // Credit lines come only from MB, so an empty Discogs release adds nothing.
        QTest::newRow("without mb no credit lines, whatever dg holds")
            << DetailsRow{plain, std::nullopt, dgRelease("", ""), {}};
    }
    void releaseDetailsFollowTheirOrderAndLabelRule()
    {
        QFETCH(DetailsRow, row);
        QCOMPARE(shown(EditionComparison::buildReleaseDetails(row.edition, row.mb, row.dg)), row.lines);
    }

    void theWorkerTakesKnownDRsAndMeasuresTheRest()
    {
        // DRs 12, 0 and absent: the second is measured as 0, the third cannot be measured.
        QMutex lock;
        QStringList asked;
        const EditionComparison::Analyse analyse =
            [&](const QString &path) -> std::optional<DR14Analyzer::Result> {
            QMutexLocker locked(&lock);
            asked << path;
            if (path.endsWith(QLatin1String("2.flac")))
                return DR14Analyzer::Result{0, -1.0f, -10.0f};
            return std::nullopt;
        };
        // Track 1's DR 12 is taken as known and not analysed; tracks 2 and 3 are analysed under
        // the music root, track 2 measures 0 and track 3 fails, so the result is (12 + 0) / 2 = 6.
        const QList<Track> tracks{track("A/1.flac", 12), track("A/2.flac", 0), track("A/3.flac")};
        const std::optional<int> dr =
            QCoro::waitFor(EditionComparison::measureEdition(tracks, QStringLiteral("/music"), analyse));
        QCOMPARE(shown(dr), QStringLiteral("6"));
        asked.sort();
        QCOMPARE(asked, (QStringList{"/music/A/2.flac", "/music/A/3.flac"}));
    }

    void theWorkerGivesNothingWhenNothingCanBeMeasured()
    {
        const EditionComparison::Analyse failing =
            [](const QString &) -> std::optional<DR14Analyzer::Result> { return std::nullopt; };
        // Track 2's stored DR 0 is measured again, as above; both measurements fail, so nothing is
        // left to average.
        const QList<Track> tracks{track("A/1.flac"), track("A/2.flac", 0)};
        QCOMPARE(shown(QCoro::waitFor(
                     EditionComparison::measureEdition(tracks, QStringLiteral("/music"), failing))),
                 QStringLiteral("(none)"));
        QCOMPARE(
            shown(QCoro::waitFor(EditionComparison::measureEdition({}, QStringLiteral("/music"), failing))),
            QStringLiteral("(none)"));
    }

    void theWorkerMeasuresFilesForRealByDefault()
    {
        // Without an analyser of its own the worker runs the real one; a missing file adds nothing.
        const QList<Track> tracks{track("missing/1.flac"), track("missing/2.flac", 9)};
        QCOMPARE(
            shown(QCoro::waitFor(EditionComparison::measureEdition(tracks, QStringLiteral("/nonexistent")))),
            QStringLiteral("9"));
    }
};

QUENLARK_TEST_MAIN(EditionComparisonTest)
#include "tst_editioncomparison.moc"
