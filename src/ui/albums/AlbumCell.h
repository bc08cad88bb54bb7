#pragma once

#include "core/Album.h"
#include "ui/albums/AlbumCoverLoader.h"

#include <QPixmap>
#include <QRegion>
#include <QWidget>

class QPainter;

// One album tile: a square cover with rounded corners (or a grey placeholder with a note while there is
// none), a speaker marker in its lower right corner and a soft shadow while the album plays, then the
// title in bold caption type on up to two centred lines and the artist on one secondary line.
//
// The tile is a widget for rows of a few albums; the album grid draws the same tile with paint() for
// each visible album instead of keeping a widget per album. The widget loads its own cover through
// AlbumCoverLoader; clicks and keys are left to the view that embeds it. While it holds the focus (a view
// may let the keyboard reach it), its cover shows the focus cue.
class AlbumCell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 6;      // between cover, title and artist
    static constexpr int kShadowRadius = 4; // while playing
    // Of the cover, as the loader cuts it.
    static constexpr int kCornerRadius = AlbumCoverLoader::kTileCornerRadius;

    AlbumCell(const Album &album, bool isPlaying, QWidget *parent = nullptr);
    // Gives its covers back to the loader (AlbumCoverLoader::release).
    ~AlbumCell() override;

    const Album &album() const { return m_album; }
    void setAlbum(const Album &album);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    // True once a cover image shows in place of the placeholder.
    bool showsCover() const { return !m_cover.isNull(); }

    // The height of a tile `width` wide: the cover square, room for two title lines and one artist line
    // (the artist follows the title at once when the title takes one line).
    static int heightFor(int width);
    // Draws a tile into `rect` (as wide as the cover, as high as heightFor). `cover` comes from
    // AlbumCoverLoader, its corners already rounded; a null cover draws the placeholder. The parts that
    // do not change between paints (the placeholder, the shadow, the laid-out texts) are kept for the
    // next paint, so a scrolling grid mostly copies pixels. `backdrop`, when given, is the opaque colour the
    // tile is drawn on (a view that fills its background with one colour): the see-through placeholder is
    // then kept laid over it, so that drawing it is a plain copy rather than a blend with what lies below,
    // with the same pixels. A playing tile, whose shadow lies under the placeholder's corners, draws as
    // without it.
    static void paint(QPainter &painter, const QRect &rect, const Album &album, bool isPlaying,
                      const QPixmap &cover, const QPalette &palette, const QColor &backdrop = {});
    // What paint() covers with opaque pixels, drawing into `rect` on a device of `ratio` with the same
    // arguments: the cover square of a placeholder laid over a backdrop, the rows of the cover square between
    // its rounded corners for a cover loaded from an opaque picture (`coverIsOpaque`), nothing otherwise. A
    // view that fills its background itself leaves these parts out.
    static QRegion opaquePart(const QRect &rect, bool isPlaying, const QPixmap &cover, bool coverIsOpaque,
                              const QColor &backdrop, qreal ratio);
    // The cover square of a tile drawn into `rect`.
    static QRect coverRect(const QRect &rect) { return {rect.topLeft(), QSize(rect.width(), rect.width())}; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int coverPixels() const;
    AlbumCoverLoader::Cover knownCover() const;
    void takeKnownCover();
    void requestCover();
    void onCoverLoaded(const QString &albumId);

    Album m_album;
    bool m_isPlaying;
    QPixmap m_cover;
};
