#include "ui/kit/Sheet.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/ReadingOrder.h"
#include "ui/kit/ScreenFit.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWindow>

Sheet *Sheet::present(QWidget *covered, QWidget *content, Dismissal dismissal)
{
    auto *sheet = new Sheet(covered, content, dismissal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->openWhenOwnerShows();
    return sheet;
}

Sheet::Sheet(QWidget *covered, QWidget *content, Dismissal dismissal)
    : QDialog(covered ? covered->window() : nullptr), m_dismissal(dismissal), m_covered(covered)
{
    // Not modal: a modal dialog would also block the window's close button and menus.
    setWindowModality(Qt::NonModal);
    if (dismissal == Dismissal::OnlyByCode)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                       ~Qt::WindowCloseButtonHint);
    auto *layout = bareColumn(this);
    layout->addWidget(content);
    if (!content->windowTitle().isEmpty())
        setWindowTitle(content->windowTitle());
    if (QWidget *owner = parentWidget())
        owner->installEventFilter(this);
}

Sheet::~Sheet()
{
    cover(false);
}

void Sheet::openWhenOwnerShows()
{
    QWidget *owner = parentWidget();
    QWindow *ownerWindow = owner ? owner->windowHandle() : nullptr;
    // A transient mapped before its window may be stacked as if it had none; wait for the window.
    if (owner && !(ownerWindow && ownerWindow->isExposed())) {
        if (!m_waitingForOwner) {
            m_waitingForOwner = true;
            owner->winId(); // makes the window handle whose exposure is awaited
            owner->windowHandle()->installEventFilter(this);
        }
        cover(true);
        return;
    }
    m_waitingForOwner = false;
    if (ownerWindow)
        ownerWindow->removeEventFilter(this);
    // Its own size, not adjustSize()'s share of the screen; then whatever room the screen has.
    resize(sizeHint().expandedTo(minimumSizeHint()));
    ScreenFit::fit(this);
    ScreenFit::fitWhenFramed(this);
    show();
    raise();
    activateWindow();
}

void Sheet::cover(bool covering)
{
    if (m_covered)
        m_covered->setEnabled(!covering);
}

void Sheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cover(true);
}

void Sheet::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    cover(false);
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *owner = parentWidget();
    if (m_waitingForOwner && owner && watched == owner->windowHandle() && event->type() == QEvent::Expose &&
        owner->windowHandle()->isExposed()) {
        // Opened once from the event loop, after whatever the window's own showing still does (raising
        // it); a second exposure before then would size the shown sheet afresh, past the screen's room.
        m_waitingForOwner = false;
        owner->windowHandle()->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &Sheet::openWhenOwnerShows, Qt::QueuedConnection);
    } else if (watched == owner && isVisible() &&
               (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)) {
        raise();
    }
    return QDialog::eventFilter(watched, event);
}

void Sheet::dismiss()
{
    m_dismissing = true;
    done(QDialog::Accepted);
    m_dismissing = false;
}

void Sheet::reject()
{
    if (m_dismissal == Dismissal::OnlyByCode && !m_dismissing)
        return;
    QDialog::reject();
}

void Sheet::closeEvent(QCloseEvent *event)
{
    if (m_dismissal == Dismissal::OnlyByCode && !m_dismissing) {
        // Leaving the flow means leaving its window: the window closes and takes the sheet along. A window
        // that is already closing lets the sheet go.
        QWidget *owner = parentWidget();
        if (owner && owner->isVisible() && !owner->close()) {
            event->ignore();
            return;
        }
        m_dismissing = true;
        QDialog::closeEvent(event);
        m_dismissing = false;
        return;
    }
    QDialog::closeEvent(event);
}

bool Sheet::focusNextPrevChild(bool next)
{
    return ReadingOrder::moveFocus(this, next) || QDialog::focusNextPrevChild(next);
}
