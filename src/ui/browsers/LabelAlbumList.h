#pragma once

#include "core/Album.h"
#include "ui/browsers/PaintedRows.h"

#include <QList>

#include <functional>

// The albums of a label's page, one row each in the order given: the cover (48 x 48 px, corners of 4 px,
// or the note placeholder), the title (callout, medium) over the artist (caption, secondary) and the
// date (caption, tertiary), and a line of the format badge in the format's colour, "DR<n>" in its colour
// without background when above 0, and "<n> tracks" (caption 2, tertiary); the chevron at the trailing
// edge. Rows are padded 16 px left and right and 8 px above and below, 12 px between items, each
// followed by a separator inset 76 px. A click anywhere in a row calls `onSelectAlbum` with its album.
//
// Only the rows in view are drawn (PaintedRows), and only those ask AlbumCoverLoader for their covers;
// the page drops the requests of rows scrolled away.
class LabelAlbumList : public PaintedRows {
    Q_OBJECT

public:
    static constexpr int kCoverSide = 48;
    static constexpr int kCoverRadius = 4;
    static constexpr int kSeparatorInset = 76;

    LabelAlbumList(QList<Album> albums, std::function<void(const Album &)> onSelectAlbum,
                   QWidget *parent = nullptr);
    ~LabelAlbumList() override;

    const QList<Album> &albums() const { return m_albums; }

    // Drops the cover requests of rows out of view.
    void dropHiddenCoverRequests();

protected:
    void paintRow(QPainter &painter, int row, const QRect &rect) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintCover(QPainter &painter, const Album &album, const QRect &frame);
    void paintBadgeLine(QPainter &painter, const Album &album, int left, int top, int right);
    void onCoverLoaded(const QString &albumId);

    QList<Album> m_albums;
    std::function<void(const Album &)> m_onSelectAlbum;
};
