#pragma once

#include "core/Album.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class PlayerViewModel;

// What one player state tells the desktop's media controls (NowPlayingBridge): at the end of every
// successful tick the playing song, or an empty entry while stopped; and, looked up beside the polling,
// the cover of a song that has just begun, published only while that song still plays. It also hands the
// bridge the remote commands, which go to the player state that is current() when they arrive.
//
// Owned by the player state it reads (its fields and currentPlayingAlbum()); GUI thread only. A cover
// that arrives after this object is gone is dropped.
class NowPlayingPublisher : public QObject {
    Q_OBJECT
public:
    explicit NowPlayingPublisher(const PlayerViewModel &player);

    // Hands play, pause, play/pause, next, previous and seek to the bridge.
    static void setUpRemoteCommands();

    // Publishes the player state's current song with `state` ("play", "pause" or "stop").
    void publish(const QString &state);

private:
    QCoro::Task<> lookUpCover(Album album, QString file);

    const PlayerViewModel &m_player;
    QString m_lastFile; // the file whose cover was last looked up
};
