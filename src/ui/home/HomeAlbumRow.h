#pragma once

#include "core/Album.h"

#include <QList>
#include <QWidget>

#include <functional>

class AlbumCell;
class QDeadlineTimer;
class QHBoxLayout;
class QKeyEvent;
class SymbolButton;

// One titled row of the home page: the title in bold title 3 type, 20 px in from the leading edge, and
// under it, 8 px apart, a row of album tiles 140 px wide and 12 px apart, 20 px in from both sides. A
// click on a tile calls `onSelect` with its album; tiles whose album title equals the current album
// (whole text, case-sensitive) carry the playing marker.
//
// The row shows whole tiles only, as many as its width has room for (at least one). When that is not
// all of them, two arrows at the end of the title line, and a sideways turn of the wheel over the tiles,
// bring the tiles before or after them into view, a tile at a time; a row with room to spare shows its
// last tile at the end rather than blank room. Tiles out of view are hidden, so they neither paint nor
// look their covers up.
//
// Keyboard: the Tab key reaches the arrows, which Space presses, and the tiles in view, in order. Enter or
// Space on a tile opens it as a click does; the left and right arrow keys move to the tile before or after
// it, bringing it into view.
//
// The row is made empty, with its full height; its tiles are added by addTiles(), as many as fit in
// the time it is given, so that a page of many rows never holds the GUI thread for long.
class HomeAlbumRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTileWidth = 140;
    static constexpr int kTileSpacing = 12;
    static constexpr int kSideMargin = 20;
    static constexpr int kTitleSpacing = 8;

    HomeAlbumRow(const QString &title, const QList<Album> &albums, const QString &currentAlbum,
                 std::function<void(const Album &)> onSelect, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QList<AlbumCell *> cells() const { return m_cells; }
    void setCurrentAlbum(const QString &title);
    // Adds the next tiles in album order until `deadline` expires (at least one); true once all are in.
    bool addTiles(const QDeadlineTimer &deadline);
    bool isComplete() const { return m_cells.size() == m_albums.size(); }
    // The tiles in view: the index of the first, and how many the row has room for.
    int firstTileInView() const { return m_firstTile; }
    int roomForTiles() const;
    // Brings the tiles `steps` places on (back when negative) into view.
    void scrollTilesBy(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showTilesInView();
    // A key pressed on a tile; true when it was the tile's.
    bool tileKeyPressed(AlbumCell *cell, const QKeyEvent &key);

    QString m_title;
    QList<Album> m_albums;
    QString m_currentAlbum;
    QList<AlbumCell *> m_cells;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_tiles = nullptr;
    SymbolButton *m_scrollBack = nullptr;
    SymbolButton *m_scrollOn = nullptr;
    int m_firstTile = 0;
    int m_wheelTurn = 0; // eighths of a degree turned sideways towards the next step
    std::function<void(const Album &)> m_onSelect;
    AlbumCell *m_pressed = nullptr;
};
