#pragma once

#include "audio/SampleRateMatcher.h"
#include "core/TrackVersions.h"
#include "player/LibraryStore.h"
#include "player/NowPlaying.h"
#include "player/PlayQueue.h"
#include "player/PlayStatistics.h"
#include "player/PlayerAnalysis.h"
#include "player/PlayerConnection.h"
#include "player/PlayerPoll.h"
#include "player/PlayerRadio.h"
#include "player/PlayerStates.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class LibraryFreshness;

// The player state of one main window: it makes the MPD client from the settings, runs the poll, and
// owns one object per concern, each holding its own fields with their change signals, which the views
// read: the connection (the client, `connected`, `error`, the outputs), what plays (NowPlaying), the queue
// (PlayQueue), the library (LibraryStore), radio (PlayerRadio), plays, ratings and preferred versions
// (PlayStatistics), sample-rate matching (SampleRateMatcher), the playing file's DR and waveform and the
// album scans (PlayerAnalysis). Those objects reach one another and the client by reference, never through
// this one. It keeps the commands and hands the ones a concern's object does on to it.
//
// Several main windows each have a player state with its own poll, and each shows what its own poll read;
// but what the program does because of what a poll read is done once per process, however many windows
// are open. That is the work of the program's PlayerStates, which each player state is handed at creation
// (the application's, or PlayerStates::program()): the player state enters it as it starts polling and
// leaves it as it stops, reconnects (entering again with its new server) or goes away, tells it whether each
// tick read MPD, and asks it before each such step. It decides which player state counts the plays of each
// server (PlayStatistics, with the program's pending counts), which one continues a server's queue that ran
// out with radio (the radio of a server is one state every window on it shows), and which one publishes to
// the desktop's media controls and takes their commands, feeds the visualizer and switches the device's
// rate (through the program's one sample-rate matcher, which every player state shows). A window that
// closes, or whose MPD stops answering, hands that work to one that reads.
//
// While polling runs (start() to stop()), a tick every second (refresh) reads MPD's "status" and
// "currentsong" (in one command list) and, when the queue version changed, the queue (PlayerPoll), and
// publishes them in one go; the outputs are re-read on the 1st, 11th, 21st … successful refresh.
//
// Contract:
// - Lives on the GUI thread, as do the objects it owns; every field is written there and its change
//   signal is emitted only when its value really changes.
// - Refreshes never overlap (see PlayerPoll). Operations are QCoro tasks that never throw and report
//   nothing: MPD refusals and connection failures of commands are ignored, and the following refresh shows
//   MPD's actual state. A task may be dropped by its caller; it runs to its end by itself. Work still
//   running when the object is destroyed stops at its next step and writes nothing.
// - A failed poll sets `connected` false and `error` to "Sin conexion a MPD"; a refused password or
//   permission on "status" sets `connected` false with an error that says what MPD refused. The next
//   successful poll clears both. A failed poll also clears what only a reachable MPD can tell (what plays,
//   which becomes "stop"); the next successful poll reads all of it, the queue included, anew.
// - The library follows MPD's database (LibraryFreshness): loaded when MPD first answers, re-read when
//   MPD's database changed, and emptied and loaded anew when MPD's database was rebuilt.
class PlayerViewModel : public QObject {
    Q_OBJECT

public:
    using PlayStats = PlayStatistics::PlayStats;
    static QString noConnectionText() { return PlayerConnection::noConnectionText(); }
    static QString libraryErrorText() { return LibraryStore::errorText(); }
    // The version key of a track (see TrackVersions::key).
    static QString normalizeTrackTitle(const QString &title, const QString &artist)
    {
        return TrackVersions::key(title, artist);
    }

    // Makes the client from AppSettings' host and port, with the settings' password asked for at every
    // command, and starts listening for "mpdDatabaseRebuilt". Polling starts with start(). `program` does
    // what is done once for all player states and outlives this one; the first form takes
    // PlayerStates::program().
    explicit PlayerViewModel(QObject *parent = nullptr);
    explicit PlayerViewModel(PlayerStates &program, QObject *parent = nullptr);
    ~PlayerViewModel() override;

    // The player state of the main window that appeared last, as the program's PlayerStates holds it; empty
    // when none. Never keeps it alive.
    static PlayerViewModel *current() { return PlayerStates::program()->current(); }
    static void setCurrent(PlayerViewModel *model) { PlayerStates::program()->setCurrent(model); }

    // --- the objects that hold the state, one per concern ---

    PlayerConnection *connection() const { return m_connection.get(); }
    NowPlaying *nowPlaying() const { return m_nowPlaying.get(); }
    PlayQueue *queue() const { return m_queue.get(); }
    LibraryStore *library() const { return m_library.get(); }
    PlayerRadio *radio() const { return m_radio.get(); }
    PlayStatistics *plays() const { return m_plays.get(); }
    SampleRateMatcher *sampleRate() const { return m_sampleRate.get(); }
    PlayerAnalysis *analysis() const { return m_analysis.get(); }
    // The program's jobs that every window joins (PlayerStates::work).
    const RunningWork &work() const { return m_work; }
    // The client every MPD command of this player state goes through.
    MPDClient mpd() const { return m_connection->client(); }

    // --- lifecycle (GUI thread, returns at once) ---

    // Starts polling: a refresh every tick interval, and at once the outputs, one refresh and, while the
    // library is empty, a library load.
    void start();
    // Stops polling (the window closed). Refreshes already running finish.
    void stop();
    // Makes a new client from the current settings and reads everything anew (after the first-run setup).
    void reconnect();
    bool isPolling() const { return m_poll->isPolling(); }
    // One second; tests shorten it. Takes effect at the next start().
    void setTickInterval(std::chrono::milliseconds interval) { m_poll->setTickInterval(interval); }
    // The user stopped playback; while set, MPD's stopped state does not start radio.
    bool userStopped() const { return m_poll->userStopped(); }

    // One tick: reads MPD's state and publishes it (see the class comment).
    QCoro::Task<> refresh() { return m_poll->refresh(); }
    // Reads MPD's outputs into the connection's audioOutputs; a failed read keeps the list last read.
    QCoro::Task<> refreshOutputs() { return m_connection->refreshOutputs(); }

    // --- playback and the queue (see PlayQueue for each command) ---

    QCoro::Task<> togglePlayPause() { return m_queue->togglePlayPause(); }
    QCoro::Task<> play() { return m_queue->play(); }
    QCoro::Task<> pause() { return m_queue->pause(); }
    // Stops playback and switches radio off; a queue stopped by the user is never taken over by radio.
    QCoro::Task<> stopPlayback();
    QCoro::Task<> seek(double position) { return m_queue->seek(position); }
    QCoro::Task<> next() { return m_queue->next(); }
    QCoro::Task<> prev() { return m_queue->prev(); }
    QCoro::Task<> playTrack(qint64 pos) { return m_queue->playTrack(pos); }
    QCoro::Task<> playAlbum(Album album) { return m_queue->playAlbum(std::move(album)); }
    QCoro::Task<> enqueueAlbum(Album album) { return m_queue->enqueueAlbum(std::move(album)); }
    QCoro::Task<> enqueueTrack(QString file) { return m_queue->enqueueTrack(std::move(file)); }
    QCoro::Task<> enqueueAndPlay(QString file) { return m_queue->enqueueAndPlay(std::move(file)); }
    QCoro::Task<> removeFromQueue(qint64 pos) { return m_queue->removeFromQueue(pos); }
    QCoro::Task<> clearQueue() { return m_queue->clearQueue(); }
    QCoro::Task<> playQueueEntry(Track entry) { return m_queue->playQueueEntry(std::move(entry)); }
    QCoro::Task<> removeQueueEntry(Track entry) { return m_queue->removeQueueEntry(std::move(entry)); }
    QCoro::Task<> enqueueAndPlayAll(QStringList files)
    {
        return m_queue->enqueueAndPlayAll(std::move(files));
    }
    QCoro::Task<> enqueueFiles(QStringList files) { return m_queue->enqueueFiles(std::move(files)); }

    // --- the features built on the player state (see the object that does each) ---

    QCoro::Task<> loadLibrary() { return m_library->load(); }
    QCoro::Task<> updateDB(QString path) { return m_library->updateDB(std::move(path)); }
    QCoro::Task<> startRadio(Album from) { return m_radio->start(std::move(from)); }
    QCoro::Task<> startRadioFromCurrent() { return m_radio->startFromCurrent(); }
    void stopRadio() { m_radio->stop(); }
    QCoro::Task<> setRating(Track track, qint64 rating)
    {
        return m_plays->setRating(std::move(track), rating);
    }
    QCoro::Task<Album> loadRatings(Album album) { return m_plays->loadRatings(std::move(album)); }
    QCoro::Task<> setPreferredVersion(QString file, QString title, QString artist)
    {
        return m_plays->setPreferredVersion(std::move(file), std::move(title), std::move(artist));
    }
    QCoro::Task<QList<PlayStats>> loadPlayStats() { return m_plays->loadPlayStats(); }

Q_SIGNALS:
    // A refresh (with any reading asked for while it ran) has finished, successful or not.
    void refreshFinished();

private:
    QCoro::Task<> startUp();
    QCoro::Task<> reconnectAndReload();
    // Mirrors one reading into the fields, in one go.
    void publish(const PlayerPoll::Reading &reading);
    void publishFailure(const QString &error);
    // The steps that follow a published reading, in order.
    QCoro::Task<> followPoll(PlayerPoll::Reading reading);
    QStringList alsoReadWithPoll() const;
    bool actsForProgram() const { return m_program && m_program->programLead() == this; }

    QPointer<PlayerStates> m_program;
    std::unique_ptr<PlayerConnection> m_connection;
    std::unique_ptr<PlayerPoll> m_poll;
    std::unique_ptr<NowPlaying> m_nowPlaying;
    std::unique_ptr<PlayQueue> m_queue;
    std::unique_ptr<LibraryStore> m_library;
    std::unique_ptr<PlayerAnalysis> m_analysis;
    std::unique_ptr<PlayStatistics> m_plays;
    std::unique_ptr<LibraryFreshness> m_libraryFreshness;
    std::unique_ptr<PlayerRadio> m_radio;
    std::shared_ptr<SampleRateMatcher> m_sampleRate; // the program's
    RunningWork m_work;                              // the program's
};
