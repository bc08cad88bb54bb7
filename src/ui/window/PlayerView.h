#pragma once

#include "core/Album.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AlbumGridView;
class BrowseTabBar;
class LibraryPlaceholder;
class NowPlayingBar;
class PlayerViewModel;
class QPropertyAnimation;
class QShortcut;
class QStackedLayout;
class QStackedWidget;
class Sheet;
class TextLabel;
class TrackListView;

// The root of a main window. It shows the player state it is given and owns all of the window's
// navigation state (tab, open album page, album filter, open panels and overlays), lays the window out,
// and turns every request of the views it embeds into a call of the player state. It never talks to
// MPD itself.
//
// Layout, top to bottom: the now-playing bar, a divider, the central row (the content stack, then the
// lyrics panel of 320 px and the queue panel of 300 px while they are open), the oscilloscope strip of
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
    // Opening the album that is playing (the now-playing bar's album title); the Albums tab's scroll
    // position stays. Does nothing when no library album matches.
    void openPlayingAlbum();
    // The label and artist browsers' picks: filter (or clear the filter), go to Albums, open the first album.
    void pickLabel(const QString &name, const QList<Album> &albums);
    void pickArtist(const QList<Album> &albums);

    // Requests of the embedded views, sent to the player state without waiting.
    void playFile(const QString &file);
    void enqueueFile(const QString &file);
    void loadLibrary();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The first-run wizard shown in the setup sheet; `onComplete` closes the sheet. No sheet is shown
    // while this gives nothing.
    virtual QWidget *createFirstRunView(std::function<void()> onComplete);

private:
    void buildLayout();
    QWidget *buildContentStack();
    void connectPlayerState();
    void updateLibrary();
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
    QCoro::Task<> openAlbumAfterRatings(Album album, quint64 pick);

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
    BrowseMode m_browseMode = BrowseMode::Home;
    std::optional<QString> m_navigateToProducer;

    quint64 m_albumPicks = 0; // numbers album picks, so a late one never replaces a newer one
    bool m_shown = false;

    NowPlayingBar *m_nowPlayingBar = nullptr;
    QWidget *m_contentStack = nullptr;
    QStackedLayout *m_contentLayers = nullptr;
    LibraryPlaceholder *m_placeholder = nullptr;
    QWidget *m_mainContent = nullptr;
    BrowseTabBar *m_tabBar = nullptr;
    QStackedWidget *m_tabContent = nullptr;
    QPointer<AlbumGridView> m_albumGrid; // while the Albums tab shows
    QPointer<TrackListView> m_trackList; // while the Tracks tab shows
    QWidget *m_lyricsPanel = nullptr;
    QWidget *m_queuePanel = nullptr;
    QWidget *m_oscilloscopeSlot = nullptr;
    TextLabel *m_errorLine = nullptr;
    QWidget *m_fullPlayerLayer = nullptr;
    QShortcut *m_exitFullPlayer = nullptr;
    QPropertyAnimation *m_fullPlayerExit = nullptr;
    QPointer<Sheet> m_setupSheet;
};
