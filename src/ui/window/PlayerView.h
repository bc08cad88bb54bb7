#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/WindowNavigation.h"

#include <QCoroTask>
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
class FullPlayerLayer;
class LabelListView;
class ProducerListView;
class LibraryPlaceholder;
class LyricsView;
class NowPlayingBar;
class PlayerViewModel;
class QStackedLayout;
class QStackedWidget;
class SearchOverlayLayer;
class Sheet;
class TextLabel;
class TrackListView;
class WindowFocus;

// The root of a main window. It shows the player state it is given, lays the window out, makes each
// tab's and page's view, and follows where the window stands (WindowNavigation: tab, the page a browse
// tab shows, open album page, album filter, open panels and overlays), which it owns and its views change.
// Every request of the views it embeds goes to the player state. It never talks to MPD itself.
//
// Layout, top to bottom: the now-playing bar, a divider, the central row (the content stack, then the
// lyrics panel of 320 px and the queue panel of 300 px while they are open, narrower only in a window
// too narrow for them), the oscilloscope strip of
// 120 px (only while asked for and MPD plays), and the error line (only while the player state has
// an error). The content stack shows the "Load library" placeholder while the library is empty, and
// otherwise the tab bar over the selected tab's content, hidden (but kept, with its state) while an
// album page or the search overlay lies over it.
//
// Where the keyboard focus goes as pages and panels come and go is the window's focus rules' to say
// (WindowFocus).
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

    // "<n> albums · <m> tracks" over the whole library.
    static QString libraryStats(const QList<Album> &albums);

    // Where the window stands (tab, a browse tab's page, album page, filter, search, panels, full-screen
    // player); the window follows it, and its views change it.
    WindowNavigation *navigation() const { return m_navigation; }

    // The search overlay while it exists (shown, or hidden with text in its field).
    QWidget *searchOverlay() const;
    // The album page while one is open.
    AlbumDetailView *albumPage() const { return m_albumPage; }
    // Opening the album that is playing (the now-playing bar's album title); the Albums tab's scroll
    // position stays. Does nothing when no library album matches.
    void openPlayingAlbum();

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
    // The Tab key and a focused control that hides ask the window's focus rules first (WindowFocus).
    bool focusNextPrevChild(bool next) override;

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
    void followNavigation();
    void followLyrics();
    void followSearch();
    void updateAlbumPage();
    void updateAlbumPageVisibility();
    AlbumDetailView::Actions albumPageActions(std::shared_ptr<const Album> pageAlbum);
    QCoro::Task<> updateDBAndReload(QString path, Album pageAlbum, QPointer<AlbumDetailView> page);

    PlayerViewModel *m_vm;
    WindowNavigation *m_navigation;
    WindowFocus *m_focus = nullptr;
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
    QPointer<TrackListView> m_trackList;         // while the Tracks tab shows
    QPointer<ArtistListView> m_artistList;       // while the Artists tab shows
    QPointer<ComposerListView> m_composerList;   // while the Composers tab shows
    QPointer<LabelListView> m_labelList;         // while the Labels tab shows
    QPointer<ProducerListView> m_producerList;   // while the Producers tab shows
    QWidget *m_lyricsPanel = nullptr;
    QPointer<LyricsView> m_lyricsView; // while the lyrics panel is open
    QWidget *m_queuePanel = nullptr;
    QWidget *m_oscilloscopeSlot = nullptr;
    TextLabel *m_errorLine = nullptr;
    FullPlayerLayer *m_fullPlayer = nullptr;
    QPointer<Sheet> m_setupSheet;
};
