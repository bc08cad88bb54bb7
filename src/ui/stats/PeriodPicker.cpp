/*
 * Builds one PeriodButton per entry of ListeningStats::allPeriods in a row 4 apart, and relays
 * their clicks as periodChosen. A click selects nothing by itself: the owner calls setPeriod,
 * which selects the button with that period and clears every other one.
 */
#include "ui/stats/PeriodPicker.h"

#include "ui/kit/BareLayouts.h"
#include "ui/stats/PeriodButton.h"

#include <QHBoxLayout>

PeriodPicker::PeriodPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("periodPicker"));
    auto *row = bareRow(this, 4);
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        auto *button = new PeriodButton(period, this);
        // The period is captured by value, so each button's lambda emits its own period.
        connect(button, &QAbstractButton::clicked, this, [this, period] { Q_EMIT periodChosen(period); });
        row->addWidget(button);
        m_buttons.append(button);
    }
}

void PeriodPicker::setPeriod(ListeningStats::TimePeriod period)
{
    for (PeriodButton *button : std::as_const(m_buttons))
        button->setSelected(button->period() == period);
}

PeriodButton *PeriodPicker::button(ListeningStats::TimePeriod period) const
{
    for (PeriodButton *button : m_buttons) {
        if (button->period() == period)
            return button;
    }
    // Null when no button has that period.
    return nullptr;
}
