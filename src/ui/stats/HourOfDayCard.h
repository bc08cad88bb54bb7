#pragma once

#include "player/ListeningStats.h"
#include "ui/stats/StatsBlock.h"

class HourChart;
class TextLabel;

// "Listening Hours": the hour-of-day chart across the card, then "Peak listening: <hour>:00" (caption 2,
// tertiary), always shown: the busiest hour, the earliest of equal ones, 0 without plays.
class HourOfDayCard : public StatsBlock {
    Q_OBJECT

public:
    explicit HourOfDayCard(QWidget *parent = nullptr);

    void setHours(const QList<ListeningStats::HourStat> &hours);

    HourChart *chart() const { return m_chart; }
    QString peakText() const;

private:
    HourChart *m_chart;
    TextLabel *m_peak;
};
