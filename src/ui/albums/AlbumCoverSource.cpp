#include "ui/albums/AlbumCoverSource.h"

namespace AlbumCoverSource {

Known cached(const QString &folder)
{
    Q_UNUSED(folder)
    return std::nullopt;
}

QCoro::Task<std::optional<QImage>> lookUp(Album album)
{
    Q_UNUSED(album)
    co_return std::nullopt;
}

} // namespace AlbumCoverSource
