#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

struct AppTheme;

// A rounded rectangle in a colour of the current theme, for the bars and legend dots of the statistics
// cards. It fills the widget's height and `fraction` (0 … 1) of its width from the leading edge. The
// colour is taken from the theme each time it paints, and it repaints when the theme changes.
class ChartBar : public QWidget {
    Q_OBJECT

public:
    using Colour = std::function<QColor(const AppTheme &)>;

    ChartBar(Colour colour, qreal cornerRadius, QWidget *parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    // The rectangle painted now, in the widget's coordinates.
    QRectF barRect() const;
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Colour m_colour;
    qreal m_radius;
    double m_fraction = 1;
};
