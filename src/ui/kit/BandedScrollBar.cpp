#include "ui/kit/BandedScrollBar.h"

#include "ui/kit/BandedFill.h"

#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cmath>

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

QStyle::SubControl BandedScrollBar::partAt(const QPoint &position) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, position, this);
}

bool BandedScrollBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        m_hovered = partAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    default:
        break;
    }
    return QScrollBar::event(event);
}

void BandedScrollBar::mousePressEvent(QMouseEvent *event)
{
    // The presses QScrollBar takes: a first button, the left one or the middle one where the style jumps with it.
    const bool middleJumps = style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, nullptr, this);
    if (maximum() != minimum() && !(event->buttons() & ~event->button()) &&
        (event->button() == Qt::LeftButton || (middleJumps && event->button() == Qt::MiddleButton))) {
        m_pressed = partAt(event->position().toPoint());
        m_pointerOutsidePressed = false;
    }
    QScrollBar::mousePressEvent(event);
}

void BandedScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed != QStyle::SC_None && !(event->buttons() & ~event->button()))
        m_pressed = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(event);
}

void BandedScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed != QStyle::SC_None && m_pressed != QStyle::SC_ScrollBarSlider)
        m_pointerOutsidePressed = partAt(event->position().toPoint()) != m_pressed;
    QScrollBar::mouseMoveEvent(event);
}

void BandedScrollBar::hideEvent(QHideEvent *event)
{
    m_pressed = QStyle::SC_None;
    QScrollBar::hideEvent(event);
}

void BandedScrollBar::paintEvent(QPaintEvent *event)
{
    // The option QScrollBar draws with.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    if (m_pressed != QStyle::SC_None) {
        option.activeSubControls = m_pressed;
        if (!m_pointerOutsidePressed)
            option.state |= QStyle::State_Sunken;
    } else {
        option.activeSubControls = m_hovered;
    }

    const QRect area = event->rect() & rect();
    const qreal ratio = devicePixelRatioF();
    const int rows = std::max(1, int(BandedFill::kPlainRows / ratio));
    QImage band(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(rows * ratio))),
                QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        band.fill(Qt::transparent);
        QPainter bandPainter(&band);
        bandPainter.translate(-area.left(), -y);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
        bandPainter.end();
        painter.drawImage(QPoint(area.left(), y), band);
    }
}
