#pragma once

#include "player/ListeningStats.h"

#include <QWidget>

class TextLabel;

// The genre card's donut on a surface of 120 × 120 (StatsCharts::donut gives its geometry), slice i
// in the theme's chart colour i, and over its centre the number of genres (title 2, bold) above the word
// "genres" (caption 2, secondary). Repaints in the new colours when the theme changes.
class DonutChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 120;

    explicit DonutChart(QWidget *parent = nullptr);

    // The slices drawn, their total, and the number shown in the centre.
    void setSlices(const QList<ListeningStats::GenreStat> &slices, double total, qsizetype genreCount);

    QString countText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ListeningStats::GenreStat> m_slices;
    double m_total = 0;
    TextLabel *m_count;
};
