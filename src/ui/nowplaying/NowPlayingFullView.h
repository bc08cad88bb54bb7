#pragma once

#include "audio/VisualizerMode.h"
#include "services/LyricsResult.h"
#include "services/LyricsState.h"
#include "ui/nowplaying/ArtworkGallery.h"
#include "ui/nowplaying/FullScreenImage.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class CapsuleProgressBar;
class GalleryImageView;
class LyricsLookup;
class OverlayButton;
class PlayerViewModel;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;
class SymbolButton;
class SyncedLyricsView;
class TextLabel;
class TickingLabel;
class WaveformView;

// The full-screen now-playing view: the playing song over a backdrop made from its folder's images, with
// a centre the user switches between lyrics, an image gallery and a live visualizer.
//
// Layout, top to bottom: a close row (calls onDismiss; the window's Escape does the same), the top bar
// (mode tabs and the stream facts), the centre of the mode between flexible spaces, and the bottom bar
// (progress, times, title, "<artist> — <album>", previous / play-pause / next). Behind them the view
// paints its backdrop: the current image filling the view, sharp in artwork mode and blurred (radius 30)
// otherwise, cross-faded over 0.8 s when the mode changes and 1.0 s when the image changes, black without
// an image, then black at 0.5 over it.
//
// Gallery: the images of the playing file's folder (ArtworkGallery::folderOf, so a cue-sheet track's
// images come from the sheet's folder), read when the view appears and whenever the playing file changes
// (taken up once the player state has published the whole poll); a new list starts at its first image.
// While the view is on screen a timer steps the gallery every 8 s, in artwork mode and with two images or
// more only; a tick while a picture is still being decoded does nothing, and a picture the timer stepped
// to shows for a whole interval from when it is applied (the navigation buttons leave the timer alone).
// Folder scans and image decodes run on the thread pool; a result for an earlier song or an earlier step is
// dropped, as is one that arrives after the view is gone.
//
// Lyrics: looked up when the view appears and when the title changes (key "<artist>|<title>", none for a
// song without either, none for the key of the last look-up). A result's timed lines and plain text are
// shown; without either the lyrics centre shows the current image.
//
// The view only reads the player state and acts through it; it must outlive the view. GUI thread only.
class NowPlayingFullView : public QWidget {
    Q_OBJECT

public:
    enum class FullScreenMode { Lyrics, Artwork, Visualizer };
    // Every mode, in tab order.
    static QList<FullScreenMode> allModes();
    static QString tabSymbol(FullScreenMode mode);

    // What the lyrics centre shows: the first case that holds, in this order.
    enum class LyricsCentre { Synced, Plain, Loading, Image, Nothing };
    static LyricsCentre lyricsCentre(const LyricsState &lyrics, bool hasImage);
    // This view's handling of a look-up's outcome: loading ends; a result gives its timed lines (when its
    // timed text is present and not empty) and its plain text. No instrumental or "nothing found" note.
    static void applyLyricsResult(LyricsState &lyrics, const std::optional<LyricsResult> &result);

    // The progress element of the bottom bar.
    enum class Progress { Waveform, Bar, Nothing };
    static Progress progressFor(const QList<float> &peaks, double duration);

    // A line of the stream facts, top to bottom: the format, "<bitrate> kbps", "DR<n>" (bold).
    struct Fact {
        QString text;
        bool bold = false;
        bool operator==(const Fact &) const = default;
    };
    static QList<Fact> streamFacts(const QString &audioFormat, const QString &bitrate,
                                   std::optional<qint64> dynamicRange);

    // "<artist> — <album>".
    static QString subtitle(const QString &artist, const QString &album);
    // Whole seconds as "m:ss".
    static QString formatTime(double seconds);

    // Where the gallery's images come from: the scan of a folder (relative to the music library) and the
    // decode of one image. Both run on the thread pool. Tests may slow them down.
    struct ArtworkSource {
        std::function<QStringList(const QString &folder)> scan;
        std::function<std::optional<FullScreenImage>(const QString &path, QSize maxPixels, qreal blurRadius)>
            decode;
    };
    static ArtworkSource defaultArtworkSource();

    static constexpr int kCycleMillis = 8000;
    static constexpr int kModeFadeMillis = 800;
    static constexpr int kImageFadeMillis = 1000;
    static constexpr qreal kBlurRadius = 30;

    NowPlayingFullView(PlayerViewModel *vm, std::function<void()> onDismiss, QWidget *parent = nullptr);
    ~NowPlayingFullView() override;

    FullScreenMode mode() const { return m_mode; }
    void setMode(FullScreenMode mode);
    VisualizerMode vizMode() const { return m_vizMode; }
    void setVizMode(VisualizerMode mode);

    const ArtworkGallery &gallery() const { return m_gallery; }
    const std::optional<FullScreenImage> &currentImage() const { return m_currentImage; }
    const LyricsState &lyrics() const { return m_lyrics; }
    LyricsLookup *lookup() const { return m_lookup; }
    std::optional<int> currentLineIndex() const;

    // Reads the playing file's folder and shows its first image; returns at once. Without a playing entry
    // nothing changes.
    void loadArtwork();
    // Decodes the image at the gallery's position into currentImage; returns at once.
    void loadCurrentImage();
    void nextImage();
    void prevImage();
    // One tick of the cycling timer: the next image, unless a decode is pending.
    void cycleTick();
    // Looks the song's lyrics up unless the guard skips it; returns at once.
    void fetchLyrics();

    void setArtworkSource(ArtworkSource source) { m_source = std::move(source); }
    void setCycleInterval(int millis);
    // True while the backdrop cross-fades.
    bool isFading() const;

Q_SIGNALS:
    // A folder scan was applied (the gallery has a new list).
    void galleryLoaded();
    // An image decode was applied (currentImage changed, to an image or to none).
    void imageApplied();
    // A scan or decode ended after a later one had started, and its result was dropped.
    void lateResultDropped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildCloseRow();
    QWidget *buildTopBar();
    QWidget *buildLyricsCentre();
    QWidget *buildArtworkCentre();
    QWidget *buildVisualizerCentre();
    QWidget *buildBottomBar();
    void makeVisualizer();

    QCoro::Task<> scanFolder(QString folder, quint64 generation);
    QCoro::Task<> decodeImage(QString path, quint64 request, QSize maxPixels, qreal ratio);
    void applyScan(quint64 generation, const QStringList &paths);
    void applyImage(quint64 request, std::optional<FullScreenImage> image);
    void lookupStarted();
    void lookupFinished(const std::optional<LyricsResult> &result);
    void playingSongChanged();

    void updateFacts();
    void updateProgress();
    void updateTitles();
    void updatePlayButton();
    void updateCentre();
    void updateGalleryRow();
    void updateCurrentLine();

    // The backdrop of the current image and mode (null for black); of another size than the view's until
    // remakeBackdrops() has made them anew.
    QImage backdropFrame() const;
    QSize backdropPixels() const;
    // Makes the current image's backdrops for the view's size on the thread pool, unless they fit.
    void remakeBackdrops();
    QCoro::Task<> makeBackdrops(quint64 shown, FullScreenImage image);
    void applyBackdrops(quint64 shown, FullScreenImage made);
    void startFade(int millis);

    PlayerViewModel *m_vm;
    std::function<void()> m_onDismiss;
    ArtworkSource m_source;

    FullScreenMode m_mode = FullScreenMode::Artwork;
    VisualizerMode m_vizMode = VisualizerMode::Spectrum;
    ArtworkGallery m_gallery;
    std::optional<FullScreenImage> m_currentImage;
    LyricsState m_lyrics;
    LyricsLookup *m_lookup = nullptr;
    quint64 m_scanGeneration = 0;
    quint64 m_imageRequest = 0;   // counts the decodes asked for
    quint64 m_appliedRequest = 0; // the last decode applied; below m_imageRequest while one is pending
    quint64 m_cycledRequest = 0;  // the decode of the cycle's last step
    bool m_appeared = false;
    QTimer *m_cycle = nullptr; // steps the gallery while the view is on screen

    // Backdrop: the frame faded from, and whether backdrops for a new size are being made.
    QImage m_fadeFrom;
    quint64 m_imageShown = 0; // counts the images applied
    bool m_backdropsPending = false;
    double m_fadeProgress = 1;
    QVariantAnimation *m_fade = nullptr;

    OverlayButton *m_close = nullptr;
    QList<OverlayButton *> m_tabs;
    QLabel *m_facts[3] = {};
    QStackedWidget *m_centre = nullptr;
    QStackedWidget *m_lyricsPages = nullptr;
    SyncedLyricsView *m_synced = nullptr;
    TextLabel *m_plain = nullptr;
    GalleryImageView *m_lyricsImage = nullptr;
    GalleryImageView *m_galleryImage = nullptr;
    QWidget *m_galleryRow = nullptr;
    TextLabel *m_counter = nullptr;
    QList<OverlayButton *> m_vizButtons;
    QVBoxLayout *m_vizHolder = nullptr;
    QPointer<QWidget> m_visualizer;
    WaveformView *m_waveform = nullptr;
    CapsuleProgressBar *m_bar = nullptr;
    TickingLabel *m_elapsed = nullptr;
    TextLabel *m_duration = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_subtitle = nullptr;
    SymbolButton *m_playPause = nullptr;
};
