/*
 * Keeps one view's lyrics across a look-up: beginLookup clears everything and sets loading,
 * applyPanelResult fills the state from the outcome, and panelContent and badge read it back.
 */
#include "services/LyricsState.h"

#include "services/LyricsService.h"

void LyricsState::beginLookup()
{
    *this = LyricsState{};
    loading = true;
}

void LyricsState::applyPanelResult(const std::optional<LyricsResult> &result)
{
    loading = false;
    if (!result) {
        noLyrics = true;
        return;
    }
    instrumental = result->instrumental;
    // An empty timed text leaves syncedLines as beginLookup left it.
    if (result->syncedLyrics && !result->syncedLyrics->isEmpty())
        syncedLines = LyricsService::parseSyncedLyrics(*result->syncedLyrics);
    plainLyrics = result->plainLyrics;
    // A present but empty plain text counts as something to show, so the panel then shows Plain
    // with no words.
    noLyrics = syncedLines.isEmpty() && !plainLyrics && !instrumental;
}

LyricsState::PanelContent LyricsState::panelContent() const
{
    if (loading)
        return PanelContent::Loading;
    // Instrumental is checked before the timed lines, so it wins even when lines exist.
    if (instrumental)
        return PanelContent::Instrumental;
    if (noLyrics)
        return PanelContent::NoLyrics;
    if (!syncedLines.isEmpty())
        return PanelContent::Synced;
    if (plainLyrics)
        return PanelContent::Plain;
    return PanelContent::Empty;
}

LyricsState::Badge LyricsState::badge() const
{
    if (!syncedLines.isEmpty())
        return Badge::Synced;
    return plainLyrics ? Badge::Unsynced : Badge::None;
}
