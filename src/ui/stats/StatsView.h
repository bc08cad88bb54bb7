#pragma once

#include "player/ListeningStats.h"

#include <QCoroTask>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <memory>

class PlayerViewModel;
class QStackedWidget;
class StatsFiguresPage;

// The Stats tab of the main window: what the user has listened to, for a chosen period.
//
// When first shown the page loads its sources (reload()): the library's durations, genres and labels
// (from the player state's albums), the play counts (PlayerViewModel::loadPlayStats) and the play history
// (PlayHistory::loadAll). Until they are in it shows "Loading play history..."; with neither counts nor
// history it shows "No play data yet"; otherwise the figures (StatsFiguresPage). The period starts at
// All Time; the main window makes a new page every time the tab is chosen, so every visit starts there
// and loads afresh.
//
// Nothing heavy runs on the GUI thread: the maps, the history file and the figures of the chosen period
// are made on the thread pool. Figures are computed again when the period changes and once a minute
// while the page is shown (a period ends "now"); a result is applied only when it is still the latest.
// The sources and figures a page lets go of (a new load, newer figures, the page closing) are freed
// on the thread pool too: for a large history that takes longer than a frame. The player state must
// outlive the page. A click on a track row plays its file (PlayedTrackRow).
class StatsView : public QWidget {
    Q_OBJECT

public:
    using TimePeriod = ListeningStats::TimePeriod;
    using ArtistStat = ListeningStats::ArtistStat;
    using AlbumStat = ListeningStats::AlbumStat;
    using GenreStat = ListeningStats::GenreStat;
    using LabelStat = ListeningStats::LabelStat;
    using Figures = ListeningStats::Figures;

    enum class Page { Loading, NoData, Figures };

    explicit StatsView(PlayerViewModel *vm, QWidget *parent = nullptr);
    ~StatsView() override;

    static QString formatDurationLarge(double seconds, const QString &suffix)
    {
        return ListeningStats::formatDurationLarge(seconds, suffix);
    }

    // Loads the three sources and then the figures; the page shows "loading" meanwhile.
    QCoro::Task<> reload();

    bool loading() const { return m_loading; }
    Page page() const;
    TimePeriod period() const { return m_period; }
    // Chooses the period, as the picker does; the figures follow once computed.
    void setPeriod(TimePeriod period);
    // The figures shown now (for m_period once figuresChanged has been emitted for it).
    const Figures &figures() const { return m_figures; }
    StatsFiguresPage *figuresPage() const { return m_figuresPage; }

Q_SIGNALS:
    // New figures are on the figures page; the first ones bring that page up a turn of the event loop later.
    void figuresChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildLoadingPage();
    QWidget *buildNoDataPage();
    QCoro::Task<> recompute();
    void updatePage();

    PlayerViewModel *m_vm;
    std::shared_ptr<const ListeningStats::Sources> m_sources;
    std::shared_ptr<const ListeningStats::AllTime> m_allTime;    // of m_sources
    std::shared_ptr<const ListeningStats::HistoryIndex> m_index; // of m_sources
    Figures m_figures;
    bool m_loading = true;
    bool m_figuresReady = false;
    bool m_loadStarted = false;
    TimePeriod m_period = TimePeriod::AllTime;
    quint64 m_generation = 0;
    QTimer m_minuteTimer;
    QTimer m_showFigures; // brings the figures page up after the first figures
    QStackedWidget *m_pages = nullptr;
    StatsFiguresPage *m_figuresPage = nullptr;
};
