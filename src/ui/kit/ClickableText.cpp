/*
 * Puts a one-line label inside a plain button and keeps the button's accessible name equal to the
 * label's text.
 */
#include "ui/kit/ClickableText.h"

#include "ui/kit/OneLineLabel.h"

ClickableText::ClickableText(const QString &text, TextStyle style, TextStyles::FontOptions options,
                             SystemColor color, QWidget *parent)
    : PlainButton(parent), m_label(new OneLineLabel(text, style, options, color, this))
{
    m_label->setTextFormat(Qt::PlainText);
    addLabelWidget(m_label);
    setAccessibleName(text);
}

QString ClickableText::text() const
{
    return m_label->text();
}

void ClickableText::setText(const QString &text)
{
    m_label->setText(text);
    setAccessibleName(text);
    // The new text changes the size hint.
    updateGeometry();
}
