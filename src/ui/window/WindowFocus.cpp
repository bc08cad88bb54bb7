/*
 * Puts a main window's focus on something visible, through an event filter on the view and the
 * cover and through the moveFocus() hook the window calls. pageMainView() calls the pages function
 * on every use, so the page list may change between calls.
 */
#include "ui/window/WindowFocus.h"

#include "ui/kit/ReadingOrder.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

WindowFocus::WindowFocus(QWidget *view, QWidget *contentStack, Pages pages, QWidget *cover)
    : QObject(view), m_view(view), m_contentStack(contentStack), m_pages(std::move(pages)), m_cover(cover)
{
    view->installEventFilter(this);
    cover->installEventFilter(this);
}

QWidget *WindowFocus::pageMainView() const
{
    const QList<QWidget *> pages = m_pages();
    // isVisibleTo(m_contentStack) ignores whether the stack itself is shown, so a page counts as
    // in front while the window is still hidden. Null entries are skipped.
    const auto front = std::find_if(pages.cbegin(), pages.cend(), [this](const QWidget *page) {
        return page && page->isVisibleTo(m_contentStack);
    });
    return front == pages.cend() ? m_contentStack : *front;
}

void WindowFocus::focusPage()
{
    pageMainView()->setFocus(Qt::OtherFocusReason);
}

bool WindowFocus::moveFocus(bool next)
{
    if (!holdsHiddenFocus()) {
        // While it shows, the cover keeps the Tab key to its own controls.
        return ReadingOrder::moveFocus(m_cover->isVisible() ? m_cover : m_view->window(), next);
    }
    // The stack takes the focus at once. The page is chosen only after queued events have run, and
    // only if nothing else took the focus meanwhile.
    m_contentStack->setFocus(Qt::OtherFocusReason);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_view->window()->focusWidget() == m_contentStack)
                focusPage();
        },
        Qt::QueuedConnection);
    // True tells the window the focus has been placed, so Qt's own focus chain is not used.
    return true;
}

bool WindowFocus::holdsHiddenFocus() const
{
    const QWidget *focused = m_view->window()->focusWidget();
    // Only controls inside the view count; focusWidget() is still set while the window is
    // inactive.
    return focused && !focused->isVisible() && m_view->isAncestorOf(focused);
}

bool WindowFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cover) {
        // What the cover lies over keeps no focus.
        if (event->type() == QEvent::Show && !event->spontaneous())
            m_cover->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The page, not the first button of the bar, holds the focus at first: Space presses nothing.
    if (event->type() == QEvent::Show && !m_shown) {
        // Set at once, so only the window's first Show picks the page here.
        m_shown = true;
        focusPage();
    } else if (event->type() == QEvent::WindowActivate &&
               (!m_view->window()->focusWidget() || holdsHiddenFocus())) {
        focusPage();
    }
    return false;
}
