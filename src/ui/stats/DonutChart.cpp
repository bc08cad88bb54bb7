/*
 * A fixed 120-point square that paints donut slices from StatsCharts::donut around a centred count
 * label. setSlices stores the slices and their total and repaints only when they change, but the
 * count text is updated on every call. Each paint recomputes the geometry from the current size
 * and the colours from the current theme.
 */
#include "ui/stats/DonutChart.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/StatsCharts.h"

#include <QPainter>
#include <QVBoxLayout>

DonutChart::DonutChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("donutChart"));
    // Fixed so that the geometry computed from size() at paint time is always that of a 120 × 120
    // square.
    setFixedSize(kSide, kSide);
    auto *centre = bareColumn(this, 0);
    // The stretches above and below keep the count and its word centred vertically.
    centre->addStretch(1);
    m_count =
        new TextLabel(QStringLiteral("0"), TextStyle::Title2, TextStyles::Bold, SystemColor::Primary, this);
    m_count->setObjectName(QStringLiteral("genreCount"));
    centre->addWidget(m_count, 0, Qt::AlignHCenter);
    centre->addWidget(
        new TextLabel(QStringLiteral("genres"), TextStyle::Caption2, {}, SystemColor::Secondary, this), 0,
        Qt::AlignHCenter);
    centre->addStretch(1);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void DonutChart::setSlices(const QList<ListeningStats::GenreStat> &slices, double total, qsizetype genreCount)
{
    // The count is set before the early return, so a new count with the same slices still shows.
    m_count->setText(QString::number(genreCount));
    if (slices == m_slices && total == m_total)
        return;
    m_slices = slices;
    m_total = total;
    update();
}

QString DonutChart::countText() const
{
    return m_count->text();
}

void DonutChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const AppTheme &theme = ThemeManager::shared()->current();
    // Nothing is cached: each paint builds the slices anew from the stored list and total.
    const StatsCharts::Donut donut = StatsCharts::donut(m_slices, m_total, QSizeF(size()));
    for (const StatsCharts::DonutSlice &slice : donut.slices)
        painter.fillPath(donut.path(slice), StatsCharts::chartColor(theme, slice.colorIndex));
}
