/*
 * Checks the pure geometry and arithmetic that the stats charts draw from: donut slice angles and
 * radii, guarded bar shares, weekday column heights and their average, hour bars and labels, and
 * the peak hour. Small helpers turn plain numbers into GenreStat, DayStat and HourStat lists. Each
 * data-driven test carries its inputs and expected results in one case struct, registered as a
 * metatype, so that a single QTest column holds a whole row. The tests share no state, and none of
 * them needs another to run first.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/AppTheme.h"
#include "ui/stats/StatsCharts.h"

#include <QtMath>

#include <cmath>
#include <limits>

using ListeningStats::DayStat;
using ListeningStats::GenreStat;
using ListeningStats::HourStat;

namespace {

// Feeds the share rows that must come out as 0 rather than NaN or a division by an endless
// maximum.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Names run from "Genre 1", and the times keep their order, which the donut test relies on when it
// compares each slice's colorIndex with its position.
QList<GenreStat> genres(const QList<double> &times)
{
    QList<GenreStat> list;
    for (qsizetype i = 0; i < times.size(); ++i)
        list.append({QStringLiteral("Genre %1").arg(i + 1), times.at(i)});
    return list;
}

QList<DayStat> days(const QList<double> &hours)
{
    // The names repeat every seven entries (i % 7), so an eighth entry is named "Mon" again.
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QList<DayStat> list;
    for (qsizetype i = 0; i < hours.size(); ++i)
        list.append({QString::fromLatin1(names[i % 7]), hours.at(i)});
    return list;
}

// 24 hours without plays, then the given hours' counts.
QList<HourStat> hours(const QList<QPair<int, qint64>> &plays = {})
{
    QList<HourStat> list;
    for (int hour = 0; hour < 24; ++hour)
        list.append({hour, 0});
    // Each pair sets the play count of its hour, so a hour must lie in 0..23 to index the list; if
    // an hour is given twice, the later pair wins.
    for (const auto &[hour, count] : plays)
        list[hour].plays = count;
    return list;
}

// Angles follow screen coordinates, where y grows downward: -90 points straight up and larger
// angles turn clockwise. For example, radius 48 at -45 gives about centre + (33.9, -33.9), which
// is up and to the right.
QPointF polar(const QPointF &centre, double radius, double degrees)
{
    return centre + QPointF(radius * std::cos(qDegreesToRadians(degrees)),
                            radius * std::sin(qDegreesToRadians(degrees)));
}

// One donut row: genre times, the total they are drawn against, the surface size, the expected
// sweep of each slice, and the expected outer radius.
struct DonutCase {
    QList<double> times;
    double total;
    QSizeF surface;
    QList<double> sweeps; // degrees, in order
    double outer;
};

// One share row: a value, the maximum it is measured against, and the share expected back.
struct ShareCase {
    double value;
    double maximum;
    double share;
};

// One weekday row: hours per day, the expected column heights, and the expected average.
struct WeekdayCase {
    QList<double> hours;
    QList<double> heights;
    double average;
};

// One hour-chart row: 24 hourly counts (or none) and the hour expected as the peak.
struct PeakCase {
    QList<HourStat> hours;
    int peak;
};

} // namespace

// The registrations let QTest::addColumn and QFETCH pass each struct whole, as a single column.
Q_DECLARE_METATYPE(DonutCase)
Q_DECLARE_METATYPE(ShareCase)
Q_DECLARE_METATYPE(WeekdayCase)
Q_DECLARE_METATYPE(PeakCase)

// The charts' geometry: the donut's slices, the bars' shares, the weekday columns and the hour chart.
class StatsChartsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void donutSlicesFollowEachOtherFromTheTop_data()
    {
        QTest::addColumn<DonutCase>("row");
        // The genre card draws the first six of eight genres against their own sum: the ring closes.
        QTest::newRow("six of eight close the ring")
            << DonutCase{{600, 300, 300, 150, 150, 300}, 1800, {120, 120}, {120, 60, 60, 30, 30, 60}, 60};
        // 42 out of 42 is the whole turn, so the one slice sweeps 360.
        QTest::newRow("one genre is the whole ring") << DonutCase{{42}, 42, {120, 120}, {360}, 60};
        // A zero total still yields one slice per genre, but each slice sweeps 0.
        QTest::newRow("a total of 0 sweeps nothing") << DonutCase{{0, 0}, 0, {120, 120}, {0, 0}, 60};
        QTest::newRow("no genre, no slice") << DonutCase{{}, 0, {120, 120}, {}, 60};
        // The outer radius is half the smaller side: min(200, 100) / 2 = 50. The sweeps are 1/4
        // and 3/4 of 360, which give 90 and 270. In the first row, 600 / 1800 of 360 gives 120 in
        // the same way.
        QTest::newRow("the smaller side sets the radius") << DonutCase{{1, 3}, 4, {200, 100}, {90, 270}, 50};
    }
    void donutSlicesFollowEachOtherFromTheTop()
    {
        QFETCH(DonutCase, row);
        const StatsCharts::Donut donut = StatsCharts::donut(genres(row.times), row.total, row.surface);
        // The centre is the middle of the surface, so a 120 by 120 surface gives (60, 60).
        QCOMPARE(donut.centre, QPointF(row.surface.width() / 2, row.surface.height() / 2));
        QCOMPARE(donut.outerRadius, row.outer);
        // The hole is always 0.6 of the outer radius, so an outer radius of 60 gives an inner
        // radius of 36.
        QCOMPARE(donut.innerRadius, 0.6 * row.outer);
        QCOMPARE(donut.slices.size(), row.sweeps.size());
        // The first slice starts at the top (-90), and each later slice starts where the one
        // before it ends. In the first row the starts are -90, 30, 90, 150, 180 and 210.
        double start = -90;
        for (qsizetype i = 0; i < row.sweeps.size(); ++i) {
            const StatsCharts::DonutSlice &slice = donut.slices.at(i);
            QCOMPARE(slice.startDegrees, start);
            QCOMPARE(slice.sweepDegrees, row.sweeps.at(i));
            // Colours are handed out by position, so the first slice takes colour 0.
            QCOMPARE(slice.colorIndex, int(i));
            start += slice.sweepDegrees;
        }
    }

    // The genres {1, 3} over 4 on a 120 surface give outer 60 and inner 36. The first slice runs
    // from -90 to 0, and the second covers the other 270 degrees.
    void aSliceTurnsClockwiseBetweenItsRadii()
    {
        // A quarter from the top: it covers the upper right of the ring, on the screen.
        const StatsCharts::Donut donut = StatsCharts::donut(genres({1, 3}), 4, {120, 120});
        const QPainterPath first = donut.path(donut.slices.at(0));
        const QPointF centre = donut.centre;
        QVERIFY(first.contains(polar(centre, 48, -45)));   // upper right, between the radii
        // -135 is 225 degrees, which falls inside the second slice's run from 0 to 270.
        QVERIFY(!first.contains(polar(centre, 48, -135))); // upper left: the next slice's
        // Radius 20 is less than the inner radius of 36, so the point lies in the hole.
        QVERIFY(!first.contains(polar(centre, 20, -45)));  // the hole
        // A point at 45 (lower right) and radius 59, just inside the outer 60, belongs to the
        // second slice, not the first.
        QVERIFY(!first.contains(polar(centre, 59, 45)));
        // 90 points straight down on screen, which is in the middle of the second slice.
        QVERIFY(donut.path(donut.slices.at(1)).contains(polar(centre, 48, 90)));
        QVERIFY(donut.path({-90, 0, 0}).isEmpty());
    }

    void chartColoursGoRoundTheTheme()
    {
        const AppTheme &theme = AppTheme::classic;
        QCOMPARE(StatsCharts::chartColor(theme, 0), theme.chartColors.at(0));
        // The colour index wraps around the theme's list: index 7 lands on the second colour, as 7
        // mod n is 1 for the length n of the classic list.
        QCOMPARE(StatsCharts::chartColor(theme, 7), theme.chartColors.at(1));
    }

    void sharesAreGuarded_data()
    {
        // Each share is value over maximum, kept within [0, 1]. For example, 600 / 1200 gives 0.5.
        QTest::addColumn<ShareCase>("row");
        QTest::newRow("the first row fills") << ShareCase{1200, 1200, 1};
        QTest::newRow("half the time, half the width") << ShareCase{600, 1200, 0.5};
        // A maximum of 0 gives 0, not the result of dividing 0 by 0.
        QTest::newRow("a maximum of 0 draws nothing") << ShareCase{0, 0, 0};
        QTest::newRow("time over a maximum of 0") << ShareCase{5, 0, 0};
        // A NaN value gives 0, never NaN.
        QTest::newRow("no number") << ShareCase{kNaN, 10, 0};
        QTest::newRow("an endless maximum") << ShareCase{5, kInfinity, 0};
        // 20 / 10 would be 2; the share is capped at the full width of 1.
        QTest::newRow("never past the full width") << ShareCase{20, 10, 1};
    }
    void sharesAreGuarded()
    {
        QFETCH(ShareCase, row);
        QCOMPARE(StatsCharts::share(row.value, row.maximum), row.share);
    }

    void weekdayBarsAndAverage_data()
    {
        QTest::addColumn<WeekdayCase>("row");
        // With no busiest day, every column stands at the floor height of 4 and the average is 0.
        QTest::newRow("a period without plays")
            << WeekdayCase{{0, 0, 0, 0, 0, 0, 0}, {4, 4, 4, 4, 4, 4, 4}, 0};
        // The busiest day, 3.5 hours, is 80 high and the others scale from it: 2 hours gives 80 *
        // 2 / 3.5 ≈ 45.7. Friday's 0.01 would be about 0.23, so it is raised to the floor of 4, as
        // are the zeros. The average is 7.01 / 7 = 1.0014285714285713.
        QTest::newRow("the busiest day is 80 high")
            << WeekdayCase{{2, 1, 0, 0.5, 0.01, 0, 3.5},
                           {80 * 2 / 3.5, 80 / 3.5, 4, 40 / 3.5, 4, 4, 80},
                           1.0014285714285713};
    }
    void weekdayBarsAndAverage()
    {
        QFETCH(WeekdayCase, row);
        const QList<double> heights = StatsCharts::weekdayBarHeights(days(row.hours));
        QCOMPARE(heights.size(), row.heights.size());
        // QCOMPARE compares doubles fuzzily, so the divided heights match without exact equality.
        for (qsizetype i = 0; i < heights.size(); ++i)
            QCOMPARE(heights.at(i), row.heights.at(i));
        QCOMPARE(StatsCharts::weekdayAverage(days(row.hours)), row.average);
    }

    void hourBarsStandOnTheChartFloor()
    {
        // 240 wide: slots of 10; 100 high: a chart of 84 over the labels' band.
        const QList<StatsCharts::HourBar> bars = StatsCharts::hourBars(hours({{3, 10}, {5, 5}}), {240, 100});
        // There is one bar per hour, including hours without plays.
        QCOMPARE(bars.size(), 24);
        // Hour 3 holds the most plays (10), so it fills all 84. Its slot starts at 3 * 10 = 30,
        // and the bar sits 1 in from the slot's edge and is 8 wide.
        QCOMPARE(bars.at(3).rect, QRectF(31, 0, 8, 84));
        QCOMPARE(bars.at(3).opacity, 1.0);
        // 5 of the peak's 10 plays gives half the height, 42, with its top at 84 - 42 = 42. A bar
        // with plays below the peak is drawn at 0.65 opacity.
        QCOMPARE(bars.at(5).rect, QRectF(51, 42, 8, 42));
        QCOMPARE(bars.at(5).opacity, 0.65);
        // An hour without plays is a bar of zero height on the floor at y = 84, at the faintest
        // opacity of 0.3.
        QCOMPARE(bars.at(0).rect, QRectF(1, 84, 8, 0));
        QCOMPARE(bars.at(0).opacity, 0.3);

        // Without plays every bar is flat and faint.
        for (const StatsCharts::HourBar &bar : StatsCharts::hourBars(hours(), {240, 100})) {
            // With a peak of 0 the heights still come out as 0, not as the result of a division.
            QCOMPARE(bar.rect.height(), 0.0);
            QCOMPARE(bar.rect.bottom(), 84.0);
            QCOMPARE(bar.opacity, 0.3);
        }
    }

    void hourLabelsSitInTheBand()
    {
        const QList<StatsCharts::HourLabel> labels = StatsCharts::hourLabels({240, 100});
        // There is one label every six hours, which makes four.
        QCOMPARE(labels.size(), 4);
        const QStringList texts = {"0h", "6h", "12h", "18h"};
        // Each label centres on its hour's slot: h * 10 + 5 gives 5, 65, 125 and 185. The y of 96
        // is the middle of the band from 84 to 100.
        const QList<double> xs = {5, 65, 125, 185};
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QCOMPARE(labels.at(i).text, texts.at(i));
            QCOMPARE(labels.at(i).centre, QPointF(xs.at(i), 96));
        }
    }

    // The labels as painted, 6 a character wide: inside the chart, the first moved in from the edge, never
    // closer than the gap to each other, and thinned to every other one, then to the first, then to none
    // as the chart narrows.
    void hourLabelsStayInsideAndApart_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("room for all") << 240.0 << QStringList{"0h", "6h", "12h", "18h"};
        QTest::newRow("every other one") << 60.0 << QStringList{"0h", "12h"};
        QTest::newRow("the first alone") << 24.0 << QStringList{"0h"};
        // Even "0h" is 12 wide at 6 a character, wider than the 8 on offer, so no label is placed.
        QTest::newRow("no room for one") << 8.0 << QStringList{};
    }
    void hourLabelsStayInsideAndApart()
    {
        QFETCH(double, width);
        QFETCH(QStringList, texts);
        const QSizeF surface(width, 100);
        // The lambda measures each text at 6 a character, so "12h" is 18 wide. The final 4 is the
        // gap that the loop checks between neighbouring boxes.
        const QList<StatsCharts::PlacedHourLabel> labels = StatsCharts::placeHourLabels(
            surface, [](const QString &text) { return 6.0 * double(text.size()); }, 10, 4);
        QStringList placed;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QRectF &box = labels.at(i).box;
            placed.append(labels.at(i).text);
            QCOMPARE(box.width(), 6.0 * double(labels.at(i).text.size()));
            // Every box must lie wholly inside the surface.
            QVERIFY(QRectF(QPointF(), surface).contains(box));
            if (i > 0)
                QVERIFY(box.left() >= labels.at(i - 1).box.right() + 4);
        }
        QCOMPARE(placed, texts);
        // Centred on 5, a 12-wide "0h" would start at -1, so the first label is moved in to 0.
        if (!labels.isEmpty())
            QCOMPARE(labels.first().box.left(), 0.0);
    }

    void peakHourIsTheEarliestBusiest_data()
    {
        QTest::addColumn<PeakCase>("row");
        QTest::newRow("no plays: hour 0") << PeakCase{hours(), 0};
        // An empty list has no busiest hour and falls back to 0.
        QTest::newRow("no hours: 0") << PeakCase{{}, 0};
        // On a tie between hours 7 and 19 (4 plays each), the earlier hour wins.
        QTest::newRow("two hours share the most") << PeakCase{hours({{7, 4}, {19, 4}, {12, 2}}), 7};
        QTest::newRow("the last hour") << PeakCase{hours({{23, 1}}), 23};
        // More plays win even when they come at a later hour.
        QTest::newRow("more plays later win") << PeakCase{hours({{2, 3}, {21, 5}}), 21};
    }
    void peakHourIsTheEarliestBusiest()
    {
        QFETCH(PeakCase, row);
        QCOMPARE(StatsCharts::peakHour(row.hours), row.peak);
    }
};

QUENLARK_TEST_MAIN(StatsChartsTest)
#include "tst_statscharts.moc"
