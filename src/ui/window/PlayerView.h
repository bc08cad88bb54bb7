#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/WindowViews.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AlbumGridView;
class ArtistListView;
class BrowseTabBar;
class ComposerListView;
class LabelListView;
class LibraryPlaceholder;
class LyricsView;
class NowPlayingBar;
class NowPlayingFullView;
class PlayerViewModel;
class QPropertyAnimation;
class QShortcut;
class QStackedLayout;
class QStackedWidget;
class SearchOverlayLayer;
class Sheet;
class TextLabel;
class TrackListView;

// The root of a main window. It shows the player state it is given and owns all of the window's
// navigation state (tab, open album page, album filter, open panels and overlays), lays the window out,
// and turns every request of the views it embeds into a call of the player state. It never talks to
// MPD itself.
//
// Layout, top to bottom: the now-playing bar, a divider, the central row (the content stack, then the
// lyrics panel of 320 px and the queue panel of 300 px while they are open, narrower only in a window
// too narrow for them), the oscilloscope strip of
// 120 px (only while asked for and MPD plays), and the error line (only while the player state has
// an error). The content stack shows the "Load library" placeholder while the library is empty, and
// otherwise the tab bar over the selected tab's content, hidden (but kept, with its state) while an
// album page or the search overlay lies over it.
//
// The player state belongs to whoever builds the view, which also starts and stops its polling and
// keeps it alive as long as the view. On its first showing the view presents the first-run setup
// sheet when the setup was never completed.
class PlayerView : public QWidget {
    Q_OBJECT

public:
    using BrowseMode = ::BrowseMode;
    using AlbumFilter = ::AlbumFilter;

    explicit PlayerView(PlayerViewModel *vm, QWidget *parent = nullptr);

    PlayerViewModel *vm() const { return m_vm; }

    // The albums the Albums tab shows: the library, narrowed by the filter when there is one.
    static QList<Album> filteredAlbums(const QList<Album> &albums, const std::optional<AlbumFilter> &filter);
    // "<n> albums · <m> tracks" over the whole library.
    static QString libraryStats(const QList<Album> &albums);

    // Navigation state, as the embedded views change it through their callbacks.
    BrowseMode browseMode() const { return m_browseMode; }
    void setBrowseMode(BrowseMode mode);
    std::optional<AlbumFilter> albumFilter() const { return m_albumFilter; }
    void setAlbumFilter(const std::optional<AlbumFilter> &filter);
    std::optional<Album> selectedAlbum() const { return m_selectedAlbum; }
    void setSelectedAlbum(const std::optional<Album> &album);
    std::optional<QString> lastAlbumId() const { return m_lastAlbumId; }
    bool showQueue() const { return m_showQueue; }
    void setShowQueue(bool show);
    bool showLyrics() const { return m_showLyrics; }
    void setShowLyrics(bool show);
    bool showVisualizer() const { return m_showVisualizer; }
    void setShowVisualizer(bool show);
    bool showSearch() const { return m_showSearch; }
    void setShowSearch(bool show);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool showFullPlayer() const { return m_showFullPlayer; }
    void setShowFullPlayer(bool show);
    bool showSetup() const { return m_showSetup; }
    std::optional<QString> navigateToProducer() const { return m_navigateToProducer; }
    void setNavigateToProducer(const std::optional<QString> &name);

    // Opening an album page from a browse list: remembers the album for the Albums tab's scroll
    // position at once, reads its ratings, then opens its page. A later pick always wins over an
    // earlier one whose ratings arrive late.
    void openAlbum(const Album &album);
    // Opening an album picked in the search overlay: reads its ratings, opens its page and hides the
    // overlay, which keeps its text; the Albums tab's scroll position stays. A later pick wins here too.
    void openAlbumFromSearch(const Album &album);
    // Opens the search overlay with a text (an album page's search for a name); a page stays beneath it.
    void openSearch(const QString &text);
    // The search overlay while it exists (shown, or hidden with text in its field).
    QWidget *searchOverlay() const;
    // The album page while one is open.
    AlbumDetailView *albumPage() const { return m_albumPage; }
    // Opening the album that is playing (the now-playing bar's album title); the Albums tab's scroll
    // position stays. Does nothing when no library album matches.
    void openPlayingAlbum();
    // The label browser's pick of an album on a label's page: filter by that label row (its albums and
    // no others), go to Albums and open that album.
    void pickLabel(const LabelInfo &label, const Album &album);
    // The artist browser's pick of an album in an artist's discography: clear the filter, go to Albums
    // and open that album.
    void pickArtist(const Album &album);

    // Requests of the embedded views, sent to the player state without waiting.
    void playFile(const QString &file);
    void enqueueFile(const QString &file);
    void loadLibrary();

    // The browse area is never narrower than this. Open side panels keep their widths (320 px for the
    // lyrics, 300 px for the queue) while the window has room for them beside it; in a narrower window
    // they give way, down to minimumPanelWidth() each, and the window itself never grows.
    static constexpr int minimumContentWidth() { return 280; }
    static constexpr int minimumPanelWidth() { return 160; }
    // The window is never narrower than 600 px.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user asked for the settings window (from the placeholder while MPD does not answer).
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The first-run wizard shown in the setup sheet (FirstRunSetupView); `onComplete` closes the
    // sheet. No sheet is shown while this gives nothing.
    virtual QWidget *createFirstRunView(std::function<void()> onComplete);

private:
    void buildLayout();
    QWidget *buildContentStack();
    void connectPlayerState();
    void updateLibrary();
    void updateAlbumValues(qsizetype index);
    void refreshBrowseValues();
    void updateCentralVisibility();
    void updateOscilloscope();
    void updateError();
    void updateAlbumGrid();
    void updateTabBar();
    void rebuildTabContent();
    QWidget *makeTabContent(BrowseMode mode);
    TrackListView *makeTrackList();
    void presentFirstRunSheet();
    void finishFirstRun();
    enum class AfterOpening { Nothing, HideSearch };
    QCoro::Task<> openAlbumAfterRatings(Album album, quint64 pick,
                                        AfterOpening after = AfterOpening::Nothing);
    void updateAlbumPage();
    void updateAlbumPageVisibility();
    AlbumDetailView::Actions albumPageActions(std::shared_ptr<const Album> pageAlbum);
    void closeAlbumPageWithFilter(const AlbumFilter &filter);
    QCoro::Task<> scanAlbumDR(int albumIdx);
    QCoro::Task<> setPreferredFile(QString file);
    QCoro::Task<> updateDBAndReload(QString path, Album pageAlbum, QPointer<AlbumDetailView> page);

    // Fields of the window, created with it and never persisted.
    PlayerViewModel *m_vm;
    std::optional<Album> m_selectedAlbum;
    bool m_showQueue = false;
    bool m_showLyrics = false;
    std::optional<AlbumFilter> m_albumFilter;
    std::optional<QString> m_lastAlbumId;
    bool m_showSearch = false;
    QString m_searchText;
    bool m_showFullPlayer = false;
    bool m_showVisualizer = false;
    bool m_showSetup;
    BrowseMode m_browseMode = WindowViews::homePage ? BrowseMode::Home : BrowseMode::Albums;
    std::optional<QString> m_navigateToProducer;

    quint64 m_albumPicks = 0; // numbers album picks, so a late one never replaces a newer one
    bool m_shown = false;
    bool m_browseValuesStale =
        false;                  // an album's DR or ratings changed since the Artists tab took the library
    QTimer m_browseValuesQuiet; // runs from each such change: the tab takes the library when it ends

    NowPlayingBar *m_nowPlayingBar = nullptr;
    QWidget *m_contentStack = nullptr;
    QStackedLayout *m_contentLayers = nullptr;
    LibraryPlaceholder *m_placeholder = nullptr;
    QWidget *m_mainContent = nullptr;
    BrowseTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabContent = nullptr;
    QPointer<AlbumGridView> m_albumGrid;         // while the Albums tab shows
    SearchOverlayLayer *m_searchLayer = nullptr; // the top layer of the content stack
    QPointer<AlbumDetailView> m_albumPage;       // while selectedAlbum holds an album
    std::shared_ptr<Album> m_pageAlbum;          // the album the page's actions act on
    QHash<QString, QPointer<QObject>> m_drScans; // album id -> a token that lives while its DR scan runs
    QPointer<TrackListView> m_trackList;         // while the Tracks tab shows
    QPointer<ArtistListView> m_artistList;       // while the Artists tab shows
    QPointer<ComposerListView> m_composerList;   // while the Composers tab shows
    QPointer<LabelListView> m_labelList;         // while the Labels tab shows
    QWidget *m_lyricsPanel = nullptr;
    QPointer<LyricsView> m_lyricsView; // while the lyrics panel is open
    QWidget *m_queuePanel = nullptr;
    QWidget *m_oscilloscopeSlot = nullptr;
    TextLabel *m_errorLine = nullptr;
    QWidget *m_fullPlayerLayer = nullptr;
    QPointer<NowPlayingFullView> m_fullPlayerView; // while the full-screen player is open or closing
    QShortcut *m_exitFullPlayer = nullptr;
    QPropertyAnimation *m_fullPlayerEnter = nullptr;
    QPropertyAnimation *m_fullPlayerExit = nullptr;
    QPointer<Sheet> m_setupSheet;
};
