#pragma once

#include <QWidget>

// A DR value as a badge: "DR12" in the smallest caption style, bold and monospaced, in the DR colour,
// on a rounded rectangle of the same colour at 15 % opacity; 4 px of padding left and right, 1 px
// above and below, corner radius 3.
class DRBadge : public QWidget {
    Q_OBJECT

public:
    explicit DRBadge(int dr = 0, QWidget *parent = nullptr);

    int dr() const { return m_dr; }
    void setDr(int dr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // For views that paint their rows themselves: the badge's size, and the badge drawn at a point.
    static QSizeF sizeFor(int dr);
    static void paint(QPainter &painter, const QPointF &topLeft, int dr, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_dr;
};
