#pragma once

#include "core/Album.h"

#include <QList>
#include <QWidget>

#include <functional>

class AlbumCell;
class QDeadlineTimer;
class QHBoxLayout;
class QScrollArea;

// One titled row of the home page: the title in bold title 3 type, 20 px in from the leading edge, and
// under it, 8 px apart, a row of album tiles 140 px wide and 12 px apart, 20 px in from both sides,
// that scrolls sideways without scroll bars. A click on a tile calls `onSelect` with its album; tiles
// whose album title equals the current album (whole text, case-sensitive) carry the playing marker.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title;
    QList<Album> m_albums;
    QString m_currentAlbum;
    QList<AlbumCell *> m_cells;
    QWidget *m_strip = nullptr;
    QHBoxLayout *m_tiles = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::function<void(const Album &)> m_onSelect;
    AlbumCell *m_pressed = nullptr;
};
