/*
 * Tests PlayerAnalysis on generated WAV files: measuring the DR of the playing file, following its
 * waveform, and scanning a whole album through an AlbumList fake that records every write. A
 * request for a new file must supersede the earlier one, so a late result for the old file is
 * dropped instead of published. An album scan must write only onto the album and files it started
 * with, even when the list is replaced underneath it, and nothing once the PlayerAnalysis is
 * deleted. The files live in a temporary library set as the music library path, and the data
 * directory is emptied before each test.
 */
#include "audio/PlayerAnalysis.h"
#include "audio/WaveformGenerator.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "support/AudioFixture.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Track = PlayerAnalysis::AlbumList::Track;

// The player state's album list as the scan sees it, recording every write.
class FakeAlbums : public PlayerAnalysis::AlbumList {
public:
    // One list of tracks per album; tests replace it to stand for a reload during a scan.
    QList<QList<Track>> albums;
    // One slot per album, so setAlbumDR can index it; whoever replaces albums must resize this as
    // well.
    QList<std::optional<int>> albumDRs;
    // Each set call appends one line such as "track 0/1 = 13", and tests compare these lines after
    // sorting.
    QStringList writes;

    explicit FakeAlbums(QList<QList<Track>> list = {}) : albums(std::move(list)), albumDRs(albums.size()) {}
    int albumCount() const override { return int(albums.size()); }
    // Here an album is known by its first file.
    QString albumId(int albumIdx) const override { return albums[albumIdx].value(0).file; }
    QList<Track> albumTracks(int albumIdx) const override { return albums[albumIdx]; }
    void setTrackDR(int albumIdx, int trackPos, int dr) override
    {
        albums[albumIdx][trackPos].dr = dr;
        writes << QStringLiteral("track %1/%2 = %3").arg(albumIdx).arg(trackPos).arg(dr);
    }
    void setAlbumDR(int albumIdx, int dr) override
    {
        albumDRs[albumIdx] = dr;
        writes << QStringLiteral("album %1 = %2").arg(albumIdx).arg(dr);
    }
};

const QString kTwelve = QStringLiteral("Album/01 twelve.wav");
const QString kThirteen = QStringLiteral("Album/02 thirteen.wav");
const QString kSilence = QStringLiteral("Album/03 silence.wav");
// Never created, so it stands for a track whose file is gone.
const QString kMissing = QStringLiteral("Album/04 missing.wav");

QList<float> peaksOf(const QString &file)
{
    // Expected peaks come from WaveformGenerator on the same file, so tests compare with what
    // PlayerAnalysis should publish rather than with fixed numbers.
    return WaveformGenerator::extractPeaks(AppSettings::shared()->musicLibraryPath() + "/" + file);
}

} // namespace

Q_DECLARE_METATYPE(QList<Track>)
Q_DECLARE_METATYPE(QList<QList<Track>>)

class PlayerAnalysisTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_library;

private Q_SLOTS:
    void initTestCase()
    {
        // Two 3-second blocks of a sine with a click in each: DR = 20 log10(click / sine level).
        const QString clicks = QStringLiteral("if(between(t,1,1.0002)+between(t,4,4.0002),%1,%2*sin(2*PI*1000*t))");
        QVERIFY(QDir(m_library.path()).mkpath("Album"));
        // Click 1.0 over sine 0.25 gives 20 log10(4) ≈ 12.04, so DR 12; the next file's 0.9 over
        // 0.2 gives 20 log10(4.5) ≈ 13.06, so DR 13.
        QVERIFY(test::makeSignal(m_library.filePath(kTwelve), clicks.arg(1.0).arg(0.25), 6));
        QVERIFY(test::makeSignal(m_library.filePath(kThirteen), clicks.arg(0.9).arg(0.2), 6));
        QVERIFY(test::makeSignal(m_library.filePath(kSilence), "0", 6));
        // Track paths are relative and resolve against this library path.
        AppSettings::shared()->setMusicLibraryPath(m_library.path());
    }

    void init()
    {
        // Every test starts with an empty data directory, so nothing an earlier test stored there
        // is found.
        QDir(AppPaths::dataDir()).removeRecursively();
    }

    // --- the playing file's DR -------------------------------------------------------------------

    void playingFileIsMeasuredOnce()
    {
        PlayerAnalysis analysis(nullptr);
        QCoro::waitFor(analysis.analyzeDR14(kTwelve));
        QCOMPARE(analysis.currentTrackDR(), std::optional(12));
        QCOMPARE(analysis.dr14File(), kTwelve);

        // The next ticks hand over the same file: nothing is cleared or started.
        QSignalSpy changes(&analysis, &PlayerAnalysis::currentTrackDRChanged);
        // Asking again for the file already measured returns a task that is already finished.
        auto again = analysis.analyzeDR14(kTwelve);
        QVERIFY(again.isReady());
        QCOMPARE(analysis.currentTrackDR(), std::optional(12));
        QCOMPARE(changes.count(), 0);
    }

    void newFileClearsAtOnceAndDropsTheLateResult()
    {
        PlayerAnalysis analysis(nullptr);
        QList<std::optional<int>> seen;
        connect(&analysis, &PlayerAnalysis::currentTrackDRChanged, [&] { seen << analysis.currentTrackDR(); });
        auto first = analysis.analyzeDR14(kTwelve);
        auto second = analysis.analyzeDR14(kThirteen);
        // The second request clears the DR at once, before either measurement finishes.
        QCOMPARE(analysis.currentTrackDR(), std::nullopt);
        // Both tasks are awaited, so the first result has had every chance to arrive and be
        // dropped.
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCOMPARE(analysis.currentTrackDR(), std::optional(13));
        QVERIFY2(!seen.contains(std::optional(12)), "the first file's result must be dropped");
    }

    void unmeasurableFileLeavesNoDR_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("digital silence") << kSilence;
        QTest::newRow("missing file") << kMissing;
        QTest::newRow("a stream, not a file") << "http://radio.example/stream";
    }
    void unmeasurableFileLeavesNoDR()
    {
        QFETCH(QString, file);
        PlayerAnalysis analysis(nullptr);
        // A measured value is set first, so the test shows that an unmeasurable file clears it
        // instead of leaving it.
        QCoro::waitFor(analysis.analyzeDR14(kTwelve));
        QCoro::waitFor(analysis.analyzeDR14(file));
        QCOMPARE(analysis.currentTrackDR(), std::nullopt);
        QCOMPARE(analysis.dr14File(), file);
    }

    // --- the playing file's waveform -------------------------------------------------------------

    void waveformFollowsThePlayingFile()
    {
        PlayerAnalysis analysis(nullptr);
        QSignalSpy fileChanges(&analysis, &PlayerAnalysis::waveformFileChanged);
        auto task = analysis.followWaveform(kTwelve);
        QCOMPARE(analysis.waveformFile(), kTwelve);
        // The file switches at once, while peaks stay empty until the task ends.
        QVERIFY(analysis.waveformPeaks().isEmpty());
        QCoro::waitFor(task);
        QCOMPARE(analysis.waveformPeaks(), peaksOf(kTwelve));
        QCOMPARE(analysis.waveformPeaks().size(), 400);

        // The same file again finishes at once and emits no second waveformFileChanged.
        QVERIFY(analysis.followWaveform(kTwelve).isReady());
        QCOMPARE(fileChanges.count(), 1);
        QCOMPARE(analysis.waveformPeaks().size(), 400);
    }

    void waveformOfAnEarlierFileIsDropped()
    {
        PlayerAnalysis analysis(nullptr);
        auto first = analysis.followWaveform(kTwelve);
        auto second = analysis.followWaveform(kSilence);
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCOMPARE(analysis.waveformFile(), kSilence);
        // Silence yields 400 zero peaks, and the first file's peaks must not overwrite them when
        // it finishes later.
        QCOMPARE(analysis.waveformPeaks(), QList<float>(400, 0.0f));
    }

    void failedWaveformIsPublishedAsZeros()
    {
        PlayerAnalysis analysis(nullptr);
        QCoro::waitFor(analysis.followWaveform(kMissing));
        // A file that cannot be read still publishes 400 zeros, the same as silence.
        QCOMPARE(analysis.waveformPeaks(), QList<float>(400, 0.0f));
    }

    // --- album scans -----------------------------------------------------------------------------

    void albumScan_data()
    {
        QTest::addColumn<QList<Track>>("tracks");
        QTest::addColumn<int>("albumIdx");
        QTest::addColumn<QStringList>("writes");
        // 12 and 13 have a mean of 12.5, written as 12; silence adds neither a track write nor a
        // value to the mean.
        QTest::newRow("two measured, one not: mean of the two")
            << QList<Track>{{kTwelve, {}}, {kThirteen, {}}, {kSilence, {}}} << 0
            << QStringList{"track 0/0 = 12", "track 0/1 = 13", "album 0 = 12"};
        // Only the unknown track is measured; the known 20 joins the measured 12 for a mean of 16.
        QTest::newRow("known values count toward the album")
            << QList<Track>{{kTwelve, {}}, {kThirteen, 20}} << 0 << QStringList{"track 0/0 = 12", "album 0 = 16"};
        // With no track to measure the scan writes nothing, not even the album value.
        QTest::newRow("every track known: nothing, album DR untouched")
            << QList<Track>{{kTwelve, 5}, {kThirteen, 6}} << 0 << QStringList{};
        QTest::newRow("nothing measurable: album DR untouched")
            << QList<Track>{{kSilence, {}}, {kMissing, {}}} << 0 << QStringList{};
        // Only index 0 exists, so index 1 and -1 must both end without any write.
        QTest::newRow("index beyond the albums") << QList<Track>{{kTwelve, {}}} << 1 << QStringList{};
        QTest::newRow("negative index") << QList<Track>{{kTwelve, {}}} << -1 << QStringList{};
    }
    void albumScan()
    {
        QFETCH(QList<Track>, tracks);
        QFETCH(int, albumIdx);
        QFETCH(QStringList, writes);
        // One album holding the row's tracks at index 0.
        FakeAlbums albums({tracks});
        PlayerAnalysis analysis(&albums);
        QCoro::waitFor(analysis.scanDR14ForAlbum(albumIdx));
        // Checked before sorting, since sorting would lose which write came last.
        if (!writes.isEmpty())
            QCOMPARE(albums.writes.value(albums.writes.size() - 1), writes.last()); // the album's value comes last
        albums.writes.sort(); // tracks are measured at once and may finish in any order
        writes.sort();
        QCOMPARE(albums.writes, writes);
    }

    void reloadDuringTheScanWritesOnlyOntoTheSameAlbumAndFiles_data()
    {
        QTest::addColumn<QList<QList<Track>>>("reloaded");
        QTest::addColumn<QStringList>("writes");
        // The index now holds an album whose first file is kSilence, a different id, so nothing is
        // written.
        QTest::newRow("another album at the index")
            << QList<QList<Track>>{{{kSilence, {}}, {kThirteen, {}}}} << QStringList{};
        QTest::newRow("no album at the index any more") << QList<QList<Track>>{} << QStringList{};
        // Same first file and so the same id; the vanished kThirteen is not written, and the album
        // value is the mean of 12 alone.
        QTest::newRow("same album, a track gone")
            << QList<QList<Track>>{{{kTwelve, {}}}} << QStringList{"album 0 = 12", "track 0/0 = 12"};
    }
    void reloadDuringTheScanWritesOnlyOntoTheSameAlbumAndFiles()
    {
        QFETCH(QList<QList<Track>>, reloaded);
        QFETCH(QStringList, writes);
        FakeAlbums albums({{{kTwelve, {}}, {kThirteen, {}}}});
        PlayerAnalysis analysis(&albums);
        auto scan = analysis.scanDR14ForAlbum(0);
        // The list is replaced before the scan is awaited, standing for a reload while it runs.
        albums.albums = reloaded;
        // Keeps albumDRs at one slot per album for the reloaded list.
        albums.albumDRs.resize(reloaded.size());
        QCoro::waitFor(scan);
        albums.writes.sort();
        QCOMPARE(albums.writes, writes);
    }

    void closedWindowReceivesNothing()
    {
        FakeAlbums albums({{{kTwelve, {}}, {kThirteen, {}}}});
        auto *analysis = new PlayerAnalysis(&albums);
        auto dr = analysis->analyzeDR14(kTwelve);
        auto waveform = analysis->followWaveform(kTwelve);
        auto scan = analysis->scanDR14ForAlbum(0);
        // Deleted while all three tasks are still running; awaiting them afterwards must still
        // finish and leave the album list without writes.
        delete analysis;
        QCoro::waitFor(dr);
        QCoro::waitFor(waveform);
        QCoro::waitFor(scan);
        QCOMPARE(albums.writes, QStringList{});
    }
};

QUENLARK_TEST_MAIN(PlayerAnalysisTest)
#include "tst_playeranalysis.moc"
