/*
 * Paints a rounded bar whose width is a clamped fraction of the widget's width. The colour is
 * looked up in the current theme at each paint, and every theme change schedules a repaint.
 */
#include "ui/stats/ChartBar.h"

#include "ui/kit/BandedFill.h"
#include "ui/kit/ThemeManager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

ChartBar::ChartBar(Colour colour, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_colour(std::move(colour)), m_radius(cornerRadius)
{
    setObjectName(QStringLiteral("chartBar"));
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void ChartBar::setFraction(double fraction)
{
    // NaN and infinities become 0; 1.4 becomes 1 and -0.2 becomes 0.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // An unchanged value skips the repaint.
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    update();
}

QRectF ChartBar::barRect() const
{
    return {0, 0, width() * m_fraction, qreal(height())};
}

QColor ChartBar::colour() const
{
    return m_colour(ThemeManager::shared()->current());
}

void ChartBar::paintEvent(QPaintEvent *)
{
    const QRectF bar = barRect();
    // A fraction of 0 or a zero-sized widget gives an empty rectangle, and nothing is painted.
    if (bar.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BandedFill::fillRoundedRect(painter, bar, m_radius, colour());
}
