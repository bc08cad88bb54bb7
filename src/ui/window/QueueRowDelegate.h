#pragma once

#include <QStyledItemDelegate>

// Draws a row of the queue panel: the position cell (16 px: the speaker symbol in the accent colour for
// the entry MPD plays, otherwise the 1-based position), the title (bold for the current entry) over the
// artist, each cut to one line, and the remove button ("xmark") at the trailing edge.
class QueueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the remove button of a row lies, for a row drawn in `row`.
    static QRect removeButtonRect(const QRect &row);
};
