#pragma once

#include "player/ListeningStats.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

struct AppTheme;

// The geometry of the Stats page's charts, apart from their painting: the genre donut, the bars of the
// top lists, the weekday columns and the hour-of-day chart. Lengths are points, angles degrees measured
// on the screen (y down), so a growing angle turns clockwise and -90 points straight up.
//
// A share whose maximum is 0 or not a finite number is 0: such bars are drawn 0 wide, weekday bars at
// their least height and hour bars flat. Pure functions, safe on any thread.
namespace StatsCharts {

// value ÷ maximum within 0 … 1; 0 when the maximum is not above 0 or either is not a finite number.
double share(double value, double maximum);

struct DonutSlice {
    double startDegrees = 0;
    double sweepDegrees = 0;
    int colorIndex = 0; // the slice's place in the list; the colour is chartColors[index mod count]
};

struct Donut {
    QPointF centre;
    double outerRadius = 0;
    double innerRadius = 0;
    QList<DonutSlice> slices; // one per genre given, in list order; each starts where the last ended

    // The ring segment of `slice`: the outer arc clockwise from its start to its end, then the inner arc
    // back. Empty for a slice that sweeps nothing.
    QPainterPath path(const DonutSlice &slice) const;
};

// The donut on a surface of `surface`: centred, the outer radius half the smaller side, the inner 0.6 of
// it, the first slice from -90°, each sweeping its share of `total` × 360° (none when the total is not
// above 0).
Donut donut(const QList<ListeningStats::GenreStat> &slices, double total, const QSizeF &surface);

// Chart colour `index` of the theme, counted round the theme's colours; the accent for a theme that has
// none.
QColor chartColor(const AppTheme &theme, int index);

inline constexpr double kWeekdayBarWidth = 24;
inline constexpr double kWeekdayBarTallest = 80;
inline constexpr double kWeekdayBarLeast = 4;
// The heights of the weekday bars, in list order: 80 × hours ÷ the largest hours, never below 4.
QList<double> weekdayBarHeights(const QList<ListeningStats::DayStat> &days);
// The mean of the weekdays' hours (their sum ÷ 7), whatever the period's length.
double weekdayAverage(const QList<ListeningStats::DayStat> &days);

inline constexpr double kHourLabelBand = 16;
struct HourBar {
    int hour = 0;
    QRectF rect;
    double opacity = 0.3; // of the bar colour: 0.3 + 0.7 × the hour's share of the busiest hour
};
// The 24 bars on a surface of `surface`: slots of width ÷ 24, bars 2 narrower than their slot and
// standing on the chart's floor, 16 above the surface's bottom (the labels' band).
QList<HourBar> hourBars(const QList<ListeningStats::HourStat> &hours, const QSizeF &surface);

struct HourLabel {
    QString text;   // "0h", "6h", "12h", "18h"
    QPointF centre; // of the text
};
QList<HourLabel> hourLabels(const QSizeF &surface);

struct PlacedHourLabel {
    QString text;
    QRectF box; // where the text is painted, centred
};
// The hour labels as painted: each in a box as wide as its text (`widthOf`) and `height` high, centred on its
// point but moved to stay inside the surface. Where two neighbours would come closer than `gap`,
// the labels are thinned: every other one ("0h", "12h"), then "0h" alone, then none, so that no two
// labels ever run together and none is cut at an edge.
QList<PlacedHourLabel> placeHourLabels(const QSizeF &surface,
                                       const std::function<double(const QString &)> &widthOf, double height,
                                       double gap = 4);

// The busiest hour: scanned from the first entry on, only strictly more plays take over, so the
// earliest of equal hours wins; 0 without plays.
int peakHour(const QList<ListeningStats::HourStat> &hours);

} // namespace StatsCharts
