#pragma once

#include "core/Album.h"

#include <QImage>
#include <QString>

#include <QCoroTask>

#include <optional>

class QThreadPool;

// Where the album views take covers from: the in-memory cover cache, then the album's own look-up
// (its folder, then the web). The one place the views touch the cover machinery.
namespace AlbumCoverSource {

// Whether the cover cache knows the folder to have no cover. Never touches the disk or the network, and
// copies no cover out of the cache.
bool knownMissing(const QString &folder);

// The album's cover, searched on disk and on the web when the cache has none; none when nothing has
// one. Its web requests are background ones. Never fails. The folder is searched and the image decoded on
// `searchPool`; the web look-up runs on the calling thread, which needs an event loop.
QCoro::Task<std::optional<QImage>> lookUp(Album album, QThreadPool *searchPool);

} // namespace AlbumCoverSource
