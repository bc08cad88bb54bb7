#pragma once

#include "services/SyncedLine.h"

#include <QList>

#include <optional>

// How a list of timed lyrics lines follows the playing position, for every view that shows synced
// lyrics. Lines are told apart by their position in the list (never by their id): the index, the
// marking of each line and the scroll to the current line all speak of positions.
namespace LyricsSync {

enum class LineMarking { Past, Current, Future };

// The position of the line sung at `elapsed` seconds, or none before the first line's time. From the
// first line on, the scan goes through the list in order and stops at the first line whose time is
// later than `elapsed`; the last line before that stop is current (the last line when nothing stops the
// scan). So with times that never decrease this is the last line whose time is at most `elapsed`, and
// with times out of order the scan still ends at the first later line. None for an empty list and when
// `elapsed` or the first line's time is not a number; a later time that is not a number stops the scan.
std::optional<int> currentLineIndex(const QList<SyncedLine> &lines, double elapsed);

// The marking of the line at `position` while `current` is the index: the line at the index is
// current, lower positions are past, higher ones, and every line while the index is none, future.
LineMarking marking(int position, std::optional<int> current);

} // namespace LyricsSync
