#pragma once

#include <QWidget>

// A DR value as a horizontal gauge: a capsule track in the quaternary foreground colour and, from the
// leading edge, a capsule in the DR colour filled to min(DR / 20, 1) of the width. Takes the size its
// layout gives it (60 x 6 by default).
class DRBar : public QWidget {
    Q_OBJECT

public:
    explicit DRBar(int dr = 0, QWidget *parent = nullptr);

    int dr() const { return m_dr; }
    void setDr(int dr);

    QSize sizeHint() const override { return QSize(60, 6); }

    // For views that paint their rows themselves.
    static void paint(QPainter &painter, const QRectF &rect, int dr, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_dr;
};
