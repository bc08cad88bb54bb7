/*
 * Turns wheel events on a scroll area's viewport into horizontal scrolling. A filter, owned by the
 * area, catches each wheel event and moves the horizontal bar by the event's larger axis.
 */
#include "ui/kit/SidewaysWheel.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {

class WheelFilter : public QObject {
public:
    explicit WheelFilter(QAbstractScrollArea *area) : QObject(area), m_area(area) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        QScrollBar *bar = m_area->horizontalScrollBar();
        // With nothing to scroll sideways, the event goes on to the area as usual.
        if (bar->maximum() <= bar->minimum())
            return false;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Touchpads give pixels; wheels give eighths of a degree, 120 a notch, moving a few lines each.
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        const auto dominant = [](QPoint delta) {
            return std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        };
        // A notch of 120, with a single step of 20 and three wheel lines, moves 120 · 20 · 3 / 120
        // = 60 px. A positive delta moves towards the start.
        const int step = !pixels.isNull()
                             ? dominant(pixels)
                             : dominant(angle) * bar->singleStep() * QApplication::wheelScrollLines() / 120;
        bar->setValue(bar->value() - step);
        return true;
    }

private:
    QAbstractScrollArea *m_area;
};

} // namespace

namespace SidewaysWheel {

void apply(QAbstractScrollArea *area)
{
    area->viewport()->installEventFilter(new WheelFilter(area));
}

} // namespace SidewaysWheel
