#pragma once

#include <QWidget>

#include <QString>

#include <functional>
#include <optional>

class CapsuleProgressBar;
class CoverView;
class MiniLyricsPanel;
class MiniQueuePanel;
class OneLineLabel;
class PlayerViewModel;
class QFrame;
class QStackedWidget;
class QVBoxLayout;
class SymbolButton;
class TextLabel;
class TickingLabel;

// The whole content of the mini-player window: a compact player 320 px wide on the material, cut to a
// rounded rectangle (radius 12). Top to bottom: the player bar, then either the queue panel or the
// lyrics panel (200 px each, at most one open), each under a divider. Its height is that of its
// content, so it grows and shrinks as a panel opens and closes.
//
// The player bar, 12 px inside and its rows 6 px apart:
// - the cover (56 x 56, radius 8): a note placeholder while MPD is stopped with no song ("stop" and the
//   title "---"), otherwise the cover of the queue entry at the current position (the placeholder when
//   no entry is there); the title (12 px semibold), the artist (11 px secondary) and the album (10 px
//   tertiary), the last two only when not empty; the close control (calls `onClose`);
// - while the song has a length, a 3 px bar of the elapsed part (white at 0.7 over white at 0.15);
// - previous, play/pause and next; "<elapsed> / <length>" (9 px monospaced tertiary) while the song has
//   a length; the queue and lyrics toggles, white while their panel is open, secondary otherwise.
//
// The transport buttons call the player state (prev, togglePlayPause, next) without waiting. Opening
// the lyrics panel looks the song up (see MiniLyricsPanel), and so does each change of the playing
// file while it is open, once the player state has published the whole poll. Opening the queue panel
// makes a new MiniQueuePanel; the lyrics panel and what it found live as long as the view.
//
// The view reads the player state it is given, which must outlive it (the mini-player window closes
// the view when the player state goes away).
class MiniPlayerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int miniWidth = 320;

    MiniPlayerView(PlayerViewModel *vm, std::function<void()> onClose, QWidget *parent = nullptr);

    PlayerViewModel *vm() const { return m_vm; }

    bool showQueue() const { return m_queue != nullptr; }
    bool showLyrics() const { return m_showLyrics; }
    // The panel toggles, as their buttons work them.
    void toggleQueue();
    void toggleLyrics();

    // The elapsed and total time, "m:ss / m:ss"; empty while the song has no length.
    QString timeText() const;
    // The file whose cover is shown; none while the placeholder shows.
    std::optional<QString> coverFile() const;

    MiniQueuePanel *queuePanel() const { return m_queue; }
    MiniLyricsPanel *lyricsPanel() const { return m_lyrics; }
    CapsuleProgressBar *progressBar() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildPlayerBar();
    QWidget *buildCover();
    QWidget *buildTitles();
    QWidget *buildControls();
    SymbolButton *button(const char *name, const QString &symbol, qreal points, const QString &help);
    QFrame *divider();

    void updateCover();
    void updateTitles();
    void updateProgress();
    void updatePlayPause();
    void updateToggles();
    void songChanged();

    PlayerViewModel *m_vm;
    std::function<void()> m_onClose;
    bool m_showLyrics = false;

    QVBoxLayout *m_column = nullptr;
    QStackedWidget *m_cover = nullptr;
    CoverView *m_coverView = nullptr;
    OneLineLabel *m_title = nullptr;
    OneLineLabel *m_artist = nullptr;
    OneLineLabel *m_album = nullptr;
    CapsuleProgressBar *m_progress = nullptr;
    TickingLabel *m_time = nullptr;
    SymbolButton *m_playPause = nullptr;
    SymbolButton *m_queueButton = nullptr;
    SymbolButton *m_lyricsButton = nullptr;
    QFrame *m_queueDivider = nullptr;
    MiniQueuePanel *m_queue = nullptr;
    QFrame *m_lyricsDivider = nullptr;
    MiniLyricsPanel *m_lyrics = nullptr;
};
