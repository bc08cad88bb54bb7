/*
 * Tests AudioQualityScore's per-version scoring, badge string conversion and ranking of album
 * versions. score adds a DR part and a format part and picks a badge; formatScore and
 * classifyBadge give those parts on their own. rankVersions scores each Version and orders them by
 * total. It marks every version that shares the top total as best, with the best badge. The
 * helpers build one-track albums whose format comes from the file extension.
 */
#include "audio/AudioQualityScore.h"
#include "support/AlbumBuilder.h"
#include "support/TestEnvironment.h"

#include <optional>

using AudioQualityScore::Badge;

namespace {

// Each row holds the inputs (DR and format string) and the expected DR part, format part and
// badge. The total is checked as the sum of the two parts.
struct ScoreRow {
    std::optional<qint64> dr;
    QString format;
    int drScore;
    int formatScore;
    Badge badge;
};

using AudioQualityScore::Version;

// A version whose album holds one file of the given name, so the album's format is its extension.
Version version(const QString &albumId, std::optional<qint64> dr, const QString &file)
{
    // The single track's file is albumId/file, for example "cd/a.flac", so its extension sets the
    // album's format.
    const Album album = test::AlbumBuilder(albumId).numberedTracks(
        {test::TrackBuilder(albumId + QLatin1Char('/') + file).dr(dr)});
    // The Version pairs the album's first track with the album.
    return {album.tracks.first(), album};
}

// The ranked album ids in order, for comparing whole rankings at once.
QStringList albumIds(const QList<AudioQualityScore::RankedVersion> &ranked)
{
    QStringList ids;
    for (const auto &r : ranked)
        ids << r.album.id;
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(ScoreRow)

class AudioQualityScoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scoresDrAndFormat_data()
    {
        QTest::addColumn<ScoreRow>("row");
        const auto none = std::nullopt;
        // The DR part is 4 points per DR unit, capped at 50: 12 gives 48, and 13 would give 52,
        // cut to 50. A missing, zero or negative DR gives 0 and no warning. Format points are 50
        // for DSF/DFF, 40 for FLAC/WAV, 35 for MQA, 10 for lossy and 20 otherwise. A DR below 8
        // warns, and so do MP3, AAC and OGG, but not OPUS.
        QTest::newRow("flac dr 14 is capped at 50") << ScoreRow{14, "FLAC", 50, 40, Badge::good};
        QTest::newRow("dr 12 gives 48") << ScoreRow{12, "FLAC", 48, 40, Badge::good};
        QTest::newRow("dr 13 reaches the cap") << ScoreRow{13, "FLAC", 50, 40, Badge::good};
        QTest::newRow("huge dr stays capped") << ScoreRow{99, "FLAC", 50, 40, Badge::good};
        QTest::newRow("flac dr 8 is good") << ScoreRow{8, "FLAC", 32, 40, Badge::good};
        QTest::newRow("flac dr 7 is a warning") << ScoreRow{7, "FLAC", 28, 40, Badge::warning};
        QTest::newRow("flac without dr is good") << ScoreRow{none, "FLAC", 0, 40, Badge::good};
        QTest::newRow("dr 0 counts as unmeasured") << ScoreRow{0, "FLAC", 0, 40, Badge::good};
        QTest::newRow("negative dr counts as unmeasured") << ScoreRow{-3, "WAV", 0, 40, Badge::good};
        QTest::newRow("dsf without dr") << ScoreRow{none, "DSF", 0, 50, Badge::good};
        QTest::newRow("dff") << ScoreRow{10, "DFF", 40, 50, Badge::good};
        QTest::newRow("mqa") << ScoreRow{10, "MQA", 40, 35, Badge::good};
        QTest::newRow("mp3 dr 12 is lossy") << ScoreRow{12, "MP3", 48, 10, Badge::warning};
        QTest::newRow("mp3 without dr is lossy") << ScoreRow{none, "MP3", 0, 10, Badge::warning};
        QTest::newRow("aac") << ScoreRow{9, "AAC", 36, 10, Badge::warning};
        QTest::newRow("ogg") << ScoreRow{9, "OGG", 36, 10, Badge::warning};
        QTest::newRow("opus earns lossy points but no warning") << ScoreRow{10, "OPUS", 40, 10, Badge::good};
        // A slash-joined format scores by its best part, but any warning part makes the badge
        // warn. "WAVE" scores as WAV because it contains it.
        QTest::newRow("mixed album counts by its best group")
            << ScoreRow{10, "DSF / FLAC", 40, 50, Badge::good};
        QTest::newRow("lossless with mp3 tracks warns") << ScoreRow{10, "FLAC / MP3", 40, 40, Badge::warning};
        QTest::newRow("wave contains wav") << ScoreRow{10, "WAVE", 40, 40, Badge::good};
        QTest::newRow("aif matches nothing") << ScoreRow{10, "AIF", 40, 20, Badge::good};
        QTest::newRow("m4a matches nothing") << ScoreRow{10, "M4A", 40, 20, Badge::good};
        // The format is upper-cased before matching, so "flac" scores like "FLAC".
        QTest::newRow("lower case is upper-cased") << ScoreRow{10, "flac", 40, 40, Badge::good};
        QTest::newRow("empty format") << ScoreRow{none, "", 0, 20, Badge::good};
    }
    void scoresDrAndFormat()
    {
        QFETCH(ScoreRow, row);
        const AudioQualityScore::Score s = AudioQualityScore::score(row.dr, row.format);
        QCOMPARE(s.drScore, row.drScore);
        QCOMPARE(s.formatScore, row.formatScore);
        QCOMPARE(s.total, row.drScore + row.formatScore);
        QCOMPARE(s.badge, row.badge);
        QCOMPARE(AudioQualityScore::formatScore(row.format), row.formatScore);
        QCOMPARE(AudioQualityScore::classifyBadge(row.dr, row.format), row.badge);
    }

    void badgeRawValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Badge>>("badge");
        // The raw strings map both ways. An unknown or empty string gives no badge, so the round
        // trip is checked only for known badges.
        QTest::newRow("best") << "star.fill" << std::optional(Badge::best);
        QTest::newRow("good") << "checkmark.circle" << std::optional(Badge::good);
        QTest::newRow("warning") << "exclamationmark.triangle" << std::optional(Badge::warning);
        QTest::newRow("unknown") << "star" << std::optional<Badge>();
        QTest::newRow("empty") << "" << std::optional<Badge>();
    }
    void badgeRawValuesRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Badge>, badge);
        QCOMPARE(AudioQualityScore::badgeFromRawValue(text), badge);
        if (badge)
            QCOMPARE(AudioQualityScore::rawValue(*badge), text);
    }

    void rankingPutsHighestTotalFirstAndMarksIt()
    {
        // DSF without DR: 0 + 50; FLAC DR 14: 50 + 40; MP3 DR 12: 48 + 10.
        const auto ranked =
            AudioQualityScore::rankVersions({version("dsd", std::nullopt, "a.dsf"),
                                             version("cd", 14, "a.flac"), version("web", 12, "a.mp3")});
        // Totals 90, 58 and 50 give this order, whatever order the versions came in.
        QCOMPARE(albumIds(ranked), QStringList({"cd", "web", "dsd"}));
        QCOMPARE(ranked[0].score.total, 90);
        QVERIFY(ranked[0].isBest);
        // Only the top total earns best. The MP3 version below keeps its warning, and the DSF
        // keeps good.
        QCOMPARE(ranked[0].score.badge, Badge::best);
        QCOMPARE(ranked[0].track.dr, 14);
        QCOMPARE(ranked[1].score.total, 58);
        QVERIFY(!ranked[1].isBest);
        QCOMPARE(ranked[1].score.badge, Badge::warning);
        QCOMPARE(ranked[2].score.total, 50);
        QCOMPARE(ranked[2].score.badge, Badge::good);
    }

    void equalTotalsAreAllBestInInputOrder()
    {
        // 40 + 40, then 48 + 40 twice: the two best keep their order ahead of the third.
        const auto ranked = AudioQualityScore::rankVersions(
            {version("first", 10, "a.flac"), version("second", 12, "a.flac"), version("third", 12, "a.wav")});
        // Equal totals keep their input order, and every tied version is marked best.
        QCOMPARE(albumIds(ranked), QStringList({"second", "third", "first"}));
        QVERIFY(ranked[0].isBest && ranked[1].isBest && !ranked[2].isBest);
        QCOMPARE(ranked[1].score.badge, Badge::best);
        QCOMPARE(ranked[2].score.badge, Badge::good);
    }

    void albumFormatCountsByItsBestFile()
    {
        // Adding a FLAC track to an MP3 album raises its format part from 10 to 40, so the album
        // scores by its best file.
        Version mixed = version("mixed", 10, "a.mp3");
        Track flac = mixed.track;
        flac.file = QStringLiteral("mixed/b.flac");
        mixed.album.tracks.append(flac);
        const auto ranked = AudioQualityScore::rankVersions({version("lossy", 10, "a.mp3"), mixed});
        QCOMPARE(albumIds(ranked), QStringList({"mixed", "lossy"}));
        QCOMPARE(ranked[0].score.formatScore, 40);
        QCOMPARE(ranked[0].score.badge, Badge::best);
    }

    // A single version is always the top one, so it gets the best badge even though MP3 would
    // otherwise warn.
    void lonelyLossyVersionStillGetsTheStar()
    {
        const auto ranked = AudioQualityScore::rankVersions({version("web", 12, "a.mp3")});
        QCOMPARE(ranked.size(), 1);
        QVERIFY(ranked[0].isBest);
        QCOMPARE(ranked[0].score.badge, Badge::best);
    }

    // No versions give an empty ranking.
    void emptyListRanksToEmpty() { QVERIFY(AudioQualityScore::rankVersions({}).isEmpty()); }
};

QUENLARK_TEST_MAIN(AudioQualityScoreTest)
#include "tst_audioqualityscore.moc"
