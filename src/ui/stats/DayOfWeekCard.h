#pragma once

#include "player/ListeningStats.h"
#include "ui/stats/StatsBlock.h"

class ChartBar;
class QHBoxLayout;
class QSpacerItem;
class RowText;
class TextLabel;
class TextPane;

// "Day of Week": a column per weekday (Monday first), bottom-aligned, 6 apart (closer in a card too narrow
// for that) and centred in the card,
// 8 below the title: a bar 24 wide with corners of 3 in the theme's accent at 0.6, 80 high for the
// busiest day and never below 4; the day (caption 2, secondary); its hours as "%.0fh" (system font of
// 8, monospaced, tertiary). Under them, only when the period holds plays, "Avg <mean>h/day" with the
// mean of the seven days' hours to one decimal (caption 2, tertiary).
class DayOfWeekCard : public StatsBlock {
    Q_OBJECT

public:
    explicit DayOfWeekCard(QWidget *parent = nullptr);

    // `periodHasPlays`: the period's history holds at least one entry.
    void setDays(const QList<ListeningStats::DayStat> &days, bool periodHasPlays);

    struct Column {
        QString day;
        QString hours;
        double barHeight = 0;
    };
    QList<Column> columns() const;
    // The average line, or empty while it is hidden.
    QString averageText() const;
    QList<ChartBar *> bars() const;

private:
    struct Widgets {
        TextPane *column;
        QSpacerItem *gap; // before the column; none before the first
        ChartBar *bar;
        RowText *day;
        RowText *hours;
    };
    Widgets makeColumn();

    QHBoxLayout *m_row;
    QList<Widgets> m_columns;
    TextLabel *m_average;
};
