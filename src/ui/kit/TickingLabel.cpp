#include "ui/kit/TickingLabel.h"

#include <QEvent>

TickingLabel::TickingLabel(TextStyle style, TextStyles::FontOptions options, SystemColor color,
                           QWidget *parent)
    : QWidget(parent), m_label(new TextLabel({}, style, options, color, this))
{
    setSizePolicy(m_label->sizePolicy());
    followLabelRoom();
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
    // A label's room for one line of text follows from its font and the text's width in it.
    const QFont font = m_label->font();
    const QString text = m_label->text();
    if (text == m_measuredText && font == m_measuredFont)
        return;
    const int width = m_label->fontMetrics().horizontalAdvance(text);
    m_measuredText = text;
    if (width == m_measuredWidth && font == m_measuredFont)
        return;
    m_measuredFont = font;
    m_measuredWidth = width;
    updateGeometry();
}
