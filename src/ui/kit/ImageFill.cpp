/*
 * Chooses between a plain drawImage and a brush fill, taking the fill only when image pixels land
 * one to one on device pixels.
 */
#include "ui/kit/ImageFill.h"

#include <QBrush>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

void paintImage(QPainter &painter, const QRect &target, const QImage &image)
{
    // A painter without a device counts as ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const bool oneToOne = image.devicePixelRatio() == ratio &&
                          image.deviceIndependentSize() == QSizeF(target.size()) &&
                          painter.worldTransform().type() <= QTransform::TxTranslate;
    if (!oneToOne) {
        painter.drawImage(target, image);
        return;
    }
    // The brush tiles from the brush origin, so the origin is moved to the target's corner, then
    // restored for the caller.
    const QPointF origin = painter.brushOrigin();
    painter.setBrushOrigin(target.topLeft());
    painter.fillRect(target, QBrush(image));
    painter.setBrushOrigin(origin);
}
