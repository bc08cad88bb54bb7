#pragma once

#include "player/PlayerViewModel.h"
#include "ui/stats/StatsBlock.h"

class PlayCountBar;
class PlayedTrackRow;

// "Top Tracks": the first ten songs of the play counts (most played first), numbered from 1, each with
// its count in the accent colour and a bar 100 × count ÷ the first song's count wide; in a narrow
// section the bars take at most a quarter of a row, all in the same proportion, so that the titles keep
// room. Dividers between rows start 32 in. A click in a row plays its file (PlayedTrackRow).
class TopTracksSection : public StatsBlock {
    Q_OBJECT

public:
    static constexpr int kRowLimit = 10;

    explicit TopTracksSection(QWidget *parent = nullptr);

    void setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats);

    // As narrow as the rows are with bars of no width, which the section gives them where it is narrow.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyAccent();
    // The width of the first song's bar at the section's width.
    double longestBar() const;
    void fitBars();

    QList<PlayedTrackRow *> m_rows;
    QList<std::pair<PlayCountBar *, double>> m_bars; // each with its share of the first song's count
};
