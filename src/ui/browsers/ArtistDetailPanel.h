#pragma once

#include "core/LibraryRows.h"
#include "ui/browsers/ProfilePage.h"

#include <functional>

class AlbumGridView;

// The page of one album artist, shown by the artist list in its own place: the way back ("Artists"),
// then, scrolling, the profile (ProfilePage: picture 160 px, name, chips, figures, links, information
// sections), "In your library", and the discography as an album grid (as tall as its rows; the page
// scrolls it). The picture is the artist's picture (ArtistAvatarService); the tags fall back on the
// albums' genres when Last.fm has none. A pick in the discography calls `onSelectAlbum` with that album.
class ArtistDetailPanel : public ProfilePage {
    Q_OBJECT

public:
    ArtistDetailPanel(const ArtistInfo &artist, std::function<void()> onBack,
                      std::function<void(const Album &)> onSelectAlbum, QWidget *parent = nullptr);

    const ArtistInfo &artist() const { return m_artist; }
    const QImage &artistImage() const { return picture(); }
    ArtistHeaderModel headerModel() const override;

    AlbumGridView *discography() const { return m_discography; }

protected:
    QCoro::Task<std::optional<QImage>> lookUpPicture(QString name) override;

private:
    void addLibraryParts(std::function<void(const Album &)> onSelectAlbum);

    ArtistInfo m_artist;
    AlbumGridView *m_discography = nullptr;
};
