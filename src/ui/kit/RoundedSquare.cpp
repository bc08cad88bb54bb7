#include "ui/kit/RoundedSquare.h"

#include <QPainter>

namespace RoundedSquare {

QImage cut(const QImage &image, int side, qreal cornerRadius)
{
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square = scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shape(square.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(shape.rect()), cornerRadius, cornerRadius);
    }
    QPainter painter(&square);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, shape);
    painter.end();
    return square;
}

} // namespace RoundedSquare
