#pragma once

#include <QWidget>

// A column of rows of one height, as tall as its rows (the page around it scrolls), that draws only the
// rows in view: a page of thousands of rows opens at once. Subclasses draw a row and take its clicks.
class PaintedRows : public QWidget {
    Q_OBJECT

public:
    int rowHeight() const { return m_rowHeight; }
    int rowCount() const { return m_rowCount; }
    // Where a row lies, in the widget's coordinates.
    QRect rowRect(int row) const { return {0, row * m_rowHeight, width(), m_rowHeight}; }

    QSize sizeHint() const override { return {200, m_rowCount * m_rowHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    PaintedRows(int rowHeight, QWidget *parent);

    void setRowCount(int count);
    // The row under a point, or -1.
    int rowAt(const QPoint &pos) const;
    virtual void paintRow(QPainter &painter, int row, const QRect &rect) = 0;
    // The line under a row, from `inset` to the trailing edge.
    void paintSeparator(QPainter &painter, const QRect &rect, int inset) const;

    void paintEvent(QPaintEvent *event) override;

private:
    int m_rowHeight;
    int m_rowCount = 0;
};
