/*
 * Paints band levels as spokes around a ring and tells the base class which level changes would
 * show. For each band it records two numbers, a level code and a glow flag. These match the two
 * choices paintEvent makes from the same clamped level.
 */
#include "ui/nowplaying/CircularVisualizerView.h"

#include "platform/SystemColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

using SystemColors::withOpacity;

CircularVisualizerView::CircularVisualizerView(qsizetype bandCount, const QColor &color, QWidget *parent)
    : BandVisualizerView(bandCount, /*holdsPeaks=*/false, parent), m_color(color)
{
}

void CircularVisualizerView::appendDrawnState(QList<qint32> &state) const
{
    // Per band: the spoke's length in quarter pixels, or its colour's steps (brightness and opacity
    // 0.5 to 1) where those are finer, and whether it glows.
    const qreal steps = std::max(4 * 0.38 * std::min(width(), height()), 0.5 * 255);
    for (const float level : bands().smoothBands()) {
        state.append(levelCode(level, steps));
        state.append(std::min(level, 1.0f) > 0.4f);
    }
}

void CircularVisualizerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal d = std::min(width(), height());
    const qreal r0 = 0.12 * d;
    const auto ring = [&](qreal opacity, qreal lineWidth) {
        painter.setPen(QPen(withOpacity(m_color, opacity), lineWidth));
        painter.drawEllipse(centre, r0, r0);
    };
    const QList<float> &bands = this->bands().smoothBands();
    if (bands.isEmpty()) {
        ring(0.3, 1.5);
        return;
    }
    const qreal n = qreal(bands.size());
    const qreal twoPi = 2 * std::numbers::pi;
    const qreal maxLength = 0.38 * d;
    // Each spoke takes 70% of its share of the inner ring's circumference, but never less than 2
    // pixels.
    const qreal spokeWidth = std::max(r0 * twoPi / n * 0.7, 2.0);
    const auto stroke = [&](const QColor &color, qreal opacity, qreal lineWidth, QPointF from, QPointF to) {
        painter.setPen(QPen(withOpacity(color, opacity), lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(from, to);
    };
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const float level = std::min(bands[i], 1.0f); // compared as stored: 0.4f is no glow
        const qreal v = level;
        // Subtracting a quarter turn puts band 0 at the top; because Qt's y axis points down,
        // rising angles run clockwise.
        const qreal angle = qreal(i) * twoPi / n - twoPi / 4;
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF start = centre + r0 * direction;
        const QPointF end = centre + (r0 + maxLength * v) * direction;
        qreal hue = 0.75 + 0.3 * qreal(i) / n;
        // The hue runs from 0.75 to just under 1.05; values past 1 wrap back into [0, 1).
        hue -= std::floor(hue);
        const QColor colour = QColor::fromHsvF(float(hue), 0.7f, float(0.5 * v + 0.5));
        stroke(colour, 0.5 * v + 0.5, spokeWidth, start, end);
        if (level > 0.4f)
            stroke(colour, 0.2, spokeWidth + 4, start, end);
        // The inner line runs from the ring towards the centre and covers 60% of the radius at
        // full level.
        stroke(colour, 0.4 * v + 0.3, 0.7 * spokeWidth, start, centre + r0 * (1 - 0.6 * v) * direction);
    }
    ring(0.5, 1.5);
    ring(0.15, 4);
}
