#include "player/NowPlayingPublisher.h"

#include "player/LibraryStore.h"
#include "player/NowPlaying.h"

#include <QPointer>

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

} // namespace

NowPlayingPublisher::NowPlayingPublisher(const NowPlaying &nowPlaying, const LibraryStore &library)
    : m_nowPlaying(nowPlaying), m_library(library)
{
}

void NowPlayingPublisher::publish(const QString &state)
{
    NowPlayingBridge *bridge = NowPlayingBridge::shared();
    if (state == kStop) {
        bridge->clear();
        m_lastFile.clear();
        return;
    }
    const QString file = m_nowPlaying.currentFile();
    bridge->update({.title = m_nowPlaying.currentTitle(),
                    .artist = m_nowPlaying.currentArtist(),
                    .album = m_nowPlaying.currentAlbum(),
                    .duration = m_nowPlaying.duration(),
                    .elapsed = m_nowPlaying.elapsed(),
                    .isPlaying = state == kPlay,
                    .file = file},
                   std::nullopt);
    // The cover may take a download: it is looked up beside the polling, not in its way.
    if (file != m_lastFile) {
        m_lastFile = file;
        if (const std::optional<Album> album = m_library.currentPlayingAlbum())
            lookUpCover(*album, file);
    }
}

QCoro::Task<> NowPlayingPublisher::lookUpCover(Album album, QString file)
{
    QPointer<NowPlayingPublisher> self(this);
    const std::optional<QImage> cover = co_await album.coverImageAsync();
    // Published only if the song still plays: another song or a stop meanwhile drops it.
    if (!self || !cover || m_nowPlaying.currentFile() != file || m_lastFile != file)
        co_return;
    NowPlayingBridge::shared()->setCover(file, *cover);
}
