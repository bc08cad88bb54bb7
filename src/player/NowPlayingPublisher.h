#pragma once

#include "core/Album.h"

#include "platform/NowPlayingBridge.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class LibraryStore;
class NowPlaying;

// What one player state tells the desktop's media controls (NowPlayingBridge): at the end of every
// successful tick the playing song, or an empty entry while stopped; and, looked up beside the polling,
// the cover of a song that has just begun, published only while that song still plays. It also hands the
// bridge the remote commands, which go to the player state that is current when they arrive.
//
// Owned by the player state, whose playing song and library (currentPlayingAlbum()) it reads; GUI thread
// only. A cover
// that arrives after this object is gone is dropped.
class NowPlayingPublisher : public QObject {
    Q_OBJECT
public:
    NowPlayingPublisher(const NowPlaying &nowPlaying, const LibraryStore &library);

    // Hands play, pause, play/pause, next, previous, stop and seek to the bridge; each goes to the player
    // state `current()` returns when the command arrives, so the commands keep working after the window
    // that set them up has closed, and does nothing while there is none.
    template <typename Player> static void setUpRemoteCommands(Player *(*current)())
    {
        const auto onCurrent = [current](auto operation) {
            return [current, operation] {
                if (Player *player = current())
                    (player->*operation)();
            };
        };
        NowPlayingBridge::shared()->setup({
            .play = onCurrent(&Player::play),
            .pause = onCurrent(&Player::pause),
            .playPause = onCurrent(&Player::togglePlayPause),
            .next = onCurrent(&Player::next),
            .previous = onCurrent(&Player::prev),
            .stop = onCurrent(&Player::stopPlayback),
            .seek =
                [current](double seconds) {
                    if (Player *player = current())
                        player->seek(seconds);
                },
        });
    }

    // Publishes the player state's current song with `state` ("play", "pause" or "stop").
    void publish(const QString &state);

private:
    QCoro::Task<> lookUpCover(Album album, QString file);

    const NowPlaying &m_nowPlaying;
    const LibraryStore &m_library;
    QString m_lastFile; // the file whose cover was last looked up
};
