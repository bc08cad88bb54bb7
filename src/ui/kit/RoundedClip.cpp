/*
 * Keeps a widget's mask a rounded rectangle of its size by watching its resize events; the clip is
 * the widget's child, so apply leaves nothing for the caller to own.
 */
#include "ui/kit/RoundedClip.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

void RoundedClip::apply(QWidget *widget, qreal radius)
{
    new RoundedClip(widget, radius);
}

RoundedClip::RoundedClip(QWidget *widget, qreal radius) : QObject(widget), m_radius(radius)
{
    widget->installEventFilter(this);
    update(widget);
}

bool RoundedClip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        update(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void RoundedClip::update(QWidget *widget) const
{
    // An empty rectangle has no shape, so the mask is cleared instead of being set empty.
    if (widget->rect().isEmpty()) {
        widget->clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget->rect()), m_radius, m_radius);
    widget->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
