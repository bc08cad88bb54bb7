/*
 * Paints a capsule progress bar: a track over the whole widget, in the set colour or else the
 * quaternary one, and over it, from the left edge, a capsule as wide as the fraction of the width.
 * setFraction repaints only when the fraction changes.
 */
#include "ui/kit/CapsuleProgressBar.h"

#include "platform/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

CapsuleProgressBar::CapsuleProgressBar(const QColor &fill, QWidget *parent) : QWidget(parent), m_fill(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CapsuleProgressBar::setFraction(double fraction)
{
    // NaN compares unequal to everything, so without this the check below would repaint on every
    // NaN call.
    if (std::isnan(fraction))
        fraction = 0;
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void CapsuleProgressBar::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void CapsuleProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, m_track.value_or(SystemColors::color(SystemColor::Quaternary, palette())));

    // Clamped to 0..width: a fraction of 0.25 on 240 px gives 60, a negative one 0, 1.5 gives 240.
    const qreal width = std::min(std::max(0.0, track.width() * m_fraction), track.width());
    if (width <= 0)
        return;
    QPainterPath fillPath;
    fillPath.addRoundedRect(QRectF(track.topLeft(), QSizeF(width, track.height())), radius, radius);
    painter.fillPath(fillPath, m_fill);
}
