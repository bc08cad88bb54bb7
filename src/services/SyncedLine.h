#pragma once

#include <QString>

// One timed line of synced lyrics.
struct SyncedLine {
    // Unique within one parse: the number of the line in the LRC text, counting from 0 over all lines
    // (so ids have gaps where lines were skipped). A line sung again at a further time tag of its own
    // source line gets that number plus k times the text's line count, for its k-th further tag.
    int id = 0;
    double time = 0; // seconds from the start of the track
    QString text;    // may be empty (an instrumental gap)

    bool operator==(const SyncedLine &) const = default;
};
