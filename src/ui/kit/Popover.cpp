/*
 * Places a frameless popup window beside an anchor widget. open builds the frame around the
 * content and calls place. place maps the anchor rectangle to global coordinates and asks the
 * static placement for a spot on the anchor's screen, and every later layout request runs place
 * again. placement tries the asked side, may flip to the opposite one, and then clamps the result
 * into the screen. Hiding emits closed(), and WA_DeleteOnClose deletes the frame once it is
 * closed.
 */
#include "ui/kit/Popover.h"

#include "ui/kit/ReadingOrder.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Qt::Edge opposite(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge:
        return Qt::BottomEdge;
    case Qt::BottomEdge:
        return Qt::TopEdge;
    case Qt::LeftEdge:
        return Qt::RightEdge;
    case Qt::RightEdge:
        return Qt::LeftEdge;
    }
    return Qt::BottomEdge;
}

QRect beside(const QRect &anchor, const QSize &size, Qt::Edge edge)
{
    QRect r(QPoint(0, 0), size);
    // Centred across the edge's axis: an anchor at x 100 that is 40 px wide, with a popup 100 px
    // wide, gives 100 + (40 - 100) / 2 = 70, so the popup overhangs 30 px on each side.
    const int centredX = anchor.x() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case Qt::BottomEdge:
        // QRect::bottom() is the anchor's last pixel row, so +1 is the first row below it, then
        // the gap: an anchor bottom of 199 puts the popup's top at 206.
        r.moveTopLeft(QPoint(centredX, anchor.bottom() + 1 + Popover::gap));
        break;
    case Qt::TopEdge:
        r.moveBottomLeft(QPoint(centredX, anchor.top() - 1 - Popover::gap));
        break;
    case Qt::RightEdge:
        r.moveTopLeft(QPoint(anchor.right() + 1 + Popover::gap, centredY));
        break;
    case Qt::LeftEdge:
        r.moveTopRight(QPoint(anchor.left() - 1 - Popover::gap, centredY));
        break;
    }
    return r;
}

// Whether the rectangle lies inside the screen on the axis that the edge moves it along.
bool fitsAlong(const QRect &r, const QRect &screen, Qt::Edge edge)
{
    if (edge == Qt::TopEdge || edge == Qt::BottomEdge)
        return r.top() >= screen.top() && r.bottom() <= screen.bottom();
    return r.left() >= screen.left() && r.right() <= screen.right();
}

// The room between the anchor and the screen's edge on the side `edge`.
int roomBeside(const QRect &anchor, const QRect &screen, Qt::Edge edge)
{
    switch (edge) {
    case Qt::BottomEdge:
        return screen.bottom() - anchor.bottom();
    case Qt::TopEdge:
        return anchor.top() - screen.top();
    case Qt::RightEdge:
        return screen.right() - anchor.right();
    case Qt::LeftEdge:
        return anchor.left() - screen.left();
    }
    return 0;
}

QRect clampedInto(QRect r, const QRect &screen)
{
    // The upper bound is the last left edge that keeps the whole rectangle inside: a screen from 0
    // to 1919 and a width of 300 give 1620. When the rectangle is wider than the screen, max pins
    // it to the screen's left edge.
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() - r.height() + 1)));
    return r;
}

} // namespace

QRect Popover::placement(const QRect &anchor, const QSize &size, const QRect &screen, Qt::Edge edge)
{
    QRect r = beside(anchor, size, edge);
    // Flips only when the asked side overflows. It takes the other side when that side fits or has
    // strictly more room, so with equal room the asked side stays.
    if (!fitsAlong(r, screen, edge)) {
        const QRect flipped = beside(anchor, size, opposite(edge));
        if (fitsAlong(flipped, screen, edge) ||
            roomBeside(anchor, screen, opposite(edge)) > roomBeside(anchor, screen, edge))
            r = flipped;
    }
    return clampedInto(r, screen);
}

Popover::Popover(QWidget *content, QWidget *anchor, const QRect &anchorRect, Qt::Edge edge)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_anchorRect(anchorRect),
      m_edge(edge)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

Popover *Popover::open(QWidget *anchor, QWidget *content, Qt::Edge edge, const QRect &anchorRect)
{
    auto *popover = new Popover(content, anchor, anchorRect, edge);
    popover->place();
    popover->show();
    return popover;
}

void Popover::place()
{
    // m_placing keeps a call made while placing from starting a second placement; a destroyed
    // anchor leaves the popover where it is.
    if (!m_anchor || m_placing)
        return;
    m_placing = true;
    const QRect local = m_anchorRect.isNull() ? m_anchor->rect() : m_anchorRect;
    const QRect global(m_anchor->mapToGlobal(local.topLeft()), local.size());
    QScreen *screen = m_anchor->screen();
    // Without a screen, the bounds are a 4096 px square from the anchor's top-left, so clamping
    // can only push the popup right of and below that point.
    const QRect available = screen ? screen->availableGeometry() : QRect(global.topLeft(), QSize(4096, 4096));
    adjustSize();
    // adjustSize lets the layout settle the content's size first; the size used is the hint grown
    // to at least the minimum hint.
    setGeometry(placement(global, sizeHint().expandedTo(minimumSizeHint()), available, m_edge));
    m_placing = false;
}

bool Popover::event(QEvent *event)
{
    // The layout has already taken the content's new size hint when the request reaches the frame.
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest)
        place();
    return handled;
}

void Popover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Emitted on every hide, including the close that a click outside or Escape causes;
    // PopoverToggle forgets its popover on this signal.
    Q_EMIT closed();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool Popover::focusNextPrevChild(bool next)
{
    return ReadingOrder::moveFocus(this, next) || QFrame::focusNextPrevChild(next);
}
