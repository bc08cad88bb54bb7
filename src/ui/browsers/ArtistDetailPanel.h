#pragma once

#include "core/LibraryRows.h"
#include "ui/browsers/LibraryFigures.h"
#include "ui/browsers/ProfilePage.h"

#include <functional>

class AlbumGridView;
class LibraryStatsSection;
class QVBoxLayout;

// The page of one album artist, shown by the artist list in its own place: the way back ("Artists"),
// then, scrolling, the profile (ProfilePage: picture 160 px, name, chips, figures, links, information
// sections), "In your library", and the discography as an album grid (as tall as its rows; the page
// scrolls it). "In your library" of an artist of many tracks is worked out on the thread pool and shown
// when ready, the place left empty until then. The picture is the artist's picture (ArtistAvatarService); the
// tags fall back on the albums' genres when Last.fm has none. A pick in the discography calls `onSelectAlbum`
// with that album. The page shows the artist as it was given and does not follow later library changes.
class ArtistDetailPanel : public ProfilePage {
    Q_OBJECT

public:
    // The figures of more tracks than this are worked out on the thread pool.
    static constexpr qint64 kPoolThreshold = 1000;

    ArtistDetailPanel(const ArtistInfo &artist, std::function<void()> onBack,
                      std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);

    const ArtistInfo &artist() const { return m_artist; }
    const QImage &artistImage() const { return picture(); }
    ArtistHeaderModel headerModel() const override;

    AlbumGridView *discography() const { return m_discography; }
    // "In your library", once its figures are known; none before.
    LibraryStatsSection *stats() const { return m_stats; }

Q_SIGNALS:
    // "In your library" is in place.
    void statsShown();

protected:
    QCoro::Task<std::optional<QImage>> lookUpPicture(QString name) override;

private:
    void addLibraryParts(std::function<void(const Album &)> onSelectAlbum);
    void showStats();
    QCoro::Task<> computeStats();
    void fillStats(const LibraryFigures::AlbumFigures &figures);

    ArtistInfo m_artist;
    QVBoxLayout *m_statsSlot = nullptr;
    LibraryStatsSection *m_stats = nullptr;
    AlbumGridView *m_discography = nullptr;
};
