#pragma once

#include <QHash>
#include <QPixmap>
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

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QString countsText(qint64 albums, qint64 tracks);

private:
    // A symbol drawn once per size, colour and pixel ratio, so a row's paint is copies and text.
    QPixmap symbol(const QString &name, int side, const QColor &color, qreal ratio) const;

    const ArtistListModel &m_model;
    const QObject *m_owner;
    mutable QHash<QString, QPixmap> m_symbols;
};
