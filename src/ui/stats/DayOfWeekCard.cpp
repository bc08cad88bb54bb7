/*
 * Keeps one column per DayStat, creating or deleting columns so their count matches the last
 * setDays call, and fills each with a bar, the day name and the hours. The row holds a stretch at
 * each end. Every column, and the spacer gap before it, is inserted just before the trailing
 * stretch, so the group stays centred. Bar heights come from StatsCharts::weekdayBarHeights and
 * the average from StatsCharts::weekdayAverage. The accessors read back what the widgets show.
 */
#include "ui/stats/DayOfWeekCard.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ChartBar.h"
#include "ui/stats/RowText.h"
#include "ui/stats/StatsCharts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kColumnGap = 6;

} // namespace

DayOfWeekCard::DayOfWeekCard(QWidget *parent) : StatsBlock(QStringLiteral("Day of Week"), 16, parent)
{
    setObjectName(QStringLiteral("dayOfWeekCard"));
    column()->addSpacing(8);
    m_row = new QHBoxLayout;
    // The columns stand 6 apart, closer where the card is narrow (see makeColumn).
    m_row->setSpacing(0);
    // These two stretches are the fixed ends: insertions at count() - 1 always land between them.
    m_row->addStretch(1);
    m_row->addStretch(1);
    column()->addLayout(m_row);
    m_average = new TextLabel({}, TextStyle::Caption2, {}, SystemColor::Tertiary, this);
    m_average->setObjectName(QStringLiteral("weekdayAverage"));
    m_average->hide();
    column()->addWidget(m_average);
}

DayOfWeekCard::Widgets DayOfWeekCard::makeColumn()
{
    auto *holder = new TextPane(this);
    auto *layout = bareColumn(holder, 4);
    // Every column is as high as the row, the bar standing on the labels: a new height moves the bar's
    // top and nothing else.
    layout->addStretch(1);
    auto *bar = new ChartBar(
        [](const AppTheme &theme) { return SystemColors::withOpacity(theme.accent, 0.6); }, 3, holder);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    auto *day =
        new RowText(TextStyle::Caption2, {}, SystemColor::Secondary, RowText::Fit::Whole, Qt::AlignHCenter);
    layout->addItem(day);
    holder->addText(day);
    auto *hours = new RowText(TextStyles::systemFont(8, TextStyles::Monospaced), SystemColor::Tertiary,
                              RowText::Fit::Whole, Qt::AlignHCenter);
    layout->addItem(hours);
    holder->addText(hours);
    // Before the closing stretch, which keeps the columns centred; after a gap of 6 from the column before,
    // which gives way to nothing in a narrow card rather than have the columns squeezed.
    QSpacerItem *gap = nullptr;
    if (!m_columns.isEmpty()) {
        gap = new QSpacerItem(kColumnGap, 0, QSizePolicy::Preferred, QSizePolicy::Minimum);
        // At count() - 1, which places the gap right after the previous column.
        m_row->insertItem(m_row->count() - 1, gap);
    }
    // Inserted after its gap, and again just before the trailing stretch.
    m_row->insertWidget(m_row->count() - 1, holder);
    return {holder, gap, bar, day, hours};
}

void DayOfWeekCard::setDays(const QList<ListeningStats::DayStat> &days, bool periodHasPlays)
{
    // Surplus columns go from the end. The spacer is not a widget, so it is taken out of the row
    // and deleted on its own; the first column has none.
    while (m_columns.size() > days.size()) {
        const Widgets column = m_columns.takeLast();
        delete column.column;
        if (column.gap) {
            m_row->removeItem(column.gap);
            delete column.gap;
        }
    }
    while (m_columns.size() < days.size())
        m_columns.append(makeColumn());
    const QList<double> heights = StatsCharts::weekdayBarHeights(days);
    for (qsizetype i = 0; i < days.size(); ++i) {
        const Widgets &column = m_columns.at(i);
        // The height is rounded to whole pixels, so 79.6 becomes 80.
        column.bar->setFixedSize(int(StatsCharts::kWeekdayBarWidth), int(std::lround(heights.at(i))));
        column.day->setText(days.at(i).day);
        // For example, 3.4 hours shows as "3h" and 3.6 as "4h".
        column.hours->setText(QString::asprintf("%.0fh", days.at(i).hours));
        column.column->textsChanged();
    }
    // The text is set even when the line stays hidden; averageText() reports empty in that case.
    // For example, a mean of 1.26 shows "Avg 1.3h/day".
    m_average->setText(QStringLiteral("Avg ") + QString::asprintf("%.1f", StatsCharts::weekdayAverage(days)) +
                       QStringLiteral("h/day"));
    m_average->setVisible(periodHasPlays);
}

QList<DayOfWeekCard::Column> DayOfWeekCard::columns() const
{
    QList<Column> shown;
    for (const Widgets &column : m_columns)
        shown.append({column.day->text(), column.hours->text(), double(column.bar->height())});
    return shown;
}

QString DayOfWeekCard::averageText() const
{
    return m_average->isHidden() ? QString() : m_average->text();
}

QList<ChartBar *> DayOfWeekCard::bars() const
{
    QList<ChartBar *> bars;
    for (const Widgets &column : m_columns)
        bars.append(column.bar);
    return bars;
}
