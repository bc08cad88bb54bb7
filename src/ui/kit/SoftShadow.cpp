/*
 * Paints only the rings, from the widest inward, each at alpha 255 · opacity / (radius + 1). A
 * radius of 0 draws nothing.
 */
#include "ui/kit/SoftShadow.h"

#include <QPainter>

namespace SoftShadow {

void paint(QPainter &painter, const QRectF &picture, qreal cornerRadius, int radius, qreal opacity)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(255 * opacity / (radius + 1))));
    for (int step = radius; step >= 1; --step)
        painter.drawRoundedRect(picture.adjusted(-step, -step, step, step), cornerRadius + step,
                                cornerRadius + step);
    painter.restore();
}

} // namespace SoftShadow
