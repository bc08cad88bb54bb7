/*
 * Paints the whole rectangle as an antialiased rounded path in the system colour, taken from the
 * current palette at each paint, at the stored opacity.
 */
#include "ui/kit/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(SystemColor fill, qreal opacity, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_opacity(opacity), m_radius(cornerRadius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, SystemColors::withOpacity(SystemColors::color(m_fill, palette()), m_opacity));
}
