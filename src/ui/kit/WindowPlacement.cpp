#include "ui/kit/WindowPlacement.h"

#include "ui/kit/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Two pixels of leeway: a frame placed at a scale rounds its position.
constexpr int placementLeeway = 2;

QRect areaAround(const QRect &rect)
{
    QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QPoint WindowPlacement::centredOn(QSize outer, const QRect &anchor, const QRect &area)
{
    QPoint corner(anchor.left() + (anchor.width() - outer.width()) / 2,
                  anchor.top() + (anchor.height() - outer.height()) / 2);
    corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - outer.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outer.height())));
    return corner;
}

void WindowPlacement::showOver(const QWidget *anchor)
{
    if (!m_window->isVisible()) {
        if (!m_userPlaced)
            placeOver(anchor);
        // Where the user left it, or where it was placed, may lie off a screen that has changed since.
        ScreenFit::fit(m_window);
        const QPoint place = m_window->pos();
        ScreenFit::moveFrameTo(m_window, place);
        // Closed, the window was given up by the window manager; it is framed anew at each showing.
        ScreenFit::fitWhenFramed(m_window, place);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WindowPlacement::placeOver(const QWidget *anchor)
{
    const QWidget *over = anchor ? anchor->window() : nullptr;
    if (over && over->isVisible()) {
        m_anchor = over->frameGeometry();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        m_anchor = screen->availableGeometry();
    } else {
        return;
    }
    const QMargins frame = ScreenFit::likelyFrame(m_window);
    const QSize outer = m_window->size().grownBy(frame);
    m_window->move(centredOn(outer, m_anchor, areaAround(m_anchor)));
}

void WindowPlacement::noteWhereLeft()
{
    if (m_userPlaced || m_anchor.isNull())
        return;
    // Where the window would stand now had nobody moved it: its frame is known by now.
    const QPoint placed = centredOn(m_window->frameGeometry().size(), m_anchor, areaAround(m_anchor));
    if ((m_window->pos() - placed).manhattanLength() > 2 * placementLeeway) {
        m_userPlaced = true;
        m_anchor = QRect();
    }
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Hide)
        noteWhereLeft();
    return QObject::eventFilter(watched, event);
}
