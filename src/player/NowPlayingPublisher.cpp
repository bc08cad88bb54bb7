#include "player/NowPlayingPublisher.h"

#include "player/PlayerViewModel.h"

#include "platform/NowPlayingBridge.h"

#include <QPointer>

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

// Runs an operation on the player state that is current when a command arrives, so the commands keep
// working after the window that set them up has closed.
template <typename Operation> std::function<void()> onCurrent(Operation operation)
{
    return [operation] {
        if (PlayerViewModel *model = PlayerViewModel::current())
            (model->*operation)();
    };
}

} // namespace

NowPlayingPublisher::NowPlayingPublisher(const PlayerViewModel &player) : m_player(player) {}

void NowPlayingPublisher::setUpRemoteCommands()
{
    NowPlayingBridge::shared()->setup({
        .play = onCurrent(&PlayerViewModel::play),
        .pause = onCurrent(&PlayerViewModel::pause),
        .playPause = onCurrent(&PlayerViewModel::togglePlayPause),
        .next = onCurrent(&PlayerViewModel::next),
        .previous = onCurrent(&PlayerViewModel::prev),
        .stop = onCurrent(&PlayerViewModel::stopPlayback),
        .seek =
            [](double seconds) {
                if (PlayerViewModel *model = PlayerViewModel::current())
                    model->seek(seconds);
            },
    });
}

void NowPlayingPublisher::publish(const QString &state)
{
    NowPlayingBridge *bridge = NowPlayingBridge::shared();
    if (state == kStop) {
        bridge->clear();
        m_lastFile.clear();
        return;
    }
    const QString file = m_player.currentFile();
    bridge->update({.title = m_player.currentTitle(),
                    .artist = m_player.currentArtist(),
                    .album = m_player.currentAlbum(),
                    .duration = m_player.duration(),
                    .elapsed = m_player.elapsed(),
                    .isPlaying = state == kPlay,
                    .file = file},
                   std::nullopt);
    // The cover may take a download: it is looked up beside the polling, not in its way.
    if (file != m_lastFile) {
        m_lastFile = file;
        if (const std::optional<Album> album = m_player.currentPlayingAlbum())
            lookUpCover(*album, file);
    }
}

QCoro::Task<> NowPlayingPublisher::lookUpCover(Album album, QString file)
{
    QPointer<NowPlayingPublisher> self(this);
    const std::optional<QImage> cover = co_await album.coverImageAsync();
    // Published only if the song still plays: another song or a stop meanwhile drops it.
    if (!self || !cover || m_player.currentFile() != file || m_lastFile != file)
        co_return;
    NowPlayingBridge::shared()->setCover(file, *cover);
}
