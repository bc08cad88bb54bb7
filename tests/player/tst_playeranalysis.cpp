#include "audio/WaveformGenerator.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/AudioFixture.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QDir>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

// A library and an analysis over it, recording what the analysis announces: each new DR and waveform of
// the playing file, and each album it writes.
class FakePlayer : public QObject {
public:
    PlayerViewModel model; // not started: it holds the library, and sends nothing to MPD
    LibraryStore &library = *model.library();
    QList<std::optional<qint64>> drValues; // every value set, in order
    QList<QList<float>> peaksSet;          // every waveform set, in order
    QStringList albumWrites;
    int libraryWrites = 0;  // albumsChanged: the whole library replaced
    int oneAlbumWrites = 0; // albumChanged: one album replaced
    QList<Album> m_albums;  // the library as last recorded

    // The DR the analysis shows before it is handed a file: what played before.
    static constexpr qint64 kEarlierDR = 7;

    FakePlayer()
    {
        connect(&library, &LibraryStore::albumsChanged, this, [this] {
            ++libraryWrites;
            record(library.albums());
        });
        connect(&library, &LibraryStore::albumChanged, this, [this] {
            ++oneAlbumWrites;
            record(library.albums());
        });
    }
    // The library the analysis starts from, and the one a reload replaces it by.
    void setAlbums(const QList<Album> &albums)
    {
        const QSignalBlocker quiet(&library);
        library.setAlbums(albums);
        m_albums = albums;
    }
    // Follows `analysis`, which starts with the DR of an earlier file: a clear of it is announced.
    void follow(PlayerAnalysis &analysis)
    {
        analysis.setCurrentTrackDR(kEarlierDR);
        connect(&analysis, &PlayerAnalysis::currentTrackDRChanged, this,
                [this, &analysis] { drValues << analysis.currentTrackDR(); });
        connect(&analysis, &PlayerAnalysis::waveformPeaksChanged, this, [this, &analysis] {
            if (!analysis.waveformPeaks().isEmpty())
                peaksSet << analysis.waveformPeaks();
        });
    }
    // Records what changed, as "track <album>/<pos> = <dr>" and "album <album> = <dr>"; an album's DR
    // after its tracks' written with it.
    void record(const QList<Album> &albums)
    {
        for (int a = 0; a < albums.size() && a < m_albums.size(); ++a) {
            for (int t = 0; t < albums[a].tracks.size() && t < m_albums[a].tracks.size(); ++t) {
                if (albums[a].tracks[t].dr != m_albums[a].tracks[t].dr)
                    albumWrites
                        << QStringLiteral("track %1/%2 = %3").arg(a).arg(t).arg(*albums[a].tracks[t].dr);
            }
            if (albums[a].avgDR != m_albums[a].avgDR)
                albumWrites << QStringLiteral("album %1 = %2").arg(a).arg(*albums[a].avgDR);
        }
        m_albums = albums;
    }
};

// An album of the given files and known DR values, identified by its folder.
Album album(const QString &folder, const QList<QPair<QString, std::optional<qint64>>> &tracks)
{
    QList<Track> songs;
    for (const auto &[file, dr] : tracks)
        songs << test::TrackBuilder(file).dr(dr);
    return test::AlbumBuilder(folder).tracks(songs);
}

const QString kTwelve = QStringLiteral("Album/01 twelve.wav");
const QString kThirteen = QStringLiteral("Album/02 thirteen.wav");
const QString kSilence = QStringLiteral("Album/03 silence.wav");
const QString kMissing = QStringLiteral("Album/04 missing.wav");

QList<float> peaksOf(const QString &file)
{
    return WaveformGenerator::extractPeaks(AppSettings::shared()->musicLibraryPath() + "/" + file);
}

} // namespace

Q_DECLARE_METATYPE(Album)

class PlayerAnalysisTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_library;

private Q_SLOTS:
    void initTestCase()
    {
        // Two 3-second blocks of a sine with a click in each: DR = 20 log10(click / sine level).
        const QString clicks =
            QStringLiteral("if(between(t,1,1.0002)+between(t,4,4.0002),%1,%2*sin(2*PI*1000*t))");
        QVERIFY(QDir(m_library.path()).mkpath("Album"));
        QVERIFY(test::makeSignal(m_library.filePath(kTwelve), clicks.arg(1.0).arg(0.25), 6));
        QVERIFY(test::makeSignal(m_library.filePath(kThirteen), clicks.arg(0.9).arg(0.2), 6));
        QVERIFY(test::makeSignal(m_library.filePath(kSilence), "0", 6));
        AppSettings::shared()->setMusicLibraryPath(m_library.path());
    }

    void init() { QDir(AppPaths::dataDir()).removeRecursively(); }

    // --- the playing file's DR -------------------------------------------------------------------

    void playingFileIsMeasuredOnce()
    {
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        QCoro::waitFor(analysis.analyzeDR14(kTwelve));
        QCOMPARE(analysis.currentTrackDR(), std::optional<qint64>(12));
        QCOMPARE(analysis.dr14File(), kTwelve);

        // The next polls hand over the same file: nothing is cleared or started.
        auto again = analysis.analyzeDR14(kTwelve);
        QVERIFY(again.isReady());
        QCOMPARE(player.drValues, (QList<std::optional<qint64>>{std::nullopt, 12}));
    }

    void newFileClearsAtOnceAndDropsTheLateResult()
    {
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        auto first = analysis.analyzeDR14(kTwelve);
        QCOMPARE(analysis.currentTrackDR(), std::nullopt);
        auto second = analysis.analyzeDR14(kThirteen);
        QCOMPARE(analysis.currentTrackDR(), std::nullopt);
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        // The second clear leaves the DR as empty as it was: only real changes are announced.
        QCOMPARE(player.drValues, (QList<std::optional<qint64>>{std::nullopt, 13}));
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
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        QCoro::waitFor(analysis.analyzeDR14(kTwelve));
        QCoro::waitFor(analysis.analyzeDR14(file));
        QCOMPARE(analysis.currentTrackDR(), std::nullopt);
        QCOMPARE(analysis.dr14File(), file);
    }

    // --- the playing file's waveform -------------------------------------------------------------

    void waveformArrivesForTheCurrentFile()
    {
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        QCoro::waitFor(analysis.followWaveform(kTwelve));
        QCOMPARE(analysis.waveformPeaks().size(), 400);
        QCOMPARE(analysis.waveformPeaks(), peaksOf(kTwelve));
    }

    void waveformOfAnEarlierFileIsDropped()
    {
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        auto first = analysis.followWaveform(kTwelve);
        auto second = analysis.followWaveform(kSilence);
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCOMPARE(player.peaksSet, QList<QList<float>>{QList<float>(400, 0.0f)});
    }

    void failedWaveformIsPublishedAsZeros()
    {
        FakePlayer player;
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        QCoro::waitFor(analysis.followWaveform(kMissing));
        QCOMPARE(analysis.waveformPeaks(), QList<float>(400, 0.0f));
    }

    // --- album scans -----------------------------------------------------------------------------

    void albumScan_data()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        QTest::addColumn<Album>("scanned");
        QTest::addColumn<int>("albumIdx");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("two measured, one not: rounded mean of the two")
            << album("Album", Tracks{{kTwelve, {}}, {kThirteen, {}}, {kSilence, {}}}) << 0
            << QStringList{"track 0/0 = 12", "track 0/1 = 13", "album 0 = 13"};
        QTest::newRow("known values count toward the album")
            << album("Album", Tracks{{kTwelve, {}}, {kThirteen, 20}}) << 0
            << QStringList{"track 0/0 = 12", "album 0 = 16"};
        QTest::newRow("every track known: nothing, album DR untouched")
            << album("Album", Tracks{{kTwelve, 5}, {kThirteen, 6}}) << 0 << QStringList{};
        QTest::newRow("nothing measurable: album DR untouched")
            << album("Album", Tracks{{kSilence, {}}, {kMissing, {}}}) << 0 << QStringList{};
        QTest::newRow("index beyond the albums")
            << album("Album", Tracks{{kTwelve, {}}}) << 1 << QStringList{};
        QTest::newRow("negative index") << album("Album", Tracks{{kTwelve, {}}}) << -1 << QStringList{};
    }
    void albumScan()
    {
        QFETCH(Album, scanned);
        QFETCH(int, albumIdx);
        QFETCH(QStringList, writes);
        FakePlayer player;
        player.setAlbums({scanned});
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        QCoro::waitFor(analysis.scanDR14ForAlbum(albumIdx));
        if (!writes.isEmpty())
            QCOMPARE(player.albumWrites.value(player.albumWrites.size() - 1), writes.last()); // album last
        player.albumWrites.sort(); // tracks are measured at once and may finish in any order
        writes.sort();
        QCOMPARE(player.albumWrites, writes);
        QCOMPARE(player.libraryWrites, 0); // each value replaces its album alone
    }

    // Results that are all in when the scan next runs are written together, with the album's DR.
    void resultsInTogetherAreOneWrite()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        FakePlayer player;
        player.setAlbums({album("Album", Tracks{{kTwelve, {}}, {kSilence, {}}, {kThirteen, {}}})});
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        auto scan = analysis.scanDR14ForAlbum(0);
        PlayerAnalysis::albumScanPool()->waitForDone(); // before the scan is resumed by the event loop
        QCoro::waitFor(scan);
        QCOMPARE(player.albumWrites, (QStringList{"track 0/0 = 12", "track 0/2 = 13", "album 0 = 13"}));
        QCOMPARE(player.oneAlbumWrites, 1);
    }

    // One scan per album at a time: asking again for an album being scanned measures nothing of its own,
    // not even a track the album gained meanwhile, and finishes with the running scan; another album's
    // request starts its own scan beside it.
    void anAlbumBeingScannedIsScannedOnce()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        FakePlayer player;
        player.setAlbums({album("Album", Tracks{{kTwelve, {}}, {kThirteen, {}}})});
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        auto first = analysis.scanDR14ForAlbum(0);
        player.library.setAlbums({album("Album", Tracks{{kTwelve, {}}, {kThirteen, {}}, {kTwelve, {}}}),
                                  album("Other", Tracks{{kTwelve, {}}, {kThirteen, {}}})});
        auto again = analysis.scanDR14ForAlbum(0);
        auto other = analysis.scanDR14ForAlbum(1);
        QCoro::waitFor(again);
        QCOMPARE(player.library.albums().at(0).avgDR, std::optional<qint64>(13)); // the running scan is done
        QCoro::waitFor(first);
        QCoro::waitFor(other);
        player.albumWrites.sort();
        QCOMPARE(player.albumWrites, (QStringList{"album 0 = 13", "album 1 = 13", "track 0/0 = 12",
                                                  "track 0/1 = 13", "track 1/0 = 12", "track 1/1 = 13"}));
    }

    void reloadDuringTheScanWritesOnlyOntoTheSameAlbumAndFiles_data()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        QTest::addColumn<QList<Album>>("reloaded");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("another album at the index")
            << QList<Album>{album("Other", Tracks{{kTwelve, {}}, {kThirteen, {}}})} << QStringList{};
        QTest::newRow("no album at the index any more") << QList<Album>{} << QStringList{};
        QTest::newRow("same album, a track replaced")
            << QList<Album>{album("Album", Tracks{{kTwelve, {}}, {kSilence, {}}})}
            << QStringList{"album 0 = 13", "track 0/0 = 12"};
    }
    void reloadDuringTheScanWritesOnlyOntoTheSameAlbumAndFiles()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        QFETCH(QList<Album>, reloaded);
        QFETCH(QStringList, writes);
        FakePlayer player;
        player.setAlbums({album("Album", Tracks{{kTwelve, {}}, {kThirteen, {}}})});
        PlayerAnalysis analysis(player.library, player.model.work());
        player.follow(analysis);
        auto scan = analysis.scanDR14ForAlbum(0);
        player.library.setAlbums(reloaded);
        QCoro::waitFor(scan);
        player.albumWrites.sort();
        QCOMPARE(player.albumWrites, writes);
    }

    void closedWindowReceivesNothing()
    {
        using Tracks = QList<QPair<QString, std::optional<qint64>>>;
        FakePlayer player;
        player.setAlbums({album("Album", Tracks{{kTwelve, {}}, {kThirteen, {}}})});
        auto *analysis = new PlayerAnalysis(player.library, player.model.work());
        player.follow(*analysis);
        auto dr = analysis->analyzeDR14(kTwelve);
        auto waveform = analysis->followWaveform(kTwelve);
        auto scan = analysis->scanDR14ForAlbum(0);
        delete analysis;
        QCoro::waitFor(dr);
        QCoro::waitFor(waveform);
        QCoro::waitFor(scan);
        QCOMPARE(player.drValues, QList<std::optional<qint64>>{std::nullopt});
        QVERIFY(player.peaksSet.isEmpty());
        QCOMPARE(player.albumWrites, QStringList{});
    }
};

QUENLARK_TEST_MAIN(PlayerAnalysisTest)
#include "tst_playeranalysis.moc"
