#pragma once

#include "player/PlayerViewModel.h"
#include "ui/stats/StatsBlock.h"

#include <functional>

class PlayedTrackRow;

// "Top Tracks": the first ten songs of the play counts (most played first), numbered from 1, each with
// its count in the accent colour and a bar 100 × count ÷ the first song's count wide. Dividers between
// rows start 32 in. A click in a row plays its file through `onPlayFile`.
class TopTracksSection : public StatsBlock {
    Q_OBJECT

public:
    static constexpr int kRowLimit = 10;

    explicit TopTracksSection(std::function<void(const QString &)> onPlayFile, QWidget *parent = nullptr);

    void setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats);

private:
    void applyAccent();

    std::function<void(const QString &)> m_onPlayFile;
    QList<PlayedTrackRow *> m_rows;
};
