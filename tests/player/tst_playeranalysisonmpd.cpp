#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/AudioFixture.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"
#include "support/player/PlayerTicks.h"

#include <QCoroTask>
#include <QDir>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A file's analysis on a machine whose cores are all busy (a fraction of a second on a quiet one).
constexpr int kAnalysisWait = 60000;

const QString kFolder = QStringLiteral("Measured");
const QStringList kFiles{QStringLiteral("Measured/01 twelve.flac"),
                         QStringLiteral("Measured/02 thirteen.flac"),
                         QStringLiteral("Measured/03 silence.flac")};

Album measuredAlbum()
{
    QList<Track> tracks;
    for (const QString &file : kFiles)
        tracks << test::TrackBuilder(file);
    return test::AlbumBuilder(kFolder).tracks(tracks);
}

} // namespace

// The player state measures what MPD plays, and scans albums, through its analysis triggers.
class PlayerAnalysisOnMpdTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_library;
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_model;

private Q_SLOTS:
    void initTestCase()
    {
        // 6 s each: two 3-second blocks of a sine with a click in each, DR = 20 log10(click / level).
        const QString clicks =
            QStringLiteral("if(between(t,1,1.0002)+between(t,4,4.0002),%1,%2*sin(2*PI*1000*t))");
        QVERIFY(QDir(m_library.path()).mkpath(kFolder));
        QVERIFY(test::makeSignal(m_library.filePath(kFiles[0]), clicks.arg(1.0).arg(0.25), 6, 44100));
        QVERIFY(test::makeSignal(m_library.filePath(kFiles[1]), clicks.arg(0.9).arg(0.2), 6, 44100));
        QVERIFY(test::makeSignal(m_library.filePath(kFiles[2]), "0", 6, 44100));

        test::startMpd(m_mpd, {m_library.path(), {}});
        AppSettings::shared()->setMusicLibraryPath(m_library.path());
    }
    void init()
    {
        QDir(AppPaths::dataDir()).removeRecursively();
        m_model = std::make_unique<PlayerViewModel>();
        test::startConnected(*m_model, 100ms);
    }
    void cleanup()
    {
        m_model.reset();
        m_mpd->stopAndClear();
    }

    void playingFileGetsItsDRAndWaveform()
    {
        PlayerViewModel &model = *m_model;
        // Each song is held paused while it is measured: on a busy machine a measurement can outlast
        // the six-second songs, and MPD would run off the end of the queue.
        QCoro::waitFor(model.playAlbum(measuredAlbum()));
        m_mpd->command(QStringLiteral("pause 1"));
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), kFiles[0], kAnalysisWait);
        QTRY_COMPARE_WITH_TIMEOUT(model.analysis()->currentTrackDR(), std::optional<qint64>(12),
                                  kAnalysisWait);
        QCOMPARE(model.analysis()->waveformFile(), kFiles[0]);
        QTRY_COMPARE_WITH_TIMEOUT(model.analysis()->waveformPeaks().size(), 400, kAnalysisWait);

        QCoro::waitFor(model.next());
        m_mpd->command(QStringLiteral("pause 1"));
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), kFiles[1], kAnalysisWait);
        QTRY_COMPARE_WITH_TIMEOUT(model.analysis()->currentTrackDR(), std::optional<qint64>(13),
                                  kAnalysisWait);
        QTRY_COMPARE_WITH_TIMEOUT(model.analysis()->waveformPeaks().size(), 400, kAnalysisWait);
        QCOMPARE(model.analysis()->waveformFile(), kFiles[1]);

        // Silence cannot be measured: the DR stays empty; its waveform is a flat band of zeros.
        QCoro::waitFor(model.next());
        m_mpd->command(QStringLiteral("pause 1"));
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), kFiles[2], kAnalysisWait);
        QTRY_COMPARE_WITH_TIMEOUT(model.analysis()->waveformPeaks(), QList<float>(400, 0.0f), kAnalysisWait);
        QCOMPARE(model.analysis()->currentTrackDR(), std::nullopt);
    }

    void albumScanWritesTracksAndAlbum()
    {
        PlayerViewModel &model = *m_model;
        QTRY_COMPARE(model.library()->albums().size(),
                     1); // the library that start() loads: the measured album
        QCOMPARE(model.library()->albums().value(0).id, kFolder);
        QCoro::waitFor(model.analysis()->scanDR14ForAlbum(0));
        const Album album = model.library()->albums().value(0);
        QCOMPARE(album.tracks.size(), 3);
        QCOMPARE(album.tracks[0].dr, std::optional<qint64>(12));
        QCOMPARE(album.tracks[1].dr, std::optional<qint64>(13));
        QCOMPARE(album.tracks[2].dr, std::nullopt);
        QCOMPARE(album.avgDR, std::optional<qint64>(13)); // 12.5 rounded
    }
};

QUENLARK_TEST_MAIN(PlayerAnalysisOnMpdTest)
#include "tst_playeranalysisonmpd.moc"
