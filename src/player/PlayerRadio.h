#pragma once

#include "core/Album.h"

#include "core/RadioEngine.h"
#include <QCoroTask>
#include <QObject>

#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LibraryStore;
class NowPlaying;
class PlayQueue;
class PlayerConnection;
class PlayerPoll;
class RadioState;

// The radio of one player state: starting it from an album or from what plays, switching it off, taking
// over a queue that ran out, and filling the queue with the radio engine's tracks for the seed
// (radioContext), leaving out the files of the queue as last read. Whether radio is on (radioEnabled) and
// its seed are a RadioState: its own until it is handed the one of the server its player state plays on
// (follow), which every window on that server shows and switches; each change signal is emitted only when
// the value it shows really changes.
//
// Owned by the player state, whose connection, queue, library and playing song it reads and whose queue
// commands it uses; it asks the poll whether the user stopped playback meanwhile, and tells the program,
// through `claimRefills`, that its player state continues its server's queue once radio was started here.
// A generation draws from its own random source (tests make it repeatable). GUI thread only; scoring runs
// on the thread pool.
//
// A generation waits for Last.fm's similar artists, which may take seconds; the poll goes on meanwhile (a
// refill after a queue that ran out is a task of its own, held as a queue fill from its "clear" to its
// "play"). Its tracks are queued only when, after the look-up, nothing overtook it: the queue's version is
// still the one it started from (for a refill, the one its "clear" left), radio is still on with the same
// seed, and the user did not stop playback. A generation still running when this object goes away stops at
// its next step and queues nothing.
class PlayerRadio : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool radioEnabled READ radioEnabled NOTIFY radioEnabledChanged)
    Q_PROPERTY(
        std::optional<RadioEngine::SeedContext> radioContext READ radioContext NOTIFY radioContextChanged)

public:
    // The number of tracks of each radio generation.
    static constexpr qsizetype radioTrackCount() { return 20; }

    PlayerRadio(PlayerConnection &connection, PlayerPoll &poll, PlayQueue &queue, const LibraryStore &library,
                const NowPlaying &nowPlaying, std::function<void()> claimRefills = {});
    ~PlayerRadio() override;

    bool radioEnabled() const;
    std::optional<RadioEngine::SeedContext> radioContext() const;
    void setRadioEnabled(bool enabled);
    void setRadioContext(const std::optional<RadioEngine::SeedContext> &context);

    // Shows and switches `state` from now on (a server's); none: a state of its own again, which starts as
    // the one shown last.
    void follow(std::shared_ptr<RadioState> state);
    std::shared_ptr<RadioState> state() const { return m_state; }

    // Seeds radio with the album, replaces the queue with the album's tracks, plays it and appends radio
    // tracks.
    QCoro::Task<> start(Album from);
    // Seeds radio with the last five queued tracks, or with the playing album when the queue is empty
    // (keeping the old seed when neither gives one), and appends radio tracks; the queue stays. Does
    // nothing when there is no seed at all.
    QCoro::Task<> startFromCurrent();
    // Radio off; playback and the queue are left as they are.
    void stop();
    // MPD stopped by itself with tracks queued: seeds radio from the queue when it is off, clears the
    // queue and fills it with radio tracks. The caller need not wait for it.
    QCoro::Task<> continueAfterQueueRanOut();

    // The random source of radio generations; tests make it repeatable.
    void setRandom(const QRandomGenerator &random) { m_random = random; }

Q_SIGNALS:
    void radioEnabledChanged();
    void radioContextChanged();

private:
    // `userStops`: the poll's count of user stops when the operation began. `queueVersion`: the queue
    // version the generation starts from; none: the version MPD reports now.
    QCoro::Task<> generate(quint64 userStops, std::optional<QString> queueVersion = std::nullopt);
    // The queue version MPD reports now (status "playlist"); empty when MPD did not tell.
    QCoro::Task<QString> queueVersionNow();
    void claimRefills();

    PlayerConnection &m_connection;
    PlayerPoll &m_poll;
    PlayQueue &m_queue;
    const LibraryStore &m_library;
    const NowPlaying &m_nowPlaying;
    std::function<void()> m_claimRefills;
    std::shared_ptr<RadioState> m_state;
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
};
