#include "ui/albums/AlbumCoverSource.h"

#include "core/CoverCache.h"

namespace AlbumCoverSource {

bool knownMissing(const QString &folder)
{
    return CoverCache::shared().knownMissing(folder);
}

QCoro::Task<std::optional<QImage>> lookUp(Album album, QThreadPool *searchPool)
{
    QCoro::Task<std::optional<QImage>> search = album.coverImageAsync(searchPool);
    co_return co_await std::move(search);
}

} // namespace AlbumCoverSource
