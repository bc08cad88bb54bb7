#pragma once

#include "player/ListeningStats.h"

#include <QWidget>

// The hour-of-day chart: as wide as its parent gives it and 100 high, 24 bars with corners of 2 in the
// theme's secondary accent, taller and more opaque the more plays their hour has (StatsCharts::hourBars),
// over the labels "0h", "6h", "12h" and "18h" (system font of 8, secondary). Repaints in the new colour
// when the theme changes.
class HourChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 100;

    explicit HourChart(QWidget *parent = nullptr);

    void setHours(const QList<ListeningStats::HourStat> &hours);
    const QList<ListeningStats::HourStat> &hours() const { return m_hours; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ListeningStats::HourStat> m_hours;
};
