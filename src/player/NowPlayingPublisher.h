#pragma once

#include "core/Album.h"

#include "platform/NowPlayingBridge.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LibraryStore;
class NowPlaying;

// What the program tells the desktop's media controls (NowPlayingBridge): at the end of every successful
// tick of the player state that acts for the program, the song it shows, or an empty entry while stopped;
// and, looked up beside the polling, the cover of a song that has just begun, published only while that
// player state still shows that song. It also hands the bridge the remote commands, which go to the player
// state that acts for the program when they arrive.
//
// Owned by the program's PlayerStates; GUI thread only. A cover that arrives after this object, or the
// player state it was looked up for, is gone is dropped.
class NowPlayingPublisher : public QObject {
    Q_OBJECT
public:
    NowPlayingPublisher() = default;

    // Hands play, pause, play/pause, next, previous, stop and seek to the bridge; each goes to the player
    // state `current()` returns when the command arrives, so the commands keep working after the window
    // that set them up has closed, and does nothing while there is none.
    template <typename Player> static void setUpRemoteCommands(std::function<Player *()> current)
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

    // Publishes the song `nowPlaying` shows with `state` ("play", "pause" or "stop"); `library` finds its
    // album, whose cover follows.
    void publish(const NowPlaying &nowPlaying, const LibraryStore &library, const QString &state);

private:
    QCoro::Task<> lookUpCover(Album album, QString file, QPointer<const NowPlaying> nowPlaying);

    QString m_lastFile; // the file whose cover was last looked up
};
