/*
 * Paints the hour-of-day chart from two layouts computed for the current size: bar rectangles and
 * opacities from StatsCharts::hourBars, and label boxes from StatsCharts::placeHourLabels,
 * measured in the 8-point system font. labels() serves both paintEvent and paintedTexts, so the
 * reported texts are the ones drawn at the present width. setHours repaints only when the list
 * changes. A theme change also repaints, and the accent colour is read again then.
 */
#include "ui/stats/HourChart.h"

#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/BandedFill.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/StatsCharts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

QFont labelFont()
{
    return TextStyles::systemFont(8);
}

} // namespace

HourChart::HourChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hourChart"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(ThemeManager::shared(), &ThemeManager::currentChanged, this, qOverload<>(&QWidget::update));
}

void HourChart::setHours(const QList<ListeningStats::HourStat> &hours)
{
    // An equal list skips both the copy and the repaint.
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
        // An empty rectangle is skipped, so no zero-size rounded shape is filled.
        if (bar.rect.isEmpty())
            continue;
        // On whole pixels across: sharp sides.
        QRectF rect = bar.rect;
        // Only the left and right edges are rounded to whole pixels, which keeps the vertical
        // sides crisp under antialiasing; top and bottom stay fractional.
        rect.setLeft(std::round(rect.left()));
        rect.setRight(std::round(rect.right()));
        BandedFill::fillRoundedRect(painter, rect, 2, SystemColors::withOpacity(colour, bar.opacity));
    }
    painter.setFont(labelFont());
    painter.setPen(SystemColors::color(SystemColor::Secondary, palette()));
    for (const StatsCharts::PlacedHourLabel &label : labels())
        painter.drawText(label.box, Qt::AlignCenter, label.text);
}

QList<StatsCharts::PlacedHourLabel> HourChart::labels() const
{
    const QFontMetricsF metrics(labelFont());
    // The width callback uses the same metrics as painting, so the placement and the drawn text
    // agree.
    return StatsCharts::placeHourLabels(
        QSizeF(size()), [&](const QString &text) { return metrics.horizontalAdvance(text); },
        metrics.height());
}

QList<PaintedTexts::Text> HourChart::paintedTexts() const
{
    const QFontMetricsF metrics(labelFont());
    QList<PaintedTexts::Text> texts;
    for (const StatsCharts::PlacedHourLabel &label : labels())
        texts.append({label.text, label.text, label.box.toAlignedRect(),
                      int(std::ceil(metrics.horizontalAdvance(label.text)))});
    return texts;
}
