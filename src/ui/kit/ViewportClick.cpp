/*
 * Turns mouse events into click positions. A left press stores where it happened, and a move
 * beyond the drag distance forgets it. A left release near a stored press yields the release
 * point. The events must arrive in order, since the one stored press is all that links the calls.
 */
#include "ui/kit/ViewportClick.h"

#include <QApplication>
#include <QMouseEvent>

#include <utility>

namespace {

bool near(const QPoint &a, const QPoint &b)
{
    // The test is strictly below, so a distance equal to startDragDistance already counts as a
    // drag.
    return (a - b).manhattanLength() < QApplication::startDragDistance();
}

} // namespace

std::optional<QPoint> ViewportClick::take(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressedAt = mouse->position().toPoint();
        return std::nullopt;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (m_pressedAt && !near(*m_pressedAt, mouse->position().toPoint()))
            m_pressedAt.reset();
        return std::nullopt;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return std::nullopt;
        // The press is taken out before the distance check, so each press yields at most one click
        // even when the release is too far away.
        const std::optional<QPoint> pressedAt = std::exchange(m_pressedAt, std::nullopt);
        const QPoint at = mouse->position().toPoint();
        if (!pressedAt || !near(*pressedAt, at))
            return std::nullopt;
        return at;
    }
    default:
        return std::nullopt;
    }
}
