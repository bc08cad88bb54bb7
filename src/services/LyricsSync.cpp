/*
 * Finds the line sung at a playback position and marks every line as past, current or future
 * relative to it.
 */
#include "services/LyricsSync.h"

#include <cmath>

namespace LyricsSync {

std::optional<int> currentLineIndex(const QList<SyncedLine> &lines, double elapsed)
{
    if (lines.isEmpty() || std::isnan(elapsed) || std::isnan(lines.first().time) ||
        elapsed < lines.first().time)
        return std::nullopt;
    // Position 0 is a valid start because the check above proved its time is at most elapsed.
    // Example: times 0, 5, 9 and elapsed 6 stop at position 2, leaving 1.
    int candidate = 0;
    for (int position = 1; position < lines.size(); ++position) {
        const double time = lines[position].time;
        if (std::isnan(time) || time > elapsed)
            break;
        candidate = position;
    }
    return candidate;
}

LineMarking marking(int position, std::optional<int> current)
{
    if (!current || position > *current)
        return LineMarking::Future;
    return position == *current ? LineMarking::Current : LineMarking::Past;
}

} // namespace LyricsSync
