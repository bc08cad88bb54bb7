#pragma once

#include "player/PlayerViewModel.h"
#include "ui/stats/StatsBlock.h"

#include <QDateTime>

// "Recently Played": of the play counts, the songs with a last-played time, newest first (songs with
// equal times keep their order), the first eight, each with how long ago it was played as seen from
// `now`. Dividers span the full width. A click in a row plays its file (PlayedTrackRow).
class RecentlyPlayedSection : public StatsBlock {
    Q_OBJECT

public:
    static constexpr int kRowLimit = 8;

    explicit RecentlyPlayedSection(QWidget *parent = nullptr);

    void setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats, const QDateTime &now);

    // The songs the section lists, in its order.
    static QList<PlayerViewModel::PlayStats> recent(const QList<PlayerViewModel::PlayStats> &playStats);
};
