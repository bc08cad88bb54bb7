#pragma once

#include "player/ListeningStats.h"
#include "ui/kit/PaintedTexts.h"
#include "ui/stats/StatsCharts.h"

#include <QWidget>

// The hour-of-day chart: as wide as its parent gives it and 100 high, 24 bars with corners of 2 in the
// theme's secondary accent, taller and more opaque the more plays their hour has (StatsCharts::hourBars),
// over the labels "0h", "6h", "12h" and "18h" (system font of 8, secondary), kept inside the chart and
// thinned where they would run together (StatsCharts::placeHourLabels). Repaints in the new colour when the
// theme changes.
class HourChart : public QWidget, public PaintedTexts {
    Q_OBJECT

public:
    static constexpr int kHeight = 100;

    explicit HourChart(QWidget *parent = nullptr);

    void setHours(const QList<ListeningStats::HourStat> &hours);
    const QList<ListeningStats::HourStat> &hours() const { return m_hours; }

    // The hour labels as painted at the present width.
    QList<PaintedTexts::Text> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<StatsCharts::PlacedHourLabel> labels() const;

    QList<ListeningStats::HourStat> m_hours;
};
