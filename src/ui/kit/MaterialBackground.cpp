#include "ui/kit/MaterialBackground.h"

#include "platform/SystemColors.h"

#include <QPainter>

MaterialBackground::MaterialBackground(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
}

void MaterialBackground::paint(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    // Without a compositor's blur, a thin veil of the window colour stands in for frosted glass.
    painter.fillRect(rect, SystemColors::withOpacity(palette.color(QPalette::Window), 0.72));
    painter.fillRect(rect, SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.03));
}

void MaterialBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), palette());
}
