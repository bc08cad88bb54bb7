#pragma once

#include <QWidget>

class QPainterPath;

// The translucent "ultra-thin material" behind bars and overlays: the window colour at low opacity,
// so what lies behind the widget shows through, with a faint tint that keeps text readable. Use it as
// the container of a row, or call paint() from a custom-painted widget.
class MaterialBackground : public QWidget {
    Q_OBJECT

public:
    explicit MaterialBackground(QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &rect, const QPalette &palette);
    // The same over a shape (a rounded card): filled, which costs far less than clipping to it.
    static void paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette);
    // The same over a rectangle with round corners of `radius`, filled in bands that keep large cards
    // on the painting thread (BandedFill).
    static void paintRounded(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
};
