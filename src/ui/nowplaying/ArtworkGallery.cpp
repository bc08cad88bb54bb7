/*
 * Keeps the gallery's image list with a position that wraps around, plus static helpers that find
 * the playing file in the queue and the folder its images come from.
 */
#include "ui/nowplaying/ArtworkGallery.h"

#include "core/LibraryModel.h"

QString ArtworkGallery::playingFile(const QList<Track> &queue, std::optional<qint64> currentPos)
{
    if (!currentPos)
        return {};
    for (const Track &entry : queue) {
        if (entry.pos == *currentPos)
            return entry.file;
    }
    return {};
}

QString ArtworkGallery::folderOf(const QString &file)
{
    return LibraryModel::folderKey(file);
}

QString ArtworkGallery::currentPath() const
{
    return m_paths.isEmpty() ? QString() : m_paths.at(m_index);
}

void ArtworkGallery::setPaths(const QStringList &paths)
{
    m_paths = paths;
    m_index = 0;
}

bool ArtworkGallery::next()
{
    if (m_paths.isEmpty())
        return false;
    m_index = int((m_index + 1) % m_paths.size());
    return true;
}

bool ArtworkGallery::previous()
{
    if (m_paths.isEmpty())
        return false;
    // Size is added before subtracting, so the operand never goes negative: from 0 with 3 paths,
    // (0 + 3 - 1) % 3 = 2, the last image.
    m_index = int((m_index + m_paths.size() - 1) % m_paths.size());
    return true;
}
