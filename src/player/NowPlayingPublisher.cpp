#include "player/NowPlayingPublisher.h"

#include "player/LibraryStore.h"
#include "player/NowPlaying.h"

#include <QPointer>

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

} // namespace

void NowPlayingPublisher::publish(const NowPlaying &nowPlaying, const LibraryStore &library,
                                  const QString &state)
{
    NowPlayingBridge *bridge = NowPlayingBridge::shared();
    if (state == kStop) {
        bridge->clear();
        m_lastFile.clear();
        return;
    }
    const QString file = nowPlaying.currentFile();
    bridge->update({.title = nowPlaying.currentTitle(),
                    .artist = nowPlaying.currentArtist(),
                    .album = nowPlaying.currentAlbum(),
                    .duration = nowPlaying.duration(),
                    .elapsed = nowPlaying.elapsed(),
                    .isPlaying = state == kPlay,
                    .file = file},
                   std::nullopt);
    // The cover may take a download: it is looked up beside the polling, not in its way.
    if (file != m_lastFile) {
        m_lastFile = file;
        if (const std::optional<Album> album = library.currentPlayingAlbum())
            lookUpCover(*album, file, &nowPlaying);
    }
}

QCoro::Task<> NowPlayingPublisher::lookUpCover(Album album, QString file,
                                               QPointer<const NowPlaying> nowPlaying)
{
    QPointer<NowPlayingPublisher> self(this);
    const std::optional<QImage> cover = co_await album.coverImageAsync();
    // Published only if the song still plays: another song or a stop meanwhile drops it.
    if (!self || !nowPlaying || !cover || nowPlaying->currentFile() != file || m_lastFile != file)
        co_return;
    NowPlayingBridge::shared()->setCover(file, *cover);
}
