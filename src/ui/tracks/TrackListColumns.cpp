/*
 * Lays out a track-list row's columns from the row's width. Play, title, DR and duration are
 * always present; the optional columns are kept in a fixed order for as long as room is left after
 * the fixed columns and the title's minimum width. rect places every column left to right from the
 * row's padding, and the title gets whatever width the other columns leave.
 */
#include "ui/tracks/TrackListColumns.h"

#include <algorithm>
#include <iterator>

namespace TrackListColumns {

namespace {

struct Optional {
    Column column;
    int width;
};

// In the order they are kept: the last gives way first.
constexpr Optional optionalColumns[] = {{Column::Artist, artistWidth},
                                        {Column::Album, albumWidth},
                                        {Column::Label, labelWidth},
                                        {Column::Composer, composerWidth}};

// How many optional columns, from the first, a row of this width keeps.
int keptOptionals(int rowWidth)
{
    // room is what remains for the optional columns once both paddings, the fixed columns and the
    // title's minimum are taken out. The loop stops at the first column that does not fit, so a
    // later, narrower column is never kept ahead of it.
    int room = rowWidth - 2 * padding - playWidth - drWidth - durationWidth - minTitleWidth;
    int kept = 0;
    for (const Optional &optional : optionalColumns) {
        if (room < optional.width)
            break;
        room -= optional.width;
        ++kept;
    }
    return kept;
}

int shownWidth(Column column, int width, int rowWidth)
{
    return isShown(column, rowWidth) ? width : 0;
}

} // namespace

bool isShown(Column column, int rowWidth)
{
    const int kept = keptOptionals(rowWidth);
    for (int i = 0; i < int(std::size(optionalColumns)); ++i) {
        if (optionalColumns[i].column == column)
            return i < kept;
    }
    // A column that is not in the optional list is always shown.
    return true;
}

QRect rect(Column column, const QRect &row)
{
    const int w = row.width();
    const int artistShown = shownWidth(Column::Artist, artistWidth, w);
    const int albumShown = shownWidth(Column::Album, albumWidth, w);
    const int labelShown = shownWidth(Column::Label, labelWidth, w);
    const int composerShown = shownWidth(Column::Composer, composerWidth, w);
    const int fixedAfterTitle =
        artistShown + albumShown + labelShown + composerShown + drWidth + durationWidth;
    const int left = row.left() + padding;
    // The optional columns are dropped before the title would fall below minTitleWidth, so the
    // title gets at least that whenever the row can hold the fixed columns; in a narrower row it
    // is clamped to 0.
    const int titleWidth = std::max(0, w - 2 * padding - playWidth - fixedAfterTitle);
    int x = left;
    // Each column starts where the previous one ends, so a hidden optional column becomes a
    // zero-width rect at that point and the columns after it close up.
    const auto next = [&](int width) {
        const QRect r(x, row.top(), width, row.height());
        x += width;
        return r;
    };
    const QRect play = next(playWidth);
    const QRect title = next(titleWidth);
    const QRect artist = next(artistShown);
    const QRect album = next(albumShown);
    const QRect label = next(labelShown);
    const QRect composer = next(composerShown);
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
