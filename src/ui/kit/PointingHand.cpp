/*
 * Sets the pointing-hand cursor on a widget, either over all of it or only where a predicate says
 * a point is clickable. The partial case uses an event filter parented to the widget, so the
 * filter is deleted along with the widget.
 */
#include "ui/kit/PointingHand.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

class RegionFilter : public QObject {
public:
    RegionFilter(QWidget *widget, std::function<bool(const QPoint &)> isClickable)
        : QObject(widget), m_widget(widget), m_isClickable(std::move(isClickable))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Without a pressed button, MouseMove events arrive only with mouse tracking on, which
        // applyWhere turns on.
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (m_isClickable(pos))
                m_widget->setCursor(Qt::PointingHandCursor);
            else
                m_widget->unsetCursor();
        } else if (event->type() == QEvent::Leave) {
            m_widget->unsetCursor();
        }
        // Returning false still passes every watched event on to the widget.
        return false;
    }

private:
    QWidget *m_widget;
    std::function<bool(const QPoint &)> m_isClickable;
};

} // namespace

namespace PointingHand {

void apply(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

void applyWhere(QWidget *widget, std::function<bool(const QPoint &)> isClickable)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(new RegionFilter(widget, std::move(isClickable)));
}

} // namespace PointingHand
