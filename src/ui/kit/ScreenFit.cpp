#include "ui/kit/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <optional>

namespace {

QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

QMargins ScreenFit::likelyFrame(const QWidget *window)
{
    if (window->isVisible())
        return frameOf(window);
    if (const QWidget *parent = window->parentWidget(); parent && parent->window()->isVisible())
        return frameOf(parent->window());
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && other->isWindow() && !other->frameGeometry().isEmpty() &&
            other->frameGeometry() != other->geometry())
            return frameOf(other);
    }
    return {};
}

namespace {

QScreen *screenOf(const QWidget *window)
{
    if (window->isVisible() && window->screen())
        return window->screen();
    if (const QWidget *parent = window->parentWidget(); parent && parent->window()->screen())
        return parent->window()->screen();
    if (QScreen *screen = QGuiApplication::screenAt(window->geometry().center()))
        return screen;
    return QGuiApplication::primaryScreen();
}

// Shrinks the window where it is larger than the room `frame` leaves in `area`; false when there is no room.
bool shrinkInto(QWidget *window, const QMargins &frame, const QRect &area)
{
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    if (room.width() <= 0 || room.height() <= 0)
        return false;
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize lowest = window->minimumSize();
        window->setMinimumSize(std::min(lowest.width(), room.width()),
                               std::min(lowest.height(), room.height()));
        const QSize highest = window->maximumSize();
        window->setMaximumSize(std::max(std::min(highest.width(), room.width()), window->minimumWidth()),
                               std::max(std::min(highest.height(), room.height()), window->minimumHeight()));
        size = size.boundedTo(room);
        window->resize(size);
        window->setMaximumSize(highest);
    }
    return true;
}

// The top-left of a frame of `frame` round the window, its top-left at `place`, moved into `area`.
QPoint placeInside(const QWidget *window, QPoint place, const QMargins &frame, const QRect &area)
{
    QRect outer(place, window->size().grownBy(frame));
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    return outer.topLeft();
}

// Fits a window into its screen's area once the window manager has framed it, on one showing.
//
// Before the window is shown its frame is only guessed; once the manager has framed it, the window is fitted
// again with the real frame: at the place the program asked for (the frame's top-left) or, with none, where
// the manager put it. A window the program placed is moved back there wherever it is reported meanwhile:
// while framing a window, a window manager may report it for a moment at another place (openbox: the
// screen's corner). Done as soon as the framed window stands fitted, when it is hidden, or after a few
// moves or moments, so that the user's own moves are never undone.
class FramedFit : public QObject {
public:
    FramedFit(QWidget *window, std::optional<QPoint> place)
        : QObject(window), m_window(window), m_place(place)
    {
        window->installEventFilter(this);
        m_poll.setSingleShot(true);
        m_poll.setInterval(50);
        connect(&m_poll, &QTimer::timeout, this, &FramedFit::fit);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            finish(); // the next showing is another window to the window manager
        else if ((event->type() == QEvent::Show || event->type() == QEvent::Move ||
                  event->type() == QEvent::Resize) &&
                 m_window->isVisible())
            QMetaObject::invokeMethod(this, &FramedFit::fit, Qt::QueuedConnection);
        return false;
    }

private:
    void fit()
    {
        const QWindow *handle = m_window->windowHandle();
        if (m_done || !m_window->isVisible() || !handle)
            return;
        // The frame as the window manager has it now; Qt's own idea of a recreated window's frame may lag.
        const QMargins frame = handle->frameMargins();
        if (frame.isNull()) {
            // Not framed yet; framing need not move the window, so no event may tell when it is. A window
            // manager that draws no frame at all is given up on after a while.
            if (++m_polls > 600)
                return finish();
            m_poll.start();
            return;
        }
        // Counted from the framing, which a busy desktop may hold up for long.
        if (!m_framed) {
            m_framed = true;
            QTimer::singleShot(3000, this, [this] { finish(); });
        }
        const QPoint place = m_place.value_or(handle->framePosition());
        const QScreen *screen =
            QGuiApplication::screenAt(QRect(place, m_window->size().grownBy(frame)).center());
        if (!screen)
            screen = screenOf(m_window);
        if (!screen || !shrinkInto(m_window, frame, screen->availableGeometry()))
            return finish();
        const QPoint off =
            placeInside(m_window, place, frame, screen->availableGeometry()) - handle->framePosition();
        // A pixel of leeway: a frame placed at a scale rounds its position.
        if ((std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1) || m_moves++ >= 3)
            return finish();
        // By the window's own position: a frame position, before a recreated window's frame is known, may be
        // taken for the window's own.
        m_window->setGeometry(m_window->geometry().translated(off));
    }

    void finish()
    {
        m_done = true;
        deleteLater();
    }

    QWidget *m_window;
    std::optional<QPoint> m_place; // the frame's top-left the program asked for
    QTimer m_poll;                 // asks again while the window is not framed yet
    int m_polls = 0;
    bool m_framed = false;
    int m_moves = 0;
    bool m_done = false;
};

} // namespace

namespace ScreenFit {

void fit(QWidget *window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QMargins frame = likelyFrame(window);
    if (!shrinkInto(window, frame, screen->availableGeometry()))
        return;
    const QPoint place = placeInside(window, window->pos(), frame, screen->availableGeometry());
    if (place != window->pos())
        window->move(place); // a top-level's position is its frame's
}

void fitWhenFramed(QWidget *window, std::optional<QPoint> place)
{
    new FramedFit(window, place);
}

void moveFrameTo(QWidget *window, QPoint place)
{
    const QMargins frame = likelyFrame(window);
    window->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window->size()));
}

} // namespace ScreenFit
