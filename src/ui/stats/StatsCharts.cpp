/*
 * Turns listening figures and a surface size into chart geometry without painting anything: donut
 * slices and their ring paths, weekday bar heights and their mean, hour bars, hour labels fitted
 * to the width, and the busiest hour. Every ratio goes through share(), so a maximum of 0, a
 * negative one or one that is not finite gives empty bars rather than an infinite or undefined
 * ratio. placeHourLabels() builds on hourLabels() and tries ever sparser sets of labels until one
 * fits. No function keeps state between calls.
 */
#include "ui/stats/StatsCharts.h"

#include "ui/kit/AppTheme.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace StatsCharts {

namespace {

constexpr double kInnerRadiusShare = 0.6;
constexpr double kFirstSliceDegrees = -90;
constexpr int kHours = 24;
constexpr int kWeekdays = 7;

// Screen y grows downward, so a positive sine moves the point down and a growing angle turns
// clockwise: centre (50, 50), radius 10 and -90° give (50, 40).
QPointF onCircle(const QPointF &centre, double radius, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

QRectF circleBounds(const QPointF &centre, double radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

} // namespace

double share(double value, double maximum)
{
    if (!std::isfinite(value) || !std::isfinite(maximum) || maximum <= 0)
        return 0;
    // The result is clamped as well, so a value above the maximum counts as 1 and a negative one
    // as 0: share(30, 20) is 1.
    return std::clamp(value / maximum, 0.0, 1.0);
}

QPainterPath Donut::path(const DonutSlice &slice) const
{
    QPainterPath path;
    if (slice.sweepDegrees <= 0)
        return path;
    const double end = slice.startDegrees + slice.sweepDegrees;
    // QPainterPath counts angles the other way round (counter-clockwise on the screen).
    path.moveTo(onCircle(centre, outerRadius, slice.startDegrees));
    // The outer arc runs clockwise on the screen, which is a negative sweep for Qt, and the inner
    // arc runs back the other way so the outline closes. With start -90 and sweep 90, the path
    // goes from the top to the right along the outside, in to the inner circle, and back up along
    // the inside.
    path.arcTo(circleBounds(centre, outerRadius), -slice.startDegrees, -slice.sweepDegrees);
    path.lineTo(onCircle(centre, innerRadius, end));
    path.arcTo(circleBounds(centre, innerRadius), -end, slice.sweepDegrees);
    path.closeSubpath();
    return path;
}

Donut donut(const QList<ListeningStats::GenreStat> &slices, double total, const QSizeF &surface)
{
    Donut chart;
    chart.centre = QPointF(surface.width() / 2, surface.height() / 2);
    chart.outerRadius = std::max(0.0, std::min(surface.width(), surface.height()) / 2);
    chart.innerRadius = kInnerRadiusShare * chart.outerRadius;
    double start = kFirstSliceDegrees;
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // A genre of 30 in a total of 120 sweeps 90°, and the next slice starts where this one
        // ends.
        const double sweep = total > 0 ? share(slices.at(i).totalTime, total) * 360 : 0;
        chart.slices.append({start, sweep, int(i)});
        start += sweep;
    }
    return chart;
}

QColor chartColor(const AppTheme &theme, int index)
{
    if (theme.chartColors.isEmpty())
        return theme.accent;
    return theme.chartColors.at(index % theme.chartColors.size());
}

QList<double> weekdayBarHeights(const QList<ListeningStats::DayStat> &days)
{
    // When every day has 0 hours, largest stays 0, share() gives 0 and every bar stands at the
    // least height. Hours of 2 and 4 give heights of 40 and 80.
    double largest = days.isEmpty() ? 1 : 0;
    for (const ListeningStats::DayStat &day : days)
        largest = std::max(largest, day.hours);
    QList<double> heights;
    for (const ListeningStats::DayStat &day : days)
        heights.append(std::max(kWeekdayBarTallest * share(day.hours, largest), kWeekdayBarLeast));
    return heights;
}

double weekdayAverage(const QList<ListeningStats::DayStat> &days)
{
    double sum = 0;
    for (const ListeningStats::DayStat &day : days)
        sum += day.hours;
    return sum / kWeekdays;
}

QList<HourBar> hourBars(const QList<ListeningStats::HourStat> &hours, const QSizeF &surface)
{
    const double slot = surface.width() / kHours;
    const double chartHeight = std::max(0.0, surface.height() - kHourLabelBand);
    // When every hour has 0 plays, largest stays 0, every ratio is 0, and the bars are flat at
    // opacity 0.3.
    qint64 largest = hours.isEmpty() ? 1 : 0;
    for (const ListeningStats::HourStat &hour : hours)
        largest = std::max(largest, hour.plays);
    QList<HourBar> bars;
    for (const ListeningStats::HourStat &hour : hours) {
        const double ratio = largest < 1 ? 0 : share(double(hour.plays), double(largest));
        const double height = chartHeight * ratio;
        // A surface 240 wide and 116 high gives slots of 10 and a chart 100 high. Hour 6 with half
        // the busiest hour's plays becomes the rect (61, 50, 8, 50) at opacity 0.65.
        bars.append({hour.hour,
                     QRectF(slot * hour.hour + 1, chartHeight - height, std::max(0.0, slot - 2), height),
                     0.3 + 0.7 * ratio});
    }
    return bars;
}

QList<HourLabel> hourLabels(const QSizeF &surface)
{
    const double slot = surface.width() / kHours;
    QList<HourLabel> labels;
    for (int hour : {0, 6, 12, 18})
        labels.append(
            {QString::number(hour) + QLatin1Char('h'), QPointF(slot * (hour + 0.5), surface.height() - 4)});
    return labels;
}

QList<PlacedHourLabel> placeHourLabels(const QSizeF &surface,
                                       const std::function<double(const QString &)> &widthOf, double height,
                                       double gap)
{
    const QList<HourLabel> all = hourLabels(surface);
    const auto place = [&](const QList<HourLabel> &labels) -> std::optional<QList<PlacedHourLabel>> {
        QList<PlacedHourLabel> placed;
        for (const HourLabel &label : labels) {
            QRectF box(QPointF(), QSizeF(widthOf(label.text), height));
            // A label wider than the whole surface cannot be kept inside it, so this set of labels
            // fails.
            if (box.width() > surface.width())
                return std::nullopt;
            box.moveCenter(label.centre);
            if (box.left() < 0)
                box.moveLeft(0);
            if (box.right() > surface.width())
                box.moveRight(surface.width());
            if (box.bottom() > surface.height())
                box.moveBottom(surface.height());
            // Labels come in left-to-right order, so only the last one placed can be too close.
            if (!placed.isEmpty() && box.left() < placed.last().box.right() + gap)
                return std::nullopt;
            placed.append({label.text, box});
        }
        return placed;
    };
    // Every label, every other one, the first alone.
    for (qsizetype step : {1, 2, 4}) {
        QList<HourLabel> kept;
        // Step 1 keeps all four labels, step 2 keeps "0h" and "12h", and step 4 keeps "0h" alone.
        for (qsizetype i = 0; i < all.size(); i += step)
            kept.append(all.at(i));
        if (std::optional<QList<PlacedHourLabel>> placed = place(kept))
            return *placed;
    }
    return {};
}

int peakHour(const QList<ListeningStats::HourStat> &hours)
{
    int peak = 0;
    qint64 most = 0;
    for (const ListeningStats::HourStat &hour : hours) {
        if (hour.plays > most) {
            most = hour.plays;
            peak = hour.hour;
        }
    }
    return peak;
}

} // namespace StatsCharts
