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

} // namespace

namespace ScreenFit {

void fit(QWidget *window)
{
    const QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = likelyFrame(window);
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    if (room.width() <= 0 || room.height() <= 0)
        return;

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

    QRect outer(window->pos(), QSize(window->width() + frame.left() + frame.right(),
                                     window->height() + frame.top() + frame.bottom()));
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    if (outer.topLeft() != window->pos())
        window->move(outer.topLeft()); // a top-level's position is its frame's
}

void fitWhenFramed(QWidget *window)
{
    // The window manager frames a window shortly after it is mapped and moves it then; each such move
    // in the first moments of its showing is followed by a fit, a few times at most.
    class Watcher : public QObject {
    public:
        explicit Watcher(QWidget *window) : QObject(window)
        {
            window->installEventFilter(this);
            QTimer::singleShot(3000, this, [this] { deleteLater(); });
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *window = static_cast<QWidget *>(watched);
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && window->isVisible() &&
                m_fits < 4) {
                ++m_fits;
                QMetaObject::invokeMethod(
                    window, [window] { fit(window); }, Qt::QueuedConnection);
            }
            return false;
        }

    private:
        int m_fits = 0;
    };
    new Watcher(window);
}

} // namespace ScreenFit
