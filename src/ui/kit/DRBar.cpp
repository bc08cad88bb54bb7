/*
 * Paints the DR gauge as a track capsule and a fill capsule in the DR colour. The static paint
 * lets self-drawn rows reuse it, and paintEvent passes the widget's whole rect.
 */
#include "ui/kit/DRBar.h"

#include "ui/kit/DisplayRules.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath capsule(const QRectF &rect)
{
    // Half the shorter side gives fully round ends. A fill narrower than it is tall takes half its
    // width: 3 x 6 gives a radius of 1.5.
    const qreal radius = std::min(rect.height(), rect.width()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

DRBar::DRBar(int dr, QWidget *parent) : QWidget(parent), m_dr(dr) {}

void DRBar::setDr(int dr)
{
    if (dr == m_dr)
        return;
    m_dr = dr;
    update();
}

void DRBar::paint(QPainter &painter, const QRectF &rect, int dr, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(rect), SystemColors::color(SystemColor::Quaternary, palette));
    // Example: DR 12 on a 60 px track fills 0.6 of it, which is 36 px.
    const qreal width = rect.width() * DisplayRules::drBarFraction(dr);
    // A DR of 0 or below gives no width, and no fill is drawn.
    if (width > 0) {
        const QRectF filled(rect.topLeft(), QSizeF(width, rect.height()));
        painter.fillPath(capsule(filled), SystemColors::color(DisplayRules::drColor(dr), palette));
    }
    painter.restore();
}

void DRBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_dr, palette());
}
