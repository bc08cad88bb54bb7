#pragma once

#include <QStyledItemDelegate>

class ArtistListModel;

// Draws one artist row of the artist list: the round picture (36 px) or the person placeholder, the
// name over "<n> albums · <m> tracks", the chevron at the trailing edge, and a separator inset 60 px
// from the leading edge. Padded 16 px left and right and 8 px above and below, 12 px between items.
//
// A row drawn without its picture asks ArtistPictureLoader for it on behalf of `owner` (the list's
// viewport), so only rows in view are looked up.
class ArtistRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kPictureSide = 36;
    static constexpr int kSeparatorInset = 60;

    ArtistRowDelegate(const ArtistListModel &model, const QObject *owner, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QString countsText(qint64 albums, qint64 tracks);
    // The person placeholder in a circle, as rows without a picture show it.
    static void paintPlaceholder(QPainter &painter, const QRectF &circle, const QPalette &palette);

private:
    const ArtistListModel &m_model;
    const QObject *m_owner;
};
