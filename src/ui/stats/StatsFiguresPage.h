#pragma once

#include "player/ListeningStats.h"

#include <QScrollArea>

class DayOfWeekCard;
class GenreCard;
class HourOfDayCard;
class PeriodPicker;
class RecentlyPlayedSection;
class StatsCardGrid;
class StatsSummary;
class TopListCard;
class TopTracksSection;

// The figures of the Stats page in a vertical scroll view: one column, 20 apart and padded 20, of the
// period picker, the summary, the statistics cards, "Top Tracks" and "Recently Played". The sections are
// the same for every period. The cards are the genre, top-artist and top-album cards, then the top-label,
// weekday and hour cards: two rows of three where the page is wide enough, fewer to a row where it is not
// (StatsCardGrid), so that no card is squeezed below a readable width.
//
// The page only shows what it is given: setPeriod() styles the picker, setFigures() the summary and the
// cards, setPlayStats() the two track sections, which do not depend on the period. The genre, artist,
// album and label cards show the all-time lists for All Time and the period's lists otherwise; the
// weekday and hour cards show the period's history (for All Time the whole of it). The cards take only
// the few rows they show from the figures.
class StatsFiguresPage : public QScrollArea {
    Q_OBJECT

public:
    explicit StatsFiguresPage(QWidget *parent = nullptr);

    void setPeriod(ListeningStats::TimePeriod period);
    void setFigures(const ListeningStats::Figures &figures, ListeningStats::TimePeriod period);
    void setPlayStats(const QList<PlayStatistics::PlayStats> &playStats, const QDateTime &now);
    // Lays the figures out at once, the scroll bar's showing or hiding included, which would otherwise
    // follow the first paint and make it paint everything again.
    void layOutNow();

    // The grid that holds the six cards.
    StatsCardGrid *cardGrid() const { return m_cardGrid; }

    PeriodPicker *picker() const { return m_picker; }
    StatsSummary *summary() const { return m_summary; }
    TopTracksSection *topTracks() const { return m_topTracks; }
    RecentlyPlayedSection *recent() const { return m_recent; }
    GenreCard *genreCard() const { return m_genreCard; }
    TopListCard *topArtistsCard() const { return m_topArtistsCard; }
    TopListCard *topAlbumsCard() const { return m_topAlbumsCard; }
    TopListCard *topLabelsCard() const { return m_topLabelsCard; }
    DayOfWeekCard *dayOfWeekCard() const { return m_dayOfWeekCard; }
    HourOfDayCard *hourOfDayCard() const { return m_hourOfDayCard; }

Q_SIGNALS:
    void periodChosen(ListeningStats::TimePeriod period);

private:
    StatsCardGrid *makeCards();

    PeriodPicker *m_picker;
    StatsSummary *m_summary;
    StatsCardGrid *m_cardGrid = nullptr;
    TopTracksSection *m_topTracks;
    RecentlyPlayedSection *m_recent;
    GenreCard *m_genreCard = nullptr;
    TopListCard *m_topArtistsCard = nullptr;
    TopListCard *m_topAlbumsCard = nullptr;
    TopListCard *m_topLabelsCard = nullptr;
    DayOfWeekCard *m_dayOfWeekCard = nullptr;
    HourOfDayCard *m_hourOfDayCard = nullptr;
};
