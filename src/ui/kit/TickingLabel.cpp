#include "ui/kit/TickingLabel.h"

#include <QEvent>

TickingLabel::TickingLabel(TextStyle style, TextStyles::FontOptions options, SystemColor color,
                           QWidget *parent)
    : QWidget(parent), m_label(new TextLabel({}, style, options, color, this))
{
    setSizePolicy(m_label->sizePolicy());
    m_hint = m_label->sizeHint();
    m_minimumHint = m_label->minimumSizeHint();
}

void TickingLabel::setText(const QString &text)
{
    m_label->setText(text);
    // Asked at once rather than on the label's layout request, which is not sent while this is not shown.
    followLabelRoom();
}

bool TickingLabel::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        followLabelRoom();
    return QWidget::event(event);
}

void TickingLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(rect());
}

void TickingLabel::followLabelRoom()
{
    const QSize hint = m_label->sizeHint();
    const QSize minimumHint = m_label->minimumSizeHint();
    if (hint == m_hint && minimumHint == m_minimumHint)
        return;
    m_hint = hint;
    m_minimumHint = minimumHint;
    updateGeometry();
}
