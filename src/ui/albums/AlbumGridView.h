#pragma once

#include "core/Album.h"

#include <QColor>
#include <QHash>
#include <QListView>

#include <functional>
#include <optional>

class AlbumGridModel;
class QPropertyAnimation;

// The Albums tab: a scrolling grid of album tiles (AlbumCell) in the order given, as many columns of
// 160 to 200 px as the width allows with 16 px between columns and rows, centred, with a 16 px margin.
// A click on a tile calls `onSelect` with its album; tiles whose title equals `currentAlbum` carry the
// playing marker.
//
// Only the visible rows are drawn, and only albums that come into view have their covers looked up;
// covers arrive from AlbumCoverLoader's workers, so scrolling never waits for one, and the look-ups of
// albums that scrolled away before their turn are dropped.
//
// Embedded in a scrolling page (setEmbedded), the grid has no scroll bar of its own and is as tall as
// its rows; the page scrolls it, and still only the tiles in view are drawn and have their covers
// looked up (the page calls dropHiddenCoverRequests as it scrolls).
//
// With captions (setCaptions), each tile has one more centred line under it, 6 px below the tile, in the
// caption-2 font and the caption colour, cut with an ellipsis when too long.
//
// `scrollToAlbumId` brings one album into view, centred: at once when the grid is first shown, and with
// a short animation when it changes to another id later. An unknown id, or none, leaves the position.
class AlbumGridView : public QListView {
    Q_OBJECT

public:
    static constexpr int kMinColumnWidth = 160;
    static constexpr int kMaxColumnWidth = 200;
    static constexpr int kSpacing = 16;
    // Blank space around the grid, outside the half-spacing that surrounds each tile.
    static constexpr int kOuterMargin = kSpacing / 2;

    AlbumGridView(const QList<Album> &albums, const QString &currentAlbum,
                  std::function<void(const Album &)> onSelect, const std::optional<QString> &scrollToAlbumId,
                  QWidget *parent = nullptr);
    ~AlbumGridView() override;

    void setAlbums(const QList<Album> &albums);
    void setCurrentAlbum(const QString &title);
    void setScrollToAlbumId(const std::optional<QString> &albumId);

    const AlbumGridModel &albumModel() const { return *m_model; }
    int columnCount() const { return m_columns; }
    int tileWidth() const { return m_tileWidth; }
    // The tile of the album with that id, in viewport coordinates; empty when it has none.
    QRect tileRect(const QString &albumId) const;

    // One caption line per album id; an empty hash removes the caption lines.
    void setCaptions(const QHash<QString, QString> &captions, const QColor &color);
    QString caption(const QString &albumId) const { return m_captions.value(albumId); }
    const QColor &captionColor() const { return m_captionColor; }
    // The height of a tile `width` wide, its caption line included.
    int slotHeight(int width) const;

    // The one opaque colour the tiles are drawn on, filled by the grid's own viewport; none when the grid
    // lets the page behind it show through (embedded) or its background is not a plain colour.
    QColor backdrop() const;

    void setEmbedded(bool embedded);
    // Drops the waiting cover look-ups of tiles that are out of view (beyond a row's slack).
    void dropHiddenCoverRequests();

    bool hasHeightForWidth() const override { return m_embedded; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The row of the tile under a viewport point, or -1 (also in the spacing between tiles).
    int rowAt(const QPoint &pos) const;
    struct GridLayout {
        int columns = 1;
        int tileWidth = kMinColumnWidth;
        int left = 0; // viewport margins that centre the columns
        int right = 0;
    };
    // The columns that fit a viewport of `inner` px (the width less frame and scroll bar).
    static GridLayout gridFor(int inner);
    int innerWidth(int width) const;
    void updateGrid();
    void paintGround(const QRegion &area);
    void scrollToAlbum(const QString &albumId, bool animated);
    void onCoverLoaded(const QString &albumId);

    AlbumGridModel *m_model;
    std::function<void(const Album &)> m_onSelect;
    std::optional<QString> m_scrollTarget;
    QHash<QString, QString> m_captions;
    QColor m_captionColor;
    bool m_shown = false;
    bool m_embedded = false;
    int m_pressedRow = -1;
    int m_columns = 1;
    int m_tileWidth = kMinColumnWidth;
    QPropertyAnimation *m_scrollAnimation = nullptr;
};
