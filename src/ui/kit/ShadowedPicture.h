#pragma once

#include <QRectF>

class QPainter;
class QPixmap;

// A picture drawn with rounded corners over a soft shadow: rounded rings of black round `picture`, out to
// `shadowRadius` px, whose strengths add up to `shadowOpacity` where they all overlap; then the pixmap
// scaled into `picture` and cut to its rounded rectangle.
namespace ShadowedPicture {

void paint(QPainter &painter, const QRectF &picture, const QPixmap &pixmap, qreal cornerRadius,
           int shadowRadius, qreal shadowOpacity);

} // namespace ShadowedPicture
