/*
 * Wraps an HourChart and a peak-hour caption in a titled stats block, and setHours feeds both from
 * the same list. The constructor calls setHours with an empty list, so the caption is shown from
 * the start.
 */
#include "ui/stats/HourOfDayCard.h"

#include "ui/kit/TextLabel.h"
#include "ui/stats/HourChart.h"
#include "ui/stats/StatsCharts.h"

#include <QVBoxLayout>

HourOfDayCard::HourOfDayCard(QWidget *parent) : StatsBlock(QStringLiteral("Listening Hours"), 16, parent)
{
    setObjectName(QStringLiteral("hourOfDayCard"));
    m_chart = new HourChart(this);
    column()->addWidget(m_chart);
    m_peak = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Tertiary, this);
    m_peak->setObjectName(QStringLiteral("peakHour"));
    column()->addWidget(m_peak);
    setHours({});
}

void HourOfDayCard::setHours(const QList<ListeningStats::HourStat> &hours)
{
    m_chart->setHours(hours);
    // The hour comes from StatsCharts::peakHour, so a peak of 21 reads "Peak listening: 21:00".
    m_peak->setText(QStringLiteral("Peak listening: %1:00").arg(StatsCharts::peakHour(hours)));
}

QString HourOfDayCard::peakText() const
{
    return m_peak->text();
}
