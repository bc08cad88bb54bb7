#pragma once

#include <QStyledItemDelegate>

// Draws a row of the mini player's queue (rows of QueueListModel): 12 px at the sides and 4 px above and
// below; a 16 px cell with the white speaker symbol (8 px) for the entry MPD plays, otherwise the 1-based
// position in 9 px monospaced tertiary; the title in 11 px (semibold for the current entry) over the
// artist in 9 px secondary, each cut to one line; the length ("m:ss") in 9 px monospaced tertiary at the
// trailing edge. The current row lies on white at 0.1 opacity.
class MiniQueueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text of the position cell: the 1-based position, or empty for the current entry (the speaker).
    static QString positionText(qint64 pos, bool current);
};
