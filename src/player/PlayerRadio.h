#pragma once

#include "core/Album.h"

#include <QCoroTask>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>

class PlayerPoll;
class PlayerViewModel;

// The radio of one player state: starting it from an album or from what plays, switching it off, taking
// over a queue that ran out, and filling the queue with the radio engine's tracks for the seed (the
// player state's radioContext), leaving out the files of the queue as last read.
//
// Owned by the player state whose fields it reads and writes (radioEnabled, radioContext) and whose
// queue commands it uses; it asks the poll which player state continues a queue that ran out, and
// whether the user stopped playback meanwhile. A generation draws from its own random source (tests make
// it repeatable). GUI thread only; scoring runs on the thread pool. A generation still running when this
// object goes away stops at its next step and queues nothing; one overtaken by a user stop queues nothing.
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
    // queue and fills it with radio tracks.
    QCoro::Task<> continueAfterQueueRanOut();

    void setRandom(const QRandomGenerator &random) { m_random = random; }

private:
    QCoro::Task<> generate();

    PlayerViewModel &m_player;
    PlayerPoll &m_poll;
    AppendAndPlay m_appendAndPlay;
    QRandomGenerator m_random = QRandomGenerator::securelySeeded();
};
