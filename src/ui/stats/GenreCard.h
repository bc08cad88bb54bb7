#pragma once

#include "player/ListeningStats.h"
#include "ui/stats/StatsBlock.h"

#include <QPair>

class DonutChart;
class RowText;
class TextPane;
class QVBoxLayout;

// "Genres": the donut of the first six genres of a list sorted by time (their sum closes the ring),
// centred in the card, with the number of genres of the whole list over its centre; under it the legend,
// 4 apart, one row per drawn genre: a dot of 8 in the slice's colour, the name (caption, one line) and
// the total time (caption 2, monospaced, secondary) at the trailing edge.
class GenreCard : public StatsBlock {
    Q_OBJECT

public:
    static constexpr int kSliceLimit = 6;

    explicit GenreCard(QWidget *parent = nullptr);

    void setGenres(const QList<ListeningStats::GenreStat> &genres);

    DonutChart *donut() const { return m_donut; }
    // The legend's rows as "name", "time" pairs, top first.
    QList<QPair<QString, QString>> legend() const;

private:
    struct LegendRow {
        TextPane *row;
        RowText *name;
        RowText *time;
    };
    // Adds the legend's row `index` (its dot in chart colour `index`), empty.
    LegendRow makeLegendRow(int index);

    DonutChart *m_donut;
    QVBoxLayout *m_legend;
    QList<LegendRow> m_legendRows;
    qsizetype m_shownLegendRows = 0;
};
