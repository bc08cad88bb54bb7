/*
 * Paints a fixed-size rounded rectangle in the current colour and, when the swatch has text,
 * centres that text over it in bold white caption-2.
 */
#include "ui/settings/ColorSwatch.h"

#include "platform/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

ColorSwatch::ColorSwatch(QSize size, qreal cornerRadius, const QString &text, QWidget *parent)
    : QWidget(parent), m_radius(cornerRadius), m_text(text)
{
    setFixedSize(size);
}

void ColorSwatch::setColor(const QColor &color)
{
    // Setting the same colour again is ignored, so no repaint is scheduled.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_color);
    if (m_text.isEmpty())
        return;
    painter.setFont(TextStyles::font(TextStyle::Caption2, TextStyles::Bold));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
