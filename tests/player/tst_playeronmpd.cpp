// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

// Poll interval handed to startConnected in init, so each case's model reads MPD's status every
// 100 ms.
constexpr auto kTick = 100ms;
// What comes within a tick or two on a quiet machine, with room for one whose cores are all busy.
constexpr int kTwoTicks = test::kProcessWait;

using test::libraryAlbum;

// Collects the file paths of the model's queue in queue order, so a case can compare the queue's
// size, its first or last entry, or the whole list against expected paths.
QStringList queuedFiles(const PlayerViewModel &model)
{
    QStringList files;
    for (const Track &track : model.queue()->playlist())
        files << track.file;
    return files;
}

} // namespace

// Drives a PlayerViewModel against a real MPD that is started once for the whole run. Each case
// gets a fresh model polling at kTick. Cleanup stops playback and clears the queue, so the next
// case begins from an empty, stopped server.
class PlayerOnMpdTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One server serves every case, so starting it here keeps its start-up cost to once per run
    // instead of once per case.
    void initTestCase() { test::startMpd(m_mpd); }
    void init()
    {
        m_model = std::make_unique<PlayerViewModel>();
        // Done per case, so each case watches its own connection from its first tick.
        test::startConnected(*m_model, kTick);
    }
    void cleanup()
    {
        // The model is released before the server is stopped and cleared, so this case's model is
        // gone before the queue it watched is emptied.
        m_model.reset();
        m_mpd->stopAndClear();
    }

    // Plays a three-track album and follows the now-playing fields through play, pause, seek,
    // next, prev and stop. Each field that changes only when a later status is read is awaited
    // with a QTRY macro rather than compared at once.
    void playbackCommandsShowInTheFields()
    {
        PlayerViewModel &model = *m_model;
        const Album northern = libraryAlbum(QStringLiteral("Aurora Fields/Northern Lights"));
        // Guards the test library. The titles and positions checked below assume exactly three
        // tracks on this album.
        QCOMPARE(northern.tracks.size(), 3);

        model.playAlbum(northern);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("play"), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(model).size(), 3, kTwoTicks);
        QCOMPARE(model.nowPlaying()->currentTitle(), QStringLiteral("Morning Frost"));
        QCOMPARE(model.nowPlaying()->currentArtist(), QStringLiteral("Aurora Fields"));
        QCOMPARE(model.nowPlaying()->currentAlbum(), QStringLiteral("Northern Lights"));
        QCOMPARE(model.nowPlaying()->currentFile(), northern.tracks.at(0).file);
        // Positions count from zero, so the first of the three queued tracks is at 0.
        QCOMPARE(model.nowPlaying()->currentPos(), std::optional<qint64>(0));
        // MPD reports "play" before the decoder has opened the file; the
        // format and bitrate follow on a later status.
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->audioFormat(), QStringLiteral("44100:16:2"), kTwoTicks);
        // The track lasts ten seconds. The 0.1 s margin allows for the duration arriving as a
        // decimal from MPD.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(model.nowPlaying()->duration() - 10.0) < 0.1, kTwoTicks);
        QTRY_VERIFY_WITH_TIMEOUT(!model.nowPlaying()->bitrate().isEmpty(), kTwoTicks);
        // The audio outputs are their own list, so they too are awaited rather than read at once.
        QTRY_VERIFY_WITH_TIMEOUT(!model.connection()->audioOutputs().isEmpty(), kTwoTicks);

        model.togglePlayPause();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("pause"), kTwoTicks);
        model.togglePlayPause();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("play"), kTwoTicks);

        // The seek target is 6.8 s. The accepted window of 6.0 to 9.0 s allows for playback moving
        // on before the poll reads elapsed, while staying below the track's 10 s end.
        model.seek(6.8);
        QTRY_VERIFY_WITH_TIMEOUT(model.nowPlaying()->elapsed() >= 6.0 && model.nowPlaying()->elapsed() < 9.0,
                                 kTwoTicks);

        model.next();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentTitle(), QStringLiteral("Harbour Lights"),
                                  kTwoTicks);
        // Harbour Lights is the album's second track, so its position is 1.
        QCOMPARE(model.nowPlaying()->currentPos(), std::optional<qint64>(1));
        model.prev();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentTitle(), QStringLiteral("Morning Frost"),
                                  kTwoTicks);

        model.stopPlayback();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("stop"), kTwoTicks);
        // Once stopped, the elapsed time falls back to 0.0 and the audio format to an empty
        // string.
        QCOMPARE(model.nowPlaying()->elapsed(), 0.0);
        QCOMPARE(model.nowPlaying()->audioFormat(), QString());
        QCOMPARE(queuedFiles(model).size(), 3); // a stopped queue stays
    }

    // Enqueueing an album or a single track leaves the player stopped. Removing an entry shifts
    // the rest forward. playTrack takes a queue index, enqueueAndPlay appends and then plays, and
    // clearQueue resets the now-playing fields.
    void queueCommandsShowInThePlaylist()
    {
        PlayerViewModel &model = *m_model;
        const Album transit = libraryAlbum(QStringLiteral("The Quiet Hours/Night Transit"));
        // The path has accented letters and is built from UTF-8, so the file name and its title
        // must come back from MPD unchanged.
        const QString cafe = QString::fromUtf8("Various Artists/Café Sessions/01 Été indien.flac");

        model.enqueueAlbum(transit);
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(model).size(), 3, kTwoTicks);
        QCOMPARE(model.nowPlaying()->state(), QStringLiteral("stop"));
        model.enqueueTrack(cafe);
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(model).size(), 4, kTwoTicks);
        QCOMPARE(queuedFiles(model).last(), cafe);
        QCOMPARE(model.queue()->playlist().last().title, QString::fromUtf8("Été indien"));

        model.removeFromQueue(0);
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(model).size(), 3, kTwoTicks);
        // After index 0 is removed, the album's second track is first.
        QCOMPARE(queuedFiles(model).first(), transit.tracks.at(1).file);

        // After the removal the queue holds tracks 1 and 2 and then the café track, so index 1 is
        // the album's third track.
        model.playTrack(1);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), transit.tracks.at(2).file, kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("play"), kTwoTicks);

        model.enqueueAndPlay(transit.tracks.at(0).file);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), transit.tracks.at(0).file, kTwoTicks);
        // The queue already holds three entries at positions 0 to 2, so the newly appended copy of
        // track 0 lands at position 3.
        QCOMPARE(model.nowPlaying()->currentPos(), std::optional<qint64>(3));

        model.clearQueue();
        QTRY_VERIFY_WITH_TIMEOUT(model.queue()->playlist().isEmpty(), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("stop"), kTwoTicks);
        // "---" is the title shown when nothing is current, and the position becomes empty rather
        // than 0.
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentTitle(), QStringLiteral("---"), kTwoTicks);
        QCOMPARE(model.nowPlaying()->currentPos(), std::nullopt);

        // Both files are queued in the given order, and the first one plays.
        model.enqueueAndPlayAll({transit.tracks.at(2).file, cafe});
        QTRY_COMPARE_WITH_TIMEOUT(queuedFiles(model), (QStringList{transit.tracks.at(2).file, cafe}),
                                  kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), transit.tracks.at(2).file, kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("play"), kTwoTicks);
    }

    // Commands sent straight to MPD, outside the model, must still reach the model's playlist
    // within a couple of ticks.
    void queueChangedByAnotherClientIsFollowed()
    {
        m_mpd->command(QStringLiteral("add \"Aurora Fields/Northern Lights\""));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->queue()->playlist().size(), 3, kTwoTicks);
        m_mpd->command(QStringLiteral("clear"));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->queue()->playlist().isEmpty(), kTwoTicks);
    }

    // Each row gives the password the model sends to a server locked with "s3cret" and the exact
    // error the connection must report. An empty error means the login succeeds.
    void refusedLoginIsNotAConnection_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("no password") << ""
                                     << "MPD refused access: you don't have permission for \"status\". Type "
                                        "this MPD's password in the "
                                        "Password field in Settings.";
        QTest::newRow("wrong password") << "guess"
                                        << "MPD refused access: incorrect password. If this MPD has no "
                                           "password, clear the Password field in "
                                           "Settings; otherwise type the right password there.";
        QTest::newRow("right password") << "s3cret"
                                        << "";
    }
    void refusedLoginIsNotAConnection()
    {
        QFETCH(QString, password);
        QFETCH(QString, error);
        // A second server with a password, next to the shared one, so the shared server stays open
        // for the other cases.
        test::RealMpd locked(test::RealMpd::Options{QString(), QStringLiteral("s3cret")});
        QVERIFY2(locked.isRunning(), qPrintable(locked.startError()));
        AppSettings::shared()->setMpdPort(locked.port());
        AppSettings::shared()->setMpdPassword(password);
        PlayerViewModel model;
        // The model built above must still reach the locked server, as the refusals checked below
        // show. Restoring the shared port now keeps later models on the shared server.
        AppSettings::shared()->setMpdPort(m_mpd->port());

        // One refresh is enough to try the login and read status, and waitFor runs it to
        // completion.
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.connection()->connected(), error.isEmpty());
        // On success the error must be nullopt, not an empty string.
        QCOMPARE(model.connection()->error(), error.isEmpty() ? std::nullopt : std::optional(error));
        // Clears the password from the shared settings, so later cases connect without one.
        AppSettings::shared()->setMpdPassword(QString());
    }

    // Last: it stops and restarts the server.
    void serverGoingAwayShowsNoConnection()
    {
        // The real interval: the failure shows within two seconds of MPD going away.
        m_model = std::make_unique<PlayerViewModel>();
        m_model->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->connection()->connected(), test::kProcessWait);

        m_mpd->stop();
        // 2000 ms is the two-second bound stated above for the failure to show.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->connection()->connected(), 2000);
        QCOMPARE(m_model->connection()->error(),
                 std::optional<QString>(QStringLiteral("Sin conexion a MPD")));

        // The same model must reconnect by itself once the server is back, with its error cleared.
        QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->connection()->connected(), 2000);
        QCOMPARE(m_model->connection()->error(), std::nullopt);
    }

private:
    // Shared by every case. startMpd fills it, and cleanup and the last case stop it.
    std::unique_ptr<test::RealMpd> m_mpd;
    // Built again in init for each case. serverGoingAwayShowsNoConnection replaces it with a model
    // started at the real interval.
    std::unique_ptr<PlayerViewModel> m_model;
};

QUENLARK_TEST_MAIN(PlayerOnMpdTest)
#include "tst_playeronmpd.moc"
