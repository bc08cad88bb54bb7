#pragma once

#include "services/LyricsState.h"

#include <QWidget>

#include <optional>

class LyricsLookup;
class PlayerViewModel;
class QStackedWidget;
class SyncedLyricsView;
class TextLabel;

// The lyrics side panel of the main window: the playing song's lyrics, looked up when the panel is
// first shown and again when the song's title changes (read once the player state has published the
// whole poll, so the look-up pairs the new title with the new artist). The key of a look-up is
// "<artist>|<title>"; a song without artist and title, or the key of the last look-up, starts none, so a
// next song with the same title keeps the lyrics shown.
//
// Layout: a header ("Lyrics" and a "Synced" or "Unsynced" badge) on the material, a divider, and the
// content: while loading a spinner; for an instrumental track a note; when nothing was found a note;
// timed lines as a SyncedLyricsView whose current line follows the player state's `elapsed`; plain
// lyrics as scrolling text; otherwise nothing. The whole panel lies on the material at half opacity.
//
// Each panel starts empty; the main window makes a new one every time it shows the panel. The panel
// only reads the player state it is given, which must outlive it.
class LyricsView : public QWidget {
    Q_OBJECT

public:
    explicit LyricsView(PlayerViewModel *vm, QWidget *parent = nullptr);

    // Looks the playing song up unless the guard skips it; returns at once.
    void fetchIfNeeded();

    const LyricsState &state() const { return m_state; }
    // The position of the current synced line for the player state's `elapsed`.
    std::optional<int> currentLineIndex() const;
    SyncedLyricsView *syncedView() const { return m_synced; }
    LyricsLookup *lookup() const { return m_lookup; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildContent();
    QWidget *buildNote(const QString &symbol, const QString &text, const QString &name);
    void lookupStarted();
    void lookupFinished(const std::optional<LyricsResult> &result);
    void updateContent();
    void updateCurrentLine();

    PlayerViewModel *m_vm;
    LyricsState m_state;
    LyricsLookup *m_lookup = nullptr;
    TextLabel *m_badge = nullptr;
    QStackedWidget *m_content = nullptr;
    SyncedLyricsView *m_synced = nullptr;
    TextLabel *m_plain = nullptr;
    bool m_shown = false;
};
