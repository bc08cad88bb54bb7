#include "ui/kit/ImageFill.h"

#include <QImage>
#include <QPainter>

void paintImage(QPainter &painter, const QRect &target, const QImage &image)
{
    painter.drawImage(target, image);
}
