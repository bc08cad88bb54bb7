#pragma once

#include "core/Album.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/WindowViews.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// Where a main window stands: the tab shown, the Albums tab's filter and the album it scrolls to, the
// album page open over the tabs, the producer the Producers tab opens on, the search overlay and its
// text, the full-screen player, the side panels (lyrics, queue), the oscilloscope strip and the first-run
// sheet. It holds no widget: the window follows its signals and the window's views change it through
// its operations. Nothing of it is persisted. Lives on the GUI thread.
//
// Every setter announces its field, even with the value it already has: choosing the tab shown starts it
// afresh, and the album shown set once more is a new value of the same page (a reload). The producer to
// show is not announced: the Producers tab takes it when it is made.
//
// Opening an album reads its ratings first (the loader given); a later opening always wins over an
// earlier one whose ratings arrive late, and nothing opens once this object is gone.
class WindowNavigation : public QObject {
    Q_OBJECT

public:
    // The album with its ratings read; the album as it is when they cannot be read.
    using RatingsLoader = std::function<QCoro::Task<Album>(Album)>;

    explicit WindowNavigation(RatingsLoader loadRatings, QObject *parent = nullptr);

    BrowseMode browseMode() const { return m_browseMode; }
    std::optional<AlbumFilter> albumFilter() const { return m_albumFilter; }
    // The album of the last album page opened from a browse list: the Albums tab scrolls to it.
    std::optional<QString> lastAlbumId() const { return m_lastAlbumId; }
    std::optional<Album> selectedAlbum() const { return m_selectedAlbum; }
    std::optional<QString> navigateToProducer() const { return m_navigateToProducer; }
    bool showSearch() const { return m_showSearch; }
    QString searchText() const { return m_searchText; }
    bool showFullPlayer() const { return m_showFullPlayer; }
    bool showQueue() const { return m_showQueue; }
    bool showLyrics() const { return m_showLyrics; }
    bool showVisualizer() const { return m_showVisualizer; }
    bool showSetup() const { return m_showSetup; }

    void setBrowseMode(BrowseMode mode);
    void setAlbumFilter(const std::optional<AlbumFilter> &filter);
    void setSelectedAlbum(const std::optional<Album> &album);
    void setNavigateToProducer(const std::optional<QString> &name);
    void setShowSearch(bool show);
    void setSearchText(const QString &text);
    void setShowFullPlayer(bool show);
    void setShowQueue(bool show);
    void setShowLyrics(bool show);
    void setShowVisualizer(bool show);
    void setShowSetup(bool show);

    // The producer the Producers tab opens on, handed over once: it is forgotten as it is taken.
    std::optional<QString> takeProducerToShow();

    // An album picked in a browse list: remembered at once for the Albums tab's scroll position, then
    // opened with its ratings.
    void openAlbum(const Album &album);
    // Another album opened from a page or the now-playing bar: opened with its ratings; the Albums tab's
    // scroll position stays.
    void showAlbum(const Album &album);
    // An album picked in the search overlay: opened with its ratings, then the overlay hides (it keeps
    // its text); the Albums tab's scroll position stays.
    void openAlbumFromSearch(const Album &album);
    // The search overlay with a text (an album page's search for a name); a page stays beneath it.
    void openSearch(const QString &text);
    // The album page closes and the Albums tab shows the filter; the tab shown stays.
    void closeAlbumPageWithFilter(const AlbumFilter &filter);
    // The album page closes and the Producers tab opens on that producer.
    void showProducer(const QString &name);
    // A label browser's pick of an album on a label's page: the Albums tab, filtered by that label row
    // (its albums and no others), with that album open.
    void pickLabel(const QString &label, const Album &album);
    // An artist browser's pick of an album of a discography: the Albums tab, unfiltered, with that album
    // open.
    void pickArtist(const Album &album);

Q_SIGNALS:
    void browseModeChanged();
    void albumFilterChanged();
    void lastAlbumIdChanged();
    void selectedAlbumChanged();
    void showSearchChanged();
    void searchTextChanged();
    void showFullPlayerChanged();
    void showQueueChanged();
    void showLyricsChanged();
    void showVisualizerChanged();
    void showSetupChanged();

private:
    enum class AfterOpening { Nothing, HideSearch };
    void openWithRatings(const Album &album, AfterOpening after);
    static QCoro::Task<> openAfterRatings(QPointer<WindowNavigation> self, Album album, quint64 pick,
                                          AfterOpening after);

    RatingsLoader m_loadRatings;
    BrowseMode m_browseMode = WindowViews::homePage ? BrowseMode::Home : BrowseMode::Albums;
    std::optional<AlbumFilter> m_albumFilter;
    std::optional<QString> m_lastAlbumId;
    std::optional<Album> m_selectedAlbum;
    std::optional<QString> m_navigateToProducer;
    bool m_showSearch = false;
    QString m_searchText;
    bool m_showFullPlayer = false;
    bool m_showQueue = false;
    bool m_showLyrics = false;
    bool m_showVisualizer = false;
    bool m_showSetup = false;
    quint64 m_albumPicks = 0; // numbers album openings, so a late one never replaces a newer one
};
