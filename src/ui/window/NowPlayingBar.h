#pragma once

#include <QWidget>

#include <functional>

class BackgroundTasksIndicator;
class CoverView;
class NowPlayingPosition;
class OneLineLabel;
class PlayerViewModel;
class SymbolButton;
class TextLabel;
class TickingLabel;

// The strip across the top of the main window: what MPD plays (cover, title, artist and album, the
// stream's audio format, bitrate and DR), the position in the song, the transport buttons with the
// signal-path indicator, and a row of small buttons that open and close the window's panels and
// overlays, switch radio, show the mini player and open the background-tasks popover.
//
// It keeps no state of its own: everything shown comes from the player state and each element follows
// only the fields it shows (the once-a-second change of `elapsed` repaints the position block alone).
// Every action is a call of the player state (started without waiting for it), a flip of one of the
// window's flags through its binding, or a callback. It never seeks.
class NowPlayingBar : public QWidget {
    Q_OBJECT

public:
    // A flag that the window owns: read it, and set it.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    struct Panels {
        Binding search;
        Binding lyrics;
        Binding queue;
        Binding visualizer;
    };

    // `onTapCover` runs on a click on the cover; with `onTapAlbum` the album name is a link that runs it,
    // without it plain text.
    NowPlayingBar(PlayerViewModel *vm, Panels panels, std::function<void()> onTapCover,
                  std::function<void()> onTapAlbum = {}, QWidget *parent = nullptr);

    // MPD's audio format ("44100:16:2", "dsd64:2") for reading: "44.1kHz/16bit stereo", "DSD64 DoP stereo";
    // a text of another form unchanged. For a file of a lossy format the bits are left out ("44.1kHz
    // stereo"): they are only the depth its decoder writes, not the file's.
    static QString formatAudio(const QString &format, bool lossyFile = false);
    // "Play queue (<n> tracks)".
    static QString queueHelpText(qsizetype count);

    // Re-reads the window's flags for the toggle buttons' colours; the window calls it when it changes
    // them itself.
    void updateToggles();

    // The view showing the playing song's cover (replaced by a fresh one whenever nothing is playing).
    CoverView *coverView() const { return m_cover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopRow();
    QWidget *buildTransportRow();
    QWidget *buildToggleRow();
    SymbolButton *toggleButton(const char *name, const QString &symbol, const QString &help, Binding flag);
    void replaceCover();

    void updateCover();
    void updateTitle();
    void updateArtistLine();
    void updateAudioFormat();
    void updateBitrate();
    void updateDR();
    void updatePlayPause();
    void updateQueueHelp();
    void updateRadio();
    void updateMiniPlayer();
    void toggleRadio();
    void toggleMiniPlayer();

    PlayerViewModel *m_vm;
    Panels m_panels;
    std::function<void()> m_onTapCover;
    std::function<void()> m_onTapAlbum;

    QWidget *m_coverHost = nullptr;
    CoverView *m_cover = nullptr;
    bool m_coverShowsSong = false;
    OneLineLabel *m_title = nullptr;
    OneLineLabel *m_artist = nullptr;
    TextLabel *m_albumSeparator = nullptr;
    OneLineLabel *m_album = nullptr;
    TextLabel *m_audioFormat = nullptr;
    TickingLabel *m_bitrate = nullptr;
    TextLabel *m_dr = nullptr;
    NowPlayingPosition *m_position = nullptr;
    SymbolButton *m_playPause = nullptr;
    SymbolButton *m_search = nullptr;
    SymbolButton *m_lyrics = nullptr;
    SymbolButton *m_queue = nullptr;
    SymbolButton *m_visualizer = nullptr;
    SymbolButton *m_radio = nullptr;
    SymbolButton *m_miniPlayer = nullptr;
    BackgroundTasksIndicator *m_backgroundTasks = nullptr;
};
