/*
 * Builds the scrolling figures page and feeds data into it. The constructor stacks the period
 * picker, the summary, the card grid and the two track sections in one padded column, and the
 * setters pass data straight into those widgets. setFigures() picks the all-time lists or the
 * period's lists by the period, cuts each top list to the row limit through topEntries(), and then
 * has the grid reflow. The picker's choice leaves the page only through its periodChosen signal;
 * the page computes no statistics itself.
 */
#include "ui/stats/StatsFiguresPage.h"

#include "ui/kit/BandedScrollBar.h"
#include "ui/stats/DayOfWeekCard.h"
#include "ui/stats/GenreCard.h"
#include "ui/stats/HourOfDayCard.h"
#include "ui/stats/PeriodPicker.h"
#include "ui/stats/RecentlyPlayedSection.h"
#include "ui/stats/StatsCardGrid.h"
#include "ui/stats/StatsSummary.h"
#include "ui/stats/TopListCard.h"
#include "ui/stats/TopTracksSection.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

using namespace ListeningStats;

// The first rows of a top list, as the cards show them.
QList<TopListEntry> topEntries(const QList<ArtistStat> &artists)
{
    QList<TopListEntry> entries;
    // mid(0, kRowLimit) takes at most the row limit, or the whole list when it is shorter.
    for (const ArtistStat &artist : artists.mid(0, TopListCard::kRowLimit))
        entries.append({artist.name, artist.name, {}, {}, artist.totalTime});
    return entries;
}

QList<TopListEntry> topEntries(const QList<AlbumStat> &albums)
{
    QList<TopListEntry> entries;
    for (const AlbumStat &album : albums.mid(0, TopListCard::kRowLimit))
        entries.append({album.artist + QLatin1Char('|') + album.title, album.title, album.artist, album.file,
                        album.totalTime});
    return entries;
}

QList<TopListEntry> topEntries(const QList<LabelStat> &labels)
{
    QList<TopListEntry> entries;
    for (const LabelStat &label : labels.mid(0, TopListCard::kRowLimit))
        entries.append({label.name, label.name, {}, {}, label.totalTime});
    return entries;
}

} // namespace

StatsFiguresPage::StatsFiguresPage(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("statsFigures"));
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which lets the card grid reflow. With no
    // horizontal bar, the page only ever scrolls down.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical));
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    m_picker = new PeriodPicker(content);
    connect(m_picker, &PeriodPicker::periodChosen, this, &StatsFiguresPage::periodChosen);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
    m_summary = new StatsSummary(content);
    column->addWidget(m_summary);
    m_cardGrid = makeCards();
    column->addWidget(m_cardGrid);
    m_topTracks = new TopTracksSection(content);
    column->addWidget(m_topTracks);
    m_recent = new RecentlyPlayedSection(content);
    column->addWidget(m_recent);
    // Keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);
    setWidget(content);
    // The picker shows All Time before any figures arrive.
    setPeriod(ListeningStats::TimePeriod::AllTime);
}

StatsCardGrid *StatsFiguresPage::makeCards()
{
    m_genreCard = new GenreCard;
    m_topArtistsCard = new TopListCard(TopListRow::Kind::Artists);
    m_topArtistsCard->setObjectName(QStringLiteral("topArtistsCard"));
    m_topAlbumsCard = new TopListCard(TopListRow::Kind::Albums);
    m_topAlbumsCard->setObjectName(QStringLiteral("topAlbumsCard"));
    m_topLabelsCard = new TopListCard(TopListRow::Kind::Labels);
    m_topLabelsCard->setObjectName(QStringLiteral("topLabelsCard"));
    m_dayOfWeekCard = new DayOfWeekCard;
    m_hourOfDayCard = new HourOfDayCard;
    // The list's order is the grid's reading order, so the genre, artist and album cards form the
    // first row of three.
    return new StatsCardGrid(
        {m_genreCard, m_topArtistsCard, m_topAlbumsCard, m_topLabelsCard, m_dayOfWeekCard, m_hourOfDayCard});
}

void StatsFiguresPage::setPeriod(ListeningStats::TimePeriod period)
{
    m_picker->setPeriod(period);
}

void StatsFiguresPage::setFigures(const ListeningStats::Figures &figures, ListeningStats::TimePeriod period)
{
    m_summary->setSummary(figures.summary, period);
    const bool allTime = period == TimePeriod::AllTime;
    m_genreCard->setGenres(allTime ? figures.allTimeGenreStats : figures.periodGenres);
    m_topArtistsCard->setEntries(topEntries(allTime ? figures.allTimeArtistStats : figures.periodArtists));
    m_topAlbumsCard->setEntries(topEntries(allTime ? figures.allTimeAlbumStats : figures.periodAlbums));
    m_topLabelsCard->setEntries(topEntries(allTime ? figures.allTimeLabelStats : figures.periodLabels));
    // The flag is whether the filtered history holds any entry at all.
    m_dayOfWeekCard->setDays(figures.dayOfWeekStats, !figures.filteredHistory.isEmpty());
    m_hourOfDayCard->setHours(figures.hourOfDayStats);
    // New times may ask more width of a card than its place has.
    m_cardGrid->rearrange();
}

void StatsFiguresPage::setPlayStats(const QList<PlayStatistics::PlayStats> &playStats, const QDateTime &now)
{
    m_topTracks->setPlayStats(playStats);
    m_recent->setPlayStats(playStats, now);
}

void StatsFiguresPage::layOutNow()
{
    // The content's layout is activated first, and then the layout requests it posted are
    // delivered to the viewport and the scroll area at once. This settles whether the vertical bar
    // shows before any paint.
    widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
}
