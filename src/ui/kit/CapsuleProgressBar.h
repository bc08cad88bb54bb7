#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A thin position bar: a capsule track (the quaternary foreground colour unless a fixed colour is set) over
// the whole width and, from the leading edge, a capsule in the fill colour as wide as the fraction of the
// width (never below 0; a fraction above 1 is not held back, the drawing simply ends at the widget's edge).
// Ignores the mouse.
class CapsuleProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit CapsuleProgressBar(const QColor &fill, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    // A fraction that is not a number counts as 0.
    void setFraction(double fraction);
    // A fixed colour for the track in place of the quaternary foreground colour.
    void setTrackColor(const QColor &color);

    QSize sizeHint() const override { return QSize(240, 4); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    std::optional<QColor> m_track;
    double m_fraction = 0;
};
