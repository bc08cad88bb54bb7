/*
 * Draws a vertical QScrollBar as one rounded white knob inside the style's slider rectangle, with
 * no groove or arrows. Enter and leave events set a hover flag and repaint, and knobColor() reads
 * that flag together with isSliderDown() to choose between the resting and active alpha.
 */
#include "ui/nowplaying/HudScrollBar.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr int kKnobWidth = 6;
constexpr int kRestingAlpha = 90;
constexpr int kActiveAlpha = 150;

} // namespace

HudScrollBar::HudScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    // The bar is not opaque and fills no background, so the panel beneath shows wherever no knob
    // is drawn.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QColor HudScrollBar::knobColor() const
{
    QColor knob(Qt::white);
    knob.setAlpha(m_hovered || isSliderDown() ? kActiveAlpha : kRestingAlpha);
    return knob;
}

void HudScrollBar::paintEvent(QPaintEvent *)
{
    // With no range there is nothing to scroll, so not even the knob is drawn.
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (slider.isEmpty())
        return;
    // The knob is at most 6 px wide, narrower when the slider is, and its corner radius of half
    // the width rounds both ends fully.
    const int width = std::min(kKnobWidth, slider.width());
    const QRectF knob(slider.center().x() - width / 2.0 + 0.5, slider.top() + 2, width, slider.height() - 4);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor());
    painter.drawRoundedRect(knob, width / 2.0, width / 2.0);
}

void HudScrollBar::enterEvent(QEnterEvent *event)
{
    QScrollBar::enterEvent(event);
    m_hovered = true;
    update();
}

void HudScrollBar::leaveEvent(QEvent *event)
{
    QScrollBar::leaveEvent(event);
    m_hovered = false;
    update();
}
