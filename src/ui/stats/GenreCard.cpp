/*
 * Takes the genres in the order given and keeps at most the first kSliceLimit for the donut and
 * the legend, summing their times as the donut's total. The count in the donut's centre is the
 * size of the whole list. Legend rows are created only as needed and never removed: rows beyond
 * the current list are hidden, and m_shownLegendRows limits what legend() reports.
 */
#include "ui/stats/GenreCard.h"

#include "ui/kit/BareLayouts.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ChartBar.h"
#include "ui/stats/DonutChart.h"
#include "ui/stats/RowText.h"
#include "ui/stats/StatsCharts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kDotSide = 8;

} // namespace

GenreCard::GenreCard(QWidget *parent) : StatsBlock(QStringLiteral("Genres"), 16, parent)
{
    setObjectName(QStringLiteral("genreCard"));
    m_donut = new DonutChart(this);
    column()->addWidget(m_donut, 0, Qt::AlignHCenter);
    m_legend = new QVBoxLayout;
    m_legend->setSpacing(4);
    column()->addLayout(m_legend);
}

GenreCard::LegendRow GenreCard::makeLegendRow(int index)
{
    auto *row = new TextPane(this);
    row->setObjectName(QStringLiteral("legendRow"));
    auto *layout = bareRow(row, 6);
    // The dot is a full-width ChartBar with a corner radius of half its side, so an 8 × 8 circle.
    // Its colour is captured by index and looked up in the theme at each paint.
    auto *dot = new ChartBar([index](const AppTheme &theme) { return StatsCharts::chartColor(theme, index); },
                             kDotSide / 2.0, row);
    dot->setFixedSize(kDotSide, kDotSide);
    layout->addWidget(dot);
    auto *name = new RowText(TextStyle::Caption, {}, SystemColor::Primary, RowText::Fit::Elided);
    layout->addItem(name);
    // The stretch on the name pushes the time to the trailing edge.
    layout->setStretch(layout->count() - 1, 1);
    row->addText(name);
    auto *time =
        new RowText(TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Secondary, RowText::Fit::Whole);
    layout->addItem(time);
    row->addText(time);
    m_legend->addWidget(row);
    return {row, name, time};
}

void GenreCard::setGenres(const QList<ListeningStats::GenreStat> &genres)
{
    // mid() stops at the end of the list: 3 genres give 3 slices, 10 give 6.
    const QList<ListeningStats::GenreStat> top = genres.mid(0, kSliceLimit);
    double total = 0;
    for (const ListeningStats::GenreStat &genre : top)
        total += genre.totalTime;
    // With 10 genres, the donut shows 10 in its centre while its ring is made of the first 6 and
    // their sum.
    m_donut->setSlices(top, total, genres.size());

    // Row i keeps its dot's colour, so rows are only filled in anew; those not needed wait hidden.
    while (m_legendRows.size() < top.size())
        m_legendRows.append(makeLegendRow(int(m_legendRows.size())));
    for (qsizetype i = 0; i < m_legendRows.size(); ++i) {
        const LegendRow &row = m_legendRows.at(i);
        if (i < top.size()) {
            row.name->setText(top.at(i).name);
            row.time->setText(
                ListeningStats::formatDurationLarge(top.at(i).totalTime, QStringLiteral("min")));
            row.row->textsChanged();
        }
        // A row is shown only after its texts are filled; the rows past the list are hidden.
        row.row->setVisible(i < top.size());
    }
    m_shownLegendRows = top.size();
}

QList<QPair<QString, QString>> GenreCard::legend() const
{
    QList<QPair<QString, QString>> rows;
    // Only the rows filled by the last setGenres are reported, never the hidden ones.
    for (const LegendRow &row : m_legendRows.mid(0, m_shownLegendRows))
        rows.append({row.name->text(), row.time->text()});
    return rows;
}
