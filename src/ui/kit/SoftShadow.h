#pragma once

#include <QRectF>

class QPainter;

// The soft shadow under a picture: rounded rings of black round `picture`, out to `radius` px, whose
// strengths add up to `opacity` where they all overlap. Painted before the picture itself.
namespace SoftShadow {

void paint(QPainter &painter, const QRectF &picture, qreal cornerRadius, int radius, qreal opacity);

} // namespace SoftShadow
