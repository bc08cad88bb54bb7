/*
 * Hosts one content widget in a frameless, always-on-top tool window that does not take focus and
 * is deleted once closed. The window's size follows the content's size. Moves and accepted closes
 * are re-sent as the moved and aboutToClose signals, so an owner can save the window's place or
 * forget the window. A left press that reaches the window either hands the drag to the window
 * system or records an offset that later mouse moves follow until the button is released.
 */
#include "ui/nowplaying/MiniPlayerPanel.h"

#include "ui/kit/BareLayouts.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

MiniPlayerPanel::MiniPlayerPanel(QWidget *content)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_content(content)
{
    setObjectName(QStringLiteral("miniPlayerPanel"));
    setWindowTitle(QStringLiteral("Mini Player"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The look of a heads-up panel: light text on dark glass, whatever the desktop's colours.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Mid, QColor(255, 255, 255, 40));
    setPalette(dark);
    auto *column = bareColumn(this);
    // SetFixedSize pins the window to the content's size hint, so the window resizes whenever the
    // content grows or shrinks.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(content);
}

void MiniPlayerPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    Q_EMIT moved();
}

void MiniPlayerPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only an accepted close is announced; an ignored close leaves the window open and says
    // nothing.
    if (event->isAccepted())
        Q_EMIT aboutToClose();
}

void MiniPlayerPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // When the window system runs the move, no offset is recorded, so later mouse moves fall
    // through to the base class.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void MiniPlayerPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragOffset)
        return QWidget::mouseMoveEvent(event);
    move(event->globalPosition().toPoint() - *m_dragOffset);
}

void MiniPlayerPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}
