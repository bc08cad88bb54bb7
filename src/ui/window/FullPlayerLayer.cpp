/*
 * Slides a newly built full-screen player over the parent window. setOpen(true) builds a new view
 * below the window and moves the layer up to the top-left. setOpen(false) moves it back down, and
 * when that move finishes it hides the layer and deletes the view. The Escape shortcut is attached
 * to the window and is enabled only while the layer is open.
 */
#include "ui/window/FullPlayerLayer.h"

#include "core/FreedMemory.h"
#include "ui/kit/BareLayouts.h"
#include "ui/nowplaying/NowPlayingFullView.h"

#include <QPropertyAnimation>
#include <QShortcut>

FullPlayerLayer::FullPlayerLayer(PlayerViewModel *vm, std::function<void()> onClose, QWidget *window)
    : QWidget(window), m_vm(vm), m_onClose(std::move(onClose)),
      m_exit(new QShortcut(QKeySequence(Qt::Key_Escape), window)),
      m_enter(new QPropertyAnimation(this, "pos", this)), m_leave(new QPropertyAnimation(this, "pos", this))
{
    setObjectName(QStringLiteral("fullPlayer"));
    setAutoFillBackground(true);
    // The full-screen player covers the layer and paints every pixel of it: filling the layer first would
    // only add a copy of the whole window to every frame of its cross-fades.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    bareColumn(this);
    for (QPropertyAnimation *move : {m_enter, m_leave}) {
        move->setDuration(250);
        move->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // Runs only when the leave move reaches its end. A stop() from a reopening does not emit
    // finished, so a reopening layer is not hidden here.
    connect(m_leave, &QPropertyAnimation::finished, this, [this] {
        hide();
        delete m_view;
        FreedMemory::giveBackSoon();
    });
    m_exit->setEnabled(false);
    connect(m_exit, &QShortcut::activated, this, [this] { m_onClose(); });
}

void FullPlayerLayer::setOpen(bool open)
{
    m_open = open;
    // A layer that is in the middle of leaving counts as not shown, so opening it again rebuilds
    // the view instead of returning.
    const bool shown = m_view && m_leave->state() != QAbstractAnimation::Running;
    m_exit->setEnabled(open);
    if (open && shown)
        return;
    m_leave->stop();
    const QWidget *window = parentWidget();
    if (open) {
        delete m_view;
        m_view = new NowPlayingFullView(m_vm, m_onClose, this);
        layout()->addWidget(m_view);
        // The layer's top sits at the window's bottom edge, so for a 600 px window the enter move
        // goes from y = 600 to 0.
        setGeometry(window->rect().translated(0, window->height()));
        show();
        raise();
        m_enter->setStartValue(pos());
        m_enter->setEndValue(QPoint(0, 0));
        m_enter->start();
        return;
    }
    m_enter->stop();
    // A layer that never opened, or that has already finished leaving, has nothing to move away.
    if (!isVisible())
        return;
    m_leave->setStartValue(pos());
    m_leave->setEndValue(QPoint(0, window->height()));
    m_leave->start();
}

void FullPlayerLayer::followWindowSize()
{
    if (!m_open)
        return;
    m_enter->stop();
    setGeometry(parentWidget()->rect());
}
