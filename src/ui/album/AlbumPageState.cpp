/*
 * Holds the album page's observable state and announces each write through its change signal.
 * Setters for the flags, the index, the selection and the file tags return early on an equal
 * value. setArtwork replaces the paths, the count and the pictures together before it emits
 * anything, and then returns the face shown to the first picture.
 */
#include "ui/album/AlbumPageState.h"

AlbumPageState::AlbumPageState(QObject *parent) : QObject(parent) {}

void AlbumPageState::setCover(const std::optional<QImage> &cover)
{
    m_cover = cover;
    Q_EMIT coverChanged();
}

void AlbumPageState::setArtwork(const QStringList &paths, const QList<std::optional<QImage>> &images)
{
    Q_ASSERT(paths.size() == images.size());
    // Both comparisons run before any field is overwritten, because they compare the new paths
    // against the ones still stored.
    const bool pathsChanged = paths != m_artworkPaths;
    const bool countChanged = paths.size() != m_artworkCount;
    m_artworkPaths = paths;
    m_artworkCount = int(paths.size());
    // All three fields are written before the first signal, so a slot connected to any of these
    // signals reads paths, count and pictures that agree.
    m_coverImages = images;
    if (pathsChanged)
        Q_EMIT artworkPathsChanged();
    if (countChanged)
        Q_EMIT artworkCountChanged();
    // Emitted on every call, even when only the pictures differ and paths and count are unchanged.
    Q_EMIT coverImagesChanged();
    // Emits coverIndexChanged only when the index was not already 0; observers of
    // coverImagesChanged have then already refreshed.
    setCoverIndex(0);
}

void AlbumPageState::setCoverImage(int index, const QImage &image)
{
    if (index < 0 || index >= m_coverImages.size())
        return;
    // Fills one entry in place, for example a picture decoded after setArtwork stored an empty
    // optional at that index.
    m_coverImages[index] = image;
    Q_EMIT coverImagesChanged();
}

void AlbumPageState::setShowArtwork(bool show)
{
    if (show == m_showArtwork)
        return;
    m_showArtwork = show;
    Q_EMIT showArtworkChanged();
}

void AlbumPageState::setSelectedTrack(const std::optional<Track> &track)
{
    if (track == m_selectedTrack)
        return;
    m_selectedTrack = track;
    Q_EMIT selectedTrackChanged();
}

void AlbumPageState::setShowEditionComparison(bool show)
{
    if (show == m_showEditionComparison)
        return;
    m_showEditionComparison = show;
    Q_EMIT showEditionComparisonChanged();
}

void AlbumPageState::setShowCoverZoom(bool show)
{
    if (show == m_showCoverZoom)
        return;
    m_showCoverZoom = show;
    Q_EMIT showCoverZoomChanged();
}

void AlbumPageState::setCoverIndex(int index)
{
    if (index == m_coverIndex)
        return;
    m_coverIndex = index;
    Q_EMIT coverIndexChanged();
}

void AlbumPageState::setMbRelease(const std::optional<MBRelease> &release)
{
    m_mbRelease = release;
    Q_EMIT mbReleaseChanged();
}

void AlbumPageState::setDgRelease(const std::optional<DiscogsRelease> &release)
{
    m_dgRelease = release;
    Q_EMIT dgReleaseChanged();
}

void AlbumPageState::setFileTags(const FileTags &tags)
{
    if (tags == m_fileTags)
        return;
    m_fileTags = tags;
    Q_EMIT fileTagsChanged();
}

void AlbumPageState::setOtherEditionCover(const QString &albumId, const QImage &image)
{
    // insert replaces an earlier picture for the same album id, so the hash holds at most one
    // cover per edition.
    m_otherEditionCovers.insert(albumId, image);
    Q_EMIT otherEditionCoversChanged();
}
