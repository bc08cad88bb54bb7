// ctest-timeout: 180
// ctest-serial (no other test program may hold the player's bus name meanwhile)
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "platform/NowPlayingBridge.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/Playerctl.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A short tick for every model, so state changes from MPD show up well within the test's waits.
constexpr auto kTick = 100ms;
constexpr int kWait = test::kProcessWait;
// A path relative both to the test library and to the music folder MPD serves here.
const QString kAlbumFolder = QStringLiteral("Aurora Fields/Northern Lights");

// What playerctl prints for Quenlark's player.
QString playerctl(const QStringList &arguments)
{
    return QString::fromUtf8(test::playerctl(arguments).output);
}

QString metadata(const QString &format)
{
    return playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format});
}

// One album of the test library copied into a music folder of this test's own, with a cover beside it.
QString musicFolderWithCover(const QTemporaryDir &dir, QSize coverSize)
{
    // Only plain files are copied, so the folder holds that album's tracks and the cover written
    // below.
    const QString source = test::musicLibrary() + u'/' + kAlbumFolder;
    const QString target = dir.filePath(kAlbumFolder);
    QDir().mkpath(target);
    for (const QString &name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + u'/' + name, target + u'/' + name);
    // The cover gets an unusual size, so the exported art can be recognised as this very file.
    QImage cover(coverSize, QImage::Format_RGB32);
    cover.fill(Qt::darkRed);
    cover.save(target + QStringLiteral("/cover.jpg"), "JPEG");
    return dir.path();
}

Album albumOf(const QString &folder)
{
    QList<Track> tracks;
    for (const test::LibraryTrack &libraryTrack : test::libraryTracks()) {
        // The trailing slash stops a sibling folder whose name merely starts the same from
        // matching.
        if (libraryTrack.file.startsWith(folder + u'/'))
            tracks << test::TrackBuilder(libraryTrack.file).title(libraryTrack.title);
    }
    return test::AlbumBuilder(folder)
        .title(QStringLiteral("Northern Lights"))
        .artist(QStringLiteral("Aurora Fields"))
        .tracks(tracks);
}

} // namespace

class MprisTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // MPD serves the copied folder with a 37 × 23 cover, and the app's music library path is
        // set to the same folder.
        test::startMpd(m_mpd,
                       {.musicDirectory = musicFolderWithCover(m_music, QSize(37, 23)), .password = {}});
        AppSettings::shared()->setMusicLibraryPath(m_music.path());
    }

    void init()
    {
        // Each test gets a fresh model and waits until it is connected before touching playback.
        m_model = makeModel();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->connection()->connected(), test::kProcessWait);
        QVERIFY2(NowPlayingBridge::shared()->isOnBus(),
                 "needs a D-Bus session bus (scripts/test provides one)");
    }

    void cleanup()
    {
        // The model goes first, then MPD is cleared, so the next test starts from an empty queue.
        m_model.reset();
        m_mpd->stopAndClear();
    }

    void playingSongShowsOnTheBus()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);
        // MPRIS gives the length in microseconds, so 10000000 is a 10-second track.
        QTRY_COMPARE_WITH_TIMEOUT(metadata("{{title}}|{{artist}}|{{album}}|{{mpris:length}}"),
                                  QStringLiteral("Morning Frost|Aurora Fields|Northern Lights|10000000"),
                                  kWait);
        // Exactly one player may be on the bus, which is why the test runs serially.
        QCOMPARE(playerctl({"--list-all"}), QStringLiteral("quenlark"));

        // The folder's cover, written to a file the desktop can read.
        QString artUrl;
        // The assignment inside the condition keeps the last value polled once it is no longer
        // empty.
        QTRY_VERIFY_WITH_TIMEOUT(!(artUrl = metadata("{{mpris:artUrl}}")).isEmpty(), kWait);
        const QUrl url(artUrl);
        QVERIFY(url.isLocalFile());
        QCOMPARE(QImageReader(url.toLocalFile()).size(), QSize(37, 23));
    }

    void pauseAndPlay()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);

        // Play while playing goes on playing.
        playerctl({"play"});
        // Ticks are let pass, so a wrong state change would have reached the model before it is
        // checked.
        QVERIFY(test::passTicks(*m_model));
        QCOMPARE(m_model->nowPlaying()->state(), QStringLiteral("play"));
        QCOMPARE(playerctl({"status"}), QStringLiteral("Playing"));

        playerctl({"pause"});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Paused"), kWait);
        QCOMPARE(m_model->nowPlaying()->state(), QStringLiteral("pause"));
        QCOMPARE(metadata("{{title}}"), QStringLiteral("Morning Frost"));

        // Pause while paused stays paused; play resumes.
        playerctl({"pause"});
        QVERIFY(test::passTicks(*m_model));
        QCOMPARE(m_model->nowPlaying()->state(), QStringLiteral("pause"));
        playerctl({"play"});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);

        playerctl({"play-pause"});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Paused"), kWait);
        playerctl({"play-pause"});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);
    }

    void playStartsAStoppedQueue()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("play"), kWait);
        m_model->stopPlayback();
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Stopped"), kWait);
        // Once stopped, the bus shows no current title.
        QCOMPARE(metadata("{{title}}"), QString());

        playerctl({"play"});
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);
    }

    void stopFromTheDesktopStopsPlayback()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);
        playerctl({"stop"});
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("stop"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Stopped"), kWait);
        // Stopping from the desktop also leaves radio off.
        QVERIFY(!m_model->radio()->radioEnabled());
    }

    void nextAndPreviousSkip()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(metadata("{{title}}"), QStringLiteral("Morning Frost"), kWait);
        playerctl({"next"});
        QTRY_COMPARE_WITH_TIMEOUT(metadata("{{title}}"), QStringLiteral("Harbour Lights"), kWait);
        QCOMPARE(m_model->nowPlaying()->currentTitle(), QStringLiteral("Harbour Lights"));
        playerctl({"previous"});
        QTRY_COMPARE_WITH_TIMEOUT(metadata("{{title}}"), QStringLiteral("Morning Frost"), kWait);
    }

    void positionCommandsSeek()
    {
        m_model->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Playing"), kWait);
        // Pausing first keeps elapsed still, so it can be compared exactly with the value sought.
        playerctl({"pause"});
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->state(), QStringLiteral("pause"), kWait);

        playerctl({"position", "6"}); // SetPosition on the current track
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->elapsed(), 6.0, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"position"}).toDouble(), 6.0, kWait);
        playerctl({"position", "3-"}); // Seek by an offset
        // "3-" moves back 3 seconds from 6, landing on 3.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->nowPlaying()->elapsed(), 3.0, kWait);
    }

    void commandsGoToTheCurrentPlayerState()
    {
        // The first window, whose player state set the commands up, closes; a second one is current.
        std::unique_ptr<PlayerViewModel> second = makeModel();
        m_model.reset();
        QTRY_VERIFY_WITH_TIMEOUT(second->connection()->connected(), test::kProcessWait);
        second->playAlbum(albumOf(kAlbumFolder));
        QTRY_COMPARE_WITH_TIMEOUT(second->nowPlaying()->state(), QStringLiteral("play"), kWait);

        playerctl({"pause"});
        QTRY_COMPARE_WITH_TIMEOUT(second->nowPlaying()->state(), QStringLiteral("pause"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(playerctl({"status"}), QStringLiteral("Paused"), kWait);
    }

private:
    // The model is made current before start(), so bus commands already go to it once it runs.
    std::unique_ptr<PlayerViewModel> makeModel()
    {
        auto model = std::make_unique<PlayerViewModel>();
        model->setTickInterval(kTick);
        model->library()->setAlbums({albumOf(kAlbumFolder)}); // the library as far as the tests need it
        PlayerViewModel::setCurrent(model.get());
        model->start();
        return model;
    }

    // Outlives every test, since MPD serves this folder for the whole test case.
    QTemporaryDir m_music;
    std::unique_ptr<test::RealMpd> m_mpd;
    std::unique_ptr<PlayerViewModel> m_model;
};

QUENLARK_TEST_MAIN(MprisTest)
#include "tst_mpris.moc"
