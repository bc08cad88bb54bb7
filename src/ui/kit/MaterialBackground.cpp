#include "ui/kit/MaterialBackground.h"

#include "platform/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

MaterialBackground::MaterialBackground(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(false);
}

namespace {

// Without a compositor's blur, a thin veil of the window colour stands in for frosted glass.
QColor veil(const QPalette &palette)
{
    return SystemColors::withOpacity(palette.color(QPalette::Window), 0.72);
}

// Over it a faint tint of the text colour keeps text readable.
QColor tint(const QPalette &palette)
{
    return SystemColors::withOpacity(palette.color(QPalette::WindowText), 0.03);
}

} // namespace

void MaterialBackground::paint(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.fillRect(rect, veil(palette));
    painter.fillRect(rect, tint(palette));
}

void MaterialBackground::paint(QPainter &painter, const QPainterPath &shape, const QPalette &palette)
{
    painter.fillPath(shape, veil(palette));
    painter.fillPath(shape, tint(palette));
}

void MaterialBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), palette());
}
