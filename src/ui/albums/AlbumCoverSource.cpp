#include "ui/albums/AlbumCoverSource.h"

#include "core/CoverCache.h"

namespace AlbumCoverSource {

bool knownMissing(const QString &folder)
{
    return CoverCache::shared().knownMissing(folder);
}

QCoro::Task<std::optional<QImage>> lookUp(Album album, QThreadPool *searchPool)
{
    // The covers of tiles wait behind the look-ups of what the user opened.
    QCoro::Task<std::optional<QImage>> search =
        album.coverImageAsync(searchPool, RequestOrigin::background());
    co_return co_await std::move(search);
}

} // namespace AlbumCoverSource
