// The player state's side of the desktop's media controls: the remote commands and the now-playing update
// at the end of every successful tick.

#include "player/PlayerViewModel.h"

#include "platform/NowPlayingBridge.h"

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

// Runs an operation on the player state that is current when a command arrives, so the commands keep
// working after the window that set them up has closed.
template<typename Operation>
std::function<void()> onCurrent(Operation operation)
{
    return [operation] {
        if (PlayerViewModel *model = PlayerViewModel::current())
            (model->*operation)();
    };
}

} // namespace

void PlayerViewModel::setUpRemoteCommands()
{
    NowPlayingBridge::shared()->setup({
        .play = onCurrent(&PlayerViewModel::play),
        .pause = onCurrent(&PlayerViewModel::pause),
        .playPause = onCurrent(&PlayerViewModel::togglePlayPause),
        .next = onCurrent(&PlayerViewModel::next),
        .previous = onCurrent(&PlayerViewModel::prev),
        .seek =
            [](double seconds) {
                if (PlayerViewModel *model = PlayerViewModel::current())
                    model->seek(seconds);
            },
    });
}

QCoro::Task<> PlayerViewModel::updateNowPlaying(QString state)
{
    NowPlayingBridge *bridge = NowPlayingBridge::shared();
    if (state == kStop) {
        bridge->clear();
        m_lastNowPlayingFile.clear();
        co_return;
    }
    bridge->update({.title = m_currentTitle,
                    .artist = m_currentArtist,
                    .album = m_currentAlbum,
                    .duration = m_duration,
                    .elapsed = m_elapsed,
                    .isPlaying = state == kPlay,
                    .file = m_currentFile},
                   std::nullopt);
    // The cover may take a download: it is looked up beside the polling, not in its way.
    if (m_currentFile != m_lastNowPlayingFile) {
        m_lastNowPlayingFile = m_currentFile;
        if (const std::optional<Album> album = currentPlayingAlbum())
            lookUpNowPlayingCover(*album, m_currentFile);
    }
}

QCoro::Task<> PlayerViewModel::lookUpNowPlayingCover(Album album, QString file)
{
    QPointer<PlayerViewModel> self(this);
    const std::optional<QImage> cover = co_await album.coverImageAsync();
    // Published only if the song still plays: another song or a stop meanwhile drops it.
    if (!self || !cover || m_currentFile != file || m_lastNowPlayingFile != file)
        co_return;
    NowPlayingBridge::shared()->setCover(file, *cover);
}
