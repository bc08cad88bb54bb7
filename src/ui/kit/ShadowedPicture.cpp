/*
 * Paints a picture cut to a rounded rectangle over the same rings of shadow as SoftShadow, and
 * puts the painter's pen, brush and clip back afterwards.
 */
#include "ui/kit/ShadowedPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ShadowedPicture {

void paint(QPainter &painter, const QRectF &picture, const QPixmap &pixmap, qreal cornerRadius,
           int shadowRadius, qreal shadowOpacity)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Each ring gets alpha 255 · opacity / (radius + 1): radius 4 at opacity 0.25 gives
    // qRound(12.75) = 13.
    painter.setBrush(QColor(0, 0, 0, qRound(255 * shadowOpacity / (shadowRadius + 1))));
    for (int step = shadowRadius; step >= 1; --step)
        painter.drawRoundedRect(picture.adjusted(-step, -step, step, step), cornerRadius + step,
                                cornerRadius + step);
    QPainterPath shape;
    shape.addRoundedRect(picture, cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.drawPixmap(picture, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}

} // namespace ShadowedPicture
