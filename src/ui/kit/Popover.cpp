#include "ui/kit/Popover.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

Qt::Edge opposite(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge: return Qt::BottomEdge;
    case Qt::BottomEdge: return Qt::TopEdge;
    case Qt::LeftEdge: return Qt::RightEdge;
    case Qt::RightEdge: return Qt::LeftEdge;
    }
    return Qt::BottomEdge;
}

QRect beside(const QRect &anchor, const QSize &size, Qt::Edge edge)
{
    QRect r(QPoint(0, 0), size);
    const int centredX = anchor.x() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case Qt::BottomEdge:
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

QRect clampedInto(QRect r, const QRect &screen)
{
    r.moveLeft(std::clamp(r.left(), screen.left(), std::max(screen.left(), screen.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), screen.top(), std::max(screen.top(), screen.bottom() - r.height() + 1)));
    return r;
}

} // namespace

QRect Popover::placement(const QRect &anchor, const QSize &size, const QRect &screen, Qt::Edge edge)
{
    QRect r = beside(anchor, size, edge);
    if (!fitsAlong(r, screen, edge)) {
        const QRect flipped = beside(anchor, size, opposite(edge));
        if (fitsAlong(flipped, screen, edge))
            r = flipped;
    }
    return clampedInto(r, screen);
}

Popover::Popover(QWidget *content)
    : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
}

Popover *Popover::open(QWidget *anchor, QWidget *content, Qt::Edge edge, const QRect &anchorRect)
{
    auto *popover = new Popover(content);
    const QRect local = anchorRect.isNull() ? anchor->rect() : anchorRect;
    const QRect global(anchor->mapToGlobal(local.topLeft()), local.size());
    QScreen *screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(global.topLeft(), QSize(4096, 4096));
    popover->adjustSize();
    popover->setGeometry(placement(global, popover->sizeHint(), available, edge));
    popover->show();
    return popover;
}

void Popover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    Q_EMIT closed();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
