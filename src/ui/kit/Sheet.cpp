#include "ui/kit/Sheet.h"

#include <QCloseEvent>
#include <QVBoxLayout>

Sheet *Sheet::present(QWidget *window, QWidget *content, Dismissal dismissal)
{
    auto *sheet = new Sheet(window, content, dismissal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

Sheet::Sheet(QWidget *window, QWidget *content, Dismissal dismissal)
    : QDialog(window ? window->window() : nullptr)
    , m_dismissal(dismissal)
{
    setWindowModality(Qt::WindowModal);
    if (dismissal == Dismissal::OnlyByCode)
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    if (!content->windowTitle().isEmpty())
        setWindowTitle(content->windowTitle());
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
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
