/*
 * Draws a fixed-height stack of equal rows and leaves the drawing of each row to a subclass's
 * paintRow. The widget's height is always rowCount × rowHeight. paintEvent paints only the rows
 * that intersect the exposed rectangle, and rowAt maps a point back to its row for clicks.
 */
#include "ui/browsers/PaintedRows.h"

#include <QPaintEvent>
#include <QPainter>

PaintedRows::PaintedRows(int rowHeight, QWidget *parent)
    : QWidget(parent), m_rowHeight(std::max(1, rowHeight))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The widget takes no height until setRowCount gives it rows.
    setFixedHeight(0);
}

void PaintedRows::setRowCount(int count)
{
    m_rowCount = count;
    // For example, 25 rows of 64 px make the widget 1600 px tall.
    setFixedHeight(count * m_rowHeight);
    updateGeometry();
    update();
}

int PaintedRows::rowAt(const QPoint &pos) const
{
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= width())
        return -1;
    const int row = pos.y() / m_rowHeight;
    // A point below the last row or outside the width maps to -1, meaning no row.
    return row < m_rowCount ? row : -1;
}

void PaintedRows::paintSeparator(QPainter &painter, const QRect &rect, int inset) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::Mid));
    // The separator is drawn on the row's bottom pixel line, from the inset to the right edge,
    // with antialiasing off so it stays one pixel sharp.
    painter.drawLine(rect.left() + inset, rect.bottom(), rect.right(), rect.bottom());
    painter.restore();
}

void PaintedRows::paintEvent(QPaintEvent *event)
{
    if (m_rowCount == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    // With rows of 64 px and an exposed area from y 130 to 259, rows 2 to 4 are painted.
    const int first = std::max(0, exposed.top() / m_rowHeight);
    const int last = std::min(m_rowCount - 1, exposed.bottom() / m_rowHeight);
    for (int row = first; row <= last; ++row)
        paintRow(painter, row, rowRect(row));
}
