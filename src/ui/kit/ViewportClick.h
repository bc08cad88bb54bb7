#pragma once

#include <QPoint>

#include <optional>

class QEvent;

// Tells a click on a list's viewport from a drag. Fed the viewport's mouse events, it answers a left
// release that ends a click: pressed and released on the same spot, the pointer never farther from the
// press than the platform's drag distance in between (QApplication::startDragDistance). A press, a move
// and a release elsewhere (a drag, a swipe of the list) is no click.
class ViewportClick {
public:
    // The position of the release when `event` ends a click; none for every other event.
    std::optional<QPoint> take(const QEvent *event);

private:
    std::optional<QPoint> m_pressedAt; // while the left button is down and the pointer stayed near
};
