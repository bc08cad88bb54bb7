#pragma once

#include "core/Track.h"
#include "services/DiscogsRelease.h"
#include "services/FileTags.h"
#include "services/MBRelease.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// What an album page keeps while it is open, besides the album itself: its covers and artwork, which face
// it shows, and what the release look-up found. The page's sections read it and observe it, one change
// signal per field. The flags, the index, the selection and the file tags signal only a real change; the
// pictures and the found releases signal every write (comparing them costs more than a redraw). Lives on
// the GUI thread.
//
// Invariant kept by the cover writers: coverImages has exactly as many entries as artworkPaths, and entry i,
// once present, is the picture of file i (or, at 0, the album cover; its path may then be empty).
class AlbumPageState : public QObject {
    Q_OBJECT

public:
    explicit AlbumPageState(QObject *parent = nullptr);

    std::optional<QImage> cover() const { return m_cover; }
    int artworkCount() const { return m_artworkCount; }
    QStringList artworkPaths() const { return m_artworkPaths; }
    bool showArtwork() const { return m_showArtwork; }
    std::optional<Track> selectedTrack() const { return m_selectedTrack; }
    bool showEditionComparison() const { return m_showEditionComparison; }
    bool showCoverZoom() const { return m_showCoverZoom; }
    int coverIndex() const { return m_coverIndex; }
    QList<std::optional<QImage>> coverImages() const { return m_coverImages; }
    std::optional<MBRelease> mbRelease() const { return m_mbRelease; }
    std::optional<DiscogsRelease> dgRelease() const { return m_dgRelease; }
    FileTags fileTags() const { return m_fileTags; }
    QHash<QString, QImage> otherEditionCovers() const { return m_otherEditionCovers; }

    void setCover(const std::optional<QImage> &cover);
    // The artwork files and their pictures together (the invariant above); resets coverIndex to 0 and sets
    // artworkCount to the number of paths.
    void setArtwork(const QStringList &paths, const QList<std::optional<QImage>> &images);
    void setCoverImage(int index, const QImage &image); // ignored for an index outside coverImages
    void setShowArtwork(bool show);
    void setSelectedTrack(const std::optional<Track> &track);
    void setShowEditionComparison(bool show);
    void setShowCoverZoom(bool show);
    void setCoverIndex(int index);
    void setMbRelease(const std::optional<MBRelease> &release);
    void setDgRelease(const std::optional<DiscogsRelease> &release);
    void setFileTags(const FileTags &tags);
    void setOtherEditionCover(const QString &albumId, const QImage &image);

Q_SIGNALS:
    void coverChanged();
    void artworkCountChanged();
    void artworkPathsChanged();
    void showArtworkChanged();
    void selectedTrackChanged();
    void showEditionComparisonChanged();
    void showCoverZoomChanged();
    void coverIndexChanged();
    void coverImagesChanged();
    void mbReleaseChanged();
    void dgReleaseChanged();
    void fileTagsChanged();
    void otherEditionCoversChanged();

private:
    std::optional<QImage> m_cover;
    int m_artworkCount = 0;
    QStringList m_artworkPaths;
    bool m_showArtwork = false;
    std::optional<Track> m_selectedTrack;
    bool m_showEditionComparison = false;
    bool m_showCoverZoom = false;
    int m_coverIndex = 0;
    QList<std::optional<QImage>> m_coverImages;
    std::optional<MBRelease> m_mbRelease;
    std::optional<DiscogsRelease> m_dgRelease;
    FileTags m_fileTags;
    QHash<QString, QImage> m_otherEditionCovers;
};
