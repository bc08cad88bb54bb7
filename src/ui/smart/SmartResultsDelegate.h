#pragma once

#include <QStyledItemDelegate>

// Draws a cell of the smart-playlist results table (see SmartResultsModel and SmartResultsLayout): its
// text on one line, cut with "…" at the column's width, in the cell's font and colour; the play column
// as the "play.circle" symbol; and the divider under each row from 44 points in.
class SmartResultsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the play button of a row lies, for the play cell `cell`.
    static QRect playButtonRect(const QRect &cell);
};
