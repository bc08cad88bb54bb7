#include "ui/stats/GenreCard.h"

#include "ui/kit/OneLineLabel.h"
#include "ui/kit/ThemeManager.h"
#include "ui/stats/ChartBar.h"
#include "ui/stats/DonutChart.h"
#include "ui/stats/StatsCharts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kDotSide = 8;

QWidget *legendRow(const ListeningStats::GenreStat &genre, int index)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("legendRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *dot = new ChartBar([index](const AppTheme &theme) { return StatsCharts::chartColor(theme, index); },
                             kDotSide / 2.0, row);
    dot->setFixedSize(kDotSide, kDotSide);
    layout->addWidget(dot);
    auto *name = new OneLineLabel(genre.name, TextStyle::Caption, {}, SystemColor::Primary, row);
    name->setObjectName(QStringLiteral("legendName"));
    layout->addWidget(name, 1);
    auto *time = new TextLabel(ListeningStats::formatDurationLarge(genre.totalTime, QStringLiteral("min")),
                               TextStyle::Caption2, TextStyles::Monospaced, SystemColor::Secondary, row);
    time->setObjectName(QStringLiteral("legendTime"));
    layout->addWidget(time);
    return row;
}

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

void GenreCard::setGenres(const QList<ListeningStats::GenreStat> &genres)
{
    const QList<ListeningStats::GenreStat> top = genres.mid(0, kSliceLimit);
    double total = 0;
    for (const ListeningStats::GenreStat &genre : top)
        total += genre.totalTime;
    m_donut->setSlices(top, total, genres.size());

    while (QLayoutItem *item = m_legend->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (qsizetype i = 0; i < top.size(); ++i)
        m_legend->addWidget(legendRow(top.at(i), int(i)));
}

QList<QPair<QString, QString>> GenreCard::legend() const
{
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < m_legend->count(); ++i) {
        const QWidget *row = m_legend->itemAt(i)->widget();
        rows.append({row->findChild<QLabel *>(QStringLiteral("legendName"))->text(),
                     row->findChild<QLabel *>(QStringLiteral("legendTime"))->text()});
    }
    return rows;
}
