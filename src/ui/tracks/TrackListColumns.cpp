#include "ui/tracks/TrackListColumns.h"

#include <algorithm>

namespace TrackListColumns {

QRect rect(Column column, const QRect &row)
{
    constexpr int fixedAfterTitle =
        artistWidth + albumWidth + labelWidth + composerWidth + drWidth + durationWidth;
    const int left = row.left() + padding;
    const int titleWidth = std::max(0, row.width() - 2 * padding - playWidth - fixedAfterTitle);
    int x = left;
    const auto next = [&](int width) {
        const QRect r(x, row.top(), width, row.height());
        x += width;
        return r;
    };
    const QRect play = next(playWidth);
    const QRect title = next(titleWidth);
    const QRect artist = next(artistWidth);
    const QRect album = next(albumWidth);
    const QRect label = next(labelWidth);
    const QRect composer = next(composerWidth);
    const QRect dr = next(drWidth);
    const QRect duration = next(durationWidth);
    switch (column) {
    case Column::Play:
        return play;
    case Column::Title:
        return title;
    case Column::Artist:
        return artist;
    case Column::Album:
        return album;
    case Column::Label:
        return label;
    case Column::Composer:
        return composer;
    case Column::DR:
        return dr;
    case Column::Duration:
        return duration;
    }
    return {};
}

} // namespace TrackListColumns
