#include "ui/albums/AlbumCoverSource.h"

#include "core/CoverCache.h"

namespace AlbumCoverSource {

Known cached(const QString &folder)
{
    return CoverCache::shared().get(folder);
}

QCoro::Task<std::optional<QImage>> lookUp(Album album, QThreadPool *searchPool)
{
    QCoro::Task<std::optional<QImage>> search = album.coverImageAsync(searchPool);
    co_return co_await std::move(search);
}

} // namespace AlbumCoverSource
