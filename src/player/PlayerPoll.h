#pragma once

#include "core/MPDClient.h"
#include "core/MPDRecord.h"
#include "core/Track.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The poll of one player state: a tick every interval (one second) while polling runs reads MPD's
// "status" and "currentsong" in one command list (so both show one moment of MPD), with the further
// readings the player state has due at that tick (the outputs, the database stamp) in the same list, so
// that they cost no exchange of their own, and, when the queue version changed, the queue (QueueReader: in
// windows when it is long), hands the reading to the player state to publish, then runs the player state's
// steps that follow a reading.
// The command list's reply may hold at most MPDClient::kShortReply bytes: a larger one fails the tick as a
// lost connection (the kept connection is dropped and the next tick opens a new one); the queue, a listing,
// is read within the client's own bound.
//
// It also keeps the bookkeeping that tells an end of the queue from a stop: the user's stops, the queue
// fills running (a queue operation holds one from its first change of the queue until after its "play",
// while MPD stands stopped with a queue that has not run out), and whether the last entry was playing.
// Which of the program's polls acts on what it read (counts a play, continues a queue with radio, tells
// the desktop) is not its concern: the program's PlayerStates decides that.
//
// Contract: refreshes never overlap. A tick that finds a refresh running is
// skipped; a refresh asked for while one runs makes the running one read MPD once more before it ends,
// and the caller resumes when that reading has been published, except a step of the running tick itself,
// which gets the extra reading without waiting for it. GUI thread only; a refresh still running when this
// object goes away stops at its next step and calls nothing, and the refreshes waiting for it resume then.
class PlayerPoll : public QObject {
    Q_OBJECT
public:
    // What one tick read of MPD.
    struct Reading {
        std::optional<QString> failure; // the error text when the reading failed
        MPDRecord status;
        MPDRecord song;
        std::optional<QList<Track>> queue; // set when the queue was re-read
        quint64 queueTicket = 0;           // the ticket of that read (beginQueueRead)
        QString queueVersion;              // the version of `queue` when it was re-read, else the status's
        // The tick before saw the queue's last entry playing, and MPD has since played past it.
        bool queueRanOut = false;
        // Set when no queue fill ran as the status was read: the number of fills started by then.
        std::optional<quint64> quietSince;
        quint64 stopsAtStatus = 0; // user stops made before the status was read
        // The lines of the further readings (Player::alsoRead) that MPD answered, by command; a refused or
        // unanswered one is left out.
        QHash<QString, QStringList> alsoRead;
    };

    // What the poll reads with and hands its readings to.
    struct Player {
        std::function<MPDClient()> mpd;
        std::function<void(const Reading &)> publish;
        std::function<void(const QString &error)> publishFailure;
        // The steps that follow a published reading.
        std::function<QCoro::Task<>(Reading)> follow;
        // The further commands to read with this tick's status, asked as the tick starts; none when unset.
        std::function<QStringList()> alsoRead;
    };

    explicit PlayerPoll(Player player);
    ~PlayerPoll() override;

    void start() { m_timer.start(m_tickInterval); }
    void stop() { m_timer.stop(); }
    bool isPolling() const { return m_timer.isActive(); }
    void setTickInterval(std::chrono::milliseconds interval) { m_tickInterval = interval; }

    QCoro::Task<> refresh();
    // The next tick reads the queue whatever its version (a new connection).
    void forgetQueueVersion() { m_lastQueueVersion.clear(); }
    // The queue length of the last status read ("playlistlength"), 0 before the first.
    qint64 queueLengthSeen() const { return m_queueLengthSeen; }
    // A ticket for a read of the queue about to start, by a tick or by a queue command; later reads get
    // larger tickets. Reads run on connections of their own and may end in another order than they began:
    // the tickets tell which queue is the newer (PlayQueue::setPlaylist).
    quint64 beginQueueRead() { return ++*m_queueReadsBegun; }

    // Counts a successful tick; true on the 1st, 11th, 21st …, when the outputs are re-read.
    bool outputsDue();
    // Whether the next successful tick is one that re-reads the outputs.
    bool outputsDueNext() const;

    void beginQueueFill();
    void endQueueFill();
    // A queue operation that adds songs and then starts playback holds one of these from before its
    // first change to the queue until after its "play": meanwhile MPD stands stopped with a queue that
    // has not run out, and the poll must not take that for the end of the queue.
    class QueueFill {
    public:
        explicit QueueFill(PlayerPoll &poll);
        ~QueueFill();
        QueueFill(const QueueFill &) = delete;
        QueueFill &operator=(const QueueFill &) = delete;

    private:
        QPointer<PlayerPoll> m_poll;
    };

    // The user stopped playback; while set, MPD's stopped state does not start radio.
    bool userStopped() const { return m_userStopped; }
    // Grows at every user stop, so work that ran meanwhile sees one.
    quint64 userStops() const { return m_userStops; }
    void noteUserStop();
    void clearUserStop() { m_userStopped = false; }
    // MPD plays: a user stop made before the reading's status is over.
    void followPlayState(const Reading &reading);

    // The queue ran out with tracks still queued, the user did not stop playback, and no queue fill ran from
    // before the status was read until now.
    bool autoRadioDue(const Reading &reading, bool queueHasTracks);

Q_SIGNALS:
    // A refresh (with any reading asked for while it ran) has finished, successful or not.
    void refreshFinished();

private:
    void onTimerTick();
    QCoro::Task<> runTick();
    static QCoro::Task<Reading> readMpd(MPDClient mpd, QString lastQueueVersion, QStringList alsoRead,
                                        std::shared_ptr<quint64> queueReadsBegun);
    static qint64 queueLengthOf(const MPDRecord &status);

    // What a tick remembers of the queue's last entry for the next one.
    enum class LastEntry {
        Elsewhere, // not playing the last entry, or stopped there for good
        Playing,
        // Stopped on it right after playing it: MPD reports the end of the queue as a stop first and drops
        // its current song a moment later, so the next reading tells a queue that ran out from a stop.
        JustStopped,
    };
    static LastEntry lastEntryAfter(LastEntry before, const MPDRecord &status);
    static bool ranPastTheEnd(const MPDRecord &status);

    Player m_player;
    QTimer m_timer;
    std::chrono::milliseconds m_tickInterval{1000};
    qint64 m_outputPollCounter = 0;
    QString m_lastQueueVersion;
    qint64 m_queueLengthSeen = 0;
    // Shared with the reading a tick makes, which may outlive this object.
    std::shared_ptr<quint64> m_queueReadsBegun = std::make_shared<quint64>(0);
    LastEntry m_lastEntry = LastEntry::Elsewhere; // as the last successful tick saw it

    // The refreshes waiting for the running one to end. The running refresh holds them too, and wakes them
    // as it ends, also when this poll went away meanwhile (no signal of a deleted poll would wake them).
    using Waiters = std::vector<std::coroutine_handle<>>;
    std::shared_ptr<Waiters> m_refreshWaiters = std::make_shared<Waiters>();
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_tickInSteps = false; // the running tick is in the steps after its reading
    bool m_userStopped = false;
    quint64 m_userStops = 0;
    int m_queueFillsRunning = 0;
    quint64 m_queueFillsStarted = 0; // grows at every fill, so a tick sees one that came and went
};
