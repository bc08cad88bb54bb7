#pragma once

#include "core/Album.h"

#include <QPixmap>
#include <QWidget>

// The small cover of a search result's album: 40 x 40 px with corners of radius 4. Until the cover is
// known (and when the album has none) a quaternary square with a "music.note" symbol in caption 2 size
// and the tertiary colour stands in for it. The cover comes from AlbumCoverLoader at the thumbnail's
// size, asked for while the thumbnail is on screen, and asked for anew when it is given another album.
class AlbumThumb : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kCornerRadius = 4;

    explicit AlbumThumb(const Album &album, QWidget *parent = nullptr);

    const Album &album() const { return m_album; }
    void setAlbum(const Album &album);
    bool showsCover() const { return !m_cover.isNull(); }

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int pixelSize() const;
    void takeKnownCover();
    void onCoverLoaded(const QString &albumId);

    Album m_album;
    QPixmap m_cover;
};
