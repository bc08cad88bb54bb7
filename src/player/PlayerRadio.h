#pragma once

#include "core/Album.h"

#include <QCoroTask>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <optional>

class PlayerPoll;
class PlayerViewModel;

// The radio of one player state: starting it from an album or from what plays, switching it off, taking
// over a queue that ran out, and filling the queue with the radio engine's tracks for the seed (the
// player state's radioContext), leaving out the files of the queue as last read.
//
// Owned by the player state whose fields it reads and writes (radioEnabled, radioContext) and whose
// queue commands it uses; it asks the poll which player state continues a queue that ran out, and
// whether the user stopped playback meanwhile. A generation draws from its own random source (tests make
// it repeatable). GUI thread only; scoring runs on the thread pool.
//
// A generation waits for Last.fm's similar artists, which may take seconds; the poll goes on meanwhile (a
// refill after a queue that ran out is a task of its own, held as a queue fill from its "clear" to its
// "play"). Its tracks are queued only when, after the look-up, nothing overtook it: the queue's version is
// still the one it started from (for a refill, the one its "clear" left), radio is still on with the same
// seed, and the user did not stop playback. A generation still running when this object goes away stops at
// its next step and queues nothing.
class PlayerRadio : public QObject {
    Q_OBJECT
public:
    // Appends the files to the queue, plays, and re-reads the queue.
    using AppendAndPlay = std::function<QCoro::Task<>(QStringList files)>;

    PlayerRadio(PlayerViewModel &player, PlayerPoll &poll, AppendAndPlay appendAndPlay);

    // See PlayerViewModel::startRadio, startRadioFromCurrent and stopRadio.
    QCoro::Task<> start(Album from);
    QCoro::Task<> startFromCurrent();
    void stop();
    // MPD stopped by itself with tracks queued: seeds radio from the queue when it is off, clears the
    // queue and fills it with radio tracks. The caller need not wait for it.
    QCoro::Task<> continueAfterQueueRanOut();

    void setRandom(const QRandomGenerator &random) { m_random = random; }

private:
    // `userStops`: the poll's count of user stops when the operation began. `queueVersion`: the queue
    // version the generation starts from; none: the version MPD reports now.
    QCoro::Task<> generate(quint64 userStops, std::optional<QString> queueVersion = std::nullopt);
    // The queue version MPD reports now (status "playlist"); empty when MPD did not tell.
    QCoro::Task<QString> queueVersionNow();

    PlayerViewModel &m_player;
    PlayerPoll &m_poll;
    AppendAndPlay m_appendAndPlay;
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
};
