#pragma once

#include <QWidget>

// The bar after a play count in "Top Tracks": a rounded rectangle (radius 2), 16 high, filled with the
// theme's accent at 0.3 opacity, exactly as wide as it is told (100 for the most played track, less in a
// narrow section).
class PlayCountBar : public QWidget {
    Q_OBJECT

public:
    explicit PlayCountBar(double width, QWidget *parent = nullptr);

    double barWidth() const { return m_width; }
    void setBarWidth(double width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_width;
};
