#pragma once

#include "player/ListeningStats.h"

#include <QList>
#include <QWidget>

class PeriodButton;

// The Stats page's period picker: one PeriodButton per period in order ("Week", "Month", "Year",
// "All Time"), 4 apart. A click chooses the button's period (periodChosen); the picker itself shows
// the period it is given with setPeriod().
class PeriodPicker : public QWidget {
    Q_OBJECT

public:
    explicit PeriodPicker(QWidget *parent = nullptr);

    void setPeriod(ListeningStats::TimePeriod period);
    PeriodButton *button(ListeningStats::TimePeriod period) const;

Q_SIGNALS:
    void periodChosen(ListeningStats::TimePeriod period);

private:
    QList<PeriodButton *> m_buttons;
};
