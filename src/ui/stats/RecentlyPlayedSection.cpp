/*
 * Lists recently played songs. recent() keeps the play stats that have a last-played time, orders
 * them newest first and cuts the list at kRowLimit. setPlayStats rebuilds every row from that list
 * on each call, and each row gets a time relative to the given now.
 */
#include "ui/stats/RecentlyPlayedSection.h"

#include "core/Text.h"
#include "ui/stats/PlayedTrackRow.h"
#include "ui/stats/RowText.h"

#include <QHBoxLayout>

#include <algorithm>

RecentlyPlayedSection::RecentlyPlayedSection(QWidget *parent)
    : StatsBlock(QStringLiteral("Recently Played"), 16, parent)
{
    setObjectName(QStringLiteral("recentSection"));
}

QList<PlayerViewModel::PlayStats>
RecentlyPlayedSection::recent(const QList<PlayerViewModel::PlayStats> &playStats)
{
    QList<PlayerViewModel::PlayStats> songs;
    for (const PlayerViewModel::PlayStats &song : playStats) {
        // Songs without a last-played time are dropped, which keeps the dereferences in the
        // comparator valid.
        if (song.lastPlayed)
            songs.append(song);
    }
    // stable_sort keeps the input order among songs with equal times.
    std::stable_sort(songs.begin(), songs.end(),
                     [](const PlayerViewModel::PlayStats &a, const PlayerViewModel::PlayStats &b) {
                         return *a.lastPlayed > *b.lastPlayed;
                     });
    // E.g. twelve qualifying songs leave the eight newest.
    if (songs.size() > kRowLimit)
        songs.resize(kRowLimit);
    return songs;
}

void RecentlyPlayedSection::setPlayStats(const QList<PlayerViewModel::PlayStats> &playStats,
                                         const QDateTime &now)
{
    // The old rows go first, so repeated calls do not pile up rows.
    clearRows();
    QList<QWidget *> rows;
    for (const PlayerViewModel::PlayStats &song : recent(playStats)) {
        auto *row = new PlayedTrackRow(song.file, song.title, song.artist, song.album);
        // The stretch pushes the time text to the trailing edge.
        row->row()->addStretch(1);
        auto *when = new RowText(TextStyle::Caption, {}, SystemColor::Tertiary, RowText::Fit::Whole);
        when->setText(Text::relativeTime(*song.lastPlayed, now));
        row->addPart(PlayedTrackRow::Part::When, when);
        rows.append(row);
    }
    // A divider indent of 0 makes the dividers span the full width.
    addRows(rows, 0);
}
