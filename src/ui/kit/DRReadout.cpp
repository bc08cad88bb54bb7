/*
 * Lays the DR text label and an 80 x 6 DR bar side by side, both vertically centred, with the
 * caller's spacing.
 */
#include "ui/kit/DRReadout.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/DRBar.h"
#include "ui/kit/DisplayRules.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>

DRReadout::DRReadout(int dr, TextStyle style, int spacing, QWidget *parent) : QWidget(parent)
{
    auto *row = bareRow(this, spacing);
    m_text = new TextLabel(DisplayRules::drBadgeText(dr), style, TextStyles::Bold | TextStyles::Monospaced,
                           DisplayRules::drColor(dr), this);
    // The name lets the label be found by name, as with findChild.
    m_text->setObjectName(QStringLiteral("drText"));
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_bar = new DRBar(dr, this);
    // The fixed size overrides the bar's 60 x 6 size hint.
    m_bar->setFixedSize(80, 6);
    row->addWidget(m_bar, 0, Qt::AlignVCenter);
}
