/*
 * Builds the row: an optional leading stretch that centres it, the spinner, the label, and a
 * trailing stretch that keeps the two together.
 */
#include "ui/kit/LoadingLine.h"

#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/TextLabel.h"

LoadingLine::LoadingLine(const Look &look, const QString &name, QWidget *parent)
    : QWidget(parent), m_row(bareRow(this, look.spacing))
{
    setObjectName(name);
    if (look.centred)
        m_row->addStretch(1);
    m_row->addWidget(new ActivitySpinner(this));
    m_row->addWidget(TextLabel::plain(look.text, look.style, {}, look.color, this));
    m_row->addStretch(1);
}
