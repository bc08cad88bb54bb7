/*
 * Builds, once, a row with a symbol mark and a wrapping caption, and keeps it hidden. showOutcome
 * later recolours both, refills the text and shows the row. The mark starts as the success symbol,
 * and Look supplies the failure symbol and colour.
 */
#include "ui/kit/OutcomeLine.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>

OutcomeLine::OutcomeLine(const Look &look, const QString &textName, QWidget *parent)
    : QWidget(parent), m_look(look)
{
    auto *row = bareRow(this);
    // A negative spacing, such as Look's default of -1, keeps the row layout's own spacing.
    if (look.spacing >= 0)
        row->setSpacing(look.spacing);
    m_mark = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), look.markStyle);
    row->addWidget(m_mark, 0, look.markAlignment);
    m_text = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Green);
    m_text->setWordWrap(true);
    m_text->setObjectName(textName);
    row->addWidget(m_text, 1);
    hide();
}

void OutcomeLine::showOutcome(bool success, const QString &text)
{
    const SystemColor color = success ? SystemColor::Green : m_look.failureColor;
    m_mark->setSymbol(success ? QStringLiteral("checkmark.circle.fill") : m_look.failureSymbol);
    m_mark->setColor(color);
    m_text->setText(text);
    m_text->setColor(color);
    show();
}
