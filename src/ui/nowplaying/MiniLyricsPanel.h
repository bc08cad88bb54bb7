#pragma once

#include "services/LyricsResult.h"
#include "services/SyncedLine.h"
#include "ui/nowplaying/SyncedLyricsView.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class LyricsLookup;
class PlayerViewModel;
class QStackedWidget;
class TextLabel;

// The lyrics panel of the mini player, 200 px high: the playing song's lyrics in the mini player's
// compact look. It shows the first that holds: a spinner while a look-up runs; the timed lines (the
// current one marked and followed, an empty line shown as "♪"); the plain text; "No lyrics found".
//
// Look-ups are keyed "<artist>-<title>" and start only through fetchLyrics(): the key of the last
// look-up started never starts another, and no other key is skipped (a song without artist and title
// is looked up once as "-"). A look-up empties what is shown; its result, when there is one, brings the
// timed lines read by this panel's own LRC reader (parseSyncedLyrics) from its timed text, when that is
// present, and its plain text. No result leaves nothing to show. The instrumental flag is not used. An
// answer for an earlier key is dropped.
//
// What was found stays while the panel is hidden, so showing it again for the same song shows it at
// once. The panel only reads the player state it is given, which must outlive it.
class MiniLyricsPanel : public QWidget {
    Q_OBJECT

public:
    explicit MiniLyricsPanel(PlayerViewModel *vm, QWidget *parent = nullptr);

    // Looks the playing song up unless its key is the last one started; returns at once.
    void fetchLyrics();

    // This panel's LRC reader. A line is used only when it begins with "[" (nothing is trimmed first) and
    // holds a "]"; the tag between them must split at ":" into exactly two non-empty parts that read as
    // decimal numbers, minutes and seconds (the seconds with their fraction as one number); the text is
    // the rest of the line with blanks and tabs trimmed at both ends. Each used line gives its line number
    // (from 0), its time in seconds and its text, in text order. Any other line is skipped.
    static QList<SyncedLine> parseSyncedLyrics(const QString &lrc);

    // The mini player's look of the synced lines: the current line 13 px semibold white, the others
    // 11 px in the secondary colour, centred, 2 px above and below each, rows 4 px apart, 12 px at the
    // sides and 8 px above and below the list; a marking changes at once.
    static SyncedLyricsView::Look miniLook();

    // What is shown now and what the last look-up left.
    const QList<SyncedLine> &syncedLines() const { return m_syncedLines; }
    std::optional<QString> plainLyrics() const { return m_plainLyrics; }
    bool isLoading() const { return m_loading; }
    QString lastLyricsTrack() const;
    SyncedLyricsView *syncedView() const { return m_synced; }
    LyricsLookup *lookup() const { return m_lookup; }
    // The page shown: "loading", "synced", "plain" or "noLyrics".
    QString pageName() const;

private:
    void lookupStarted();
    void lookupFinished(const std::optional<LyricsResult> &result);
    void updateContent();
    void updateCurrentLine();

    PlayerViewModel *m_vm;
    LyricsLookup *m_lookup = nullptr;
    QList<SyncedLine> m_syncedLines;
    std::optional<QString> m_plainLyrics;
    bool m_loading = false;
    QStackedWidget *m_pages = nullptr;
    SyncedLyricsView *m_synced = nullptr;
    TextLabel *m_plain = nullptr;
};
