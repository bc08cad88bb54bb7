#pragma once

#include "services/LyricsResult.h"
#include "services/SyncedLine.h"

#include <QList>
#include <QString>

#include <optional>

// What a now-playing view shows of the playing song's lyrics, as its look-ups leave it: the timed lines
// (in the order LyricsService::parseSyncedLyrics gives them), the plain text, and the flags of the last
// look-up. Each view keeps its own and handles a look-up's outcome by its own rule; the lyrics panel's is
// applyPanelResult.
struct LyricsState {
    QList<SyncedLine> syncedLines;
    std::optional<QString> plainLyrics; // an empty text is present
    bool instrumental = false;          // the last result marks the track as instrumental
    bool loading = false;               // a look-up is under way
    bool noLyrics = false;              // the last look-up gave nothing to show

    // A look-up has started: no lines, no plain text, no flags but `loading`.
    void beginLookup();

    // The lyrics panel's handling of a look-up's outcome (none when nothing was found). Loading ends;
    // a result sets the instrumental flag, the timed lines when its timed text is present and not empty,
    // and the plain text as it is. Nothing to show (no result, or no lines, no plain text and not
    // instrumental) sets `noLyrics`.
    void applyPanelResult(const std::optional<LyricsResult> &result);

    // What the lyrics panel shows: the first case that holds, in this order.
    enum class PanelContent { Loading, Instrumental, NoLyrics, Synced, Plain, Empty };
    PanelContent panelContent() const;

    // The badge beside a lyrics heading: "Synced" while there are timed lines, else "Unsynced" while
    // there is plain text, else none.
    enum class Badge { None, Synced, Unsynced };
    Badge badge() const;

    bool operator==(const LyricsState &) const = default;
};
