#include "ui/stats/HourChart.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/BandedFill.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/StatsCharts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

HourChart::HourChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hourChart"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void HourChart::setHours(const QList<ListeningStats::HourStat> &hours)
{
    if (hours == m_hours)
        return;
    m_hours = hours;
    update();
}

void HourChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF surface(size());
    const QColor colour = ThemeManager::shared()->current().secondaryAccent;
    for (const StatsCharts::HourBar &bar : StatsCharts::hourBars(m_hours, surface)) {
        if (bar.rect.isEmpty())
            continue;
        // On whole pixels across: sharp sides.
        QRectF rect = bar.rect;
        rect.setLeft(std::round(rect.left()));
        rect.setRight(std::round(rect.right()));
        BandedFill::fillRoundedRect(painter, rect, 2, SystemColors::withOpacity(colour, bar.opacity));
    }
    const QFont font = TextStyles::systemFont(8);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(SystemColors::color(SystemColor::Secondary, palette()));
    for (const StatsCharts::HourLabel &label : StatsCharts::hourLabels(surface)) {
        QRectF box(QPointF(), QSizeF(metrics.horizontalAdvance(label.text) + 2, metrics.height()));
        box.moveCenter(label.centre);
        painter.drawText(box, Qt::AlignCenter, label.text);
    }
}
