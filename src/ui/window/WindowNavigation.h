#pragma once

#include "core/Album.h"
#include "core/LibraryRows.h"
#include "core/Track.h"
#include "ui/window/AlbumFilter.h"
#include "ui/window/BrowseMode.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// Where a main window stands: the tab shown, the Albums tab's filter and the album it scrolls to, the
// page a browse tab shows in its list's place (the artist, composer, label or producer shown, the Tracks
// tab's track page), the album page open over the tabs, the producer the Producers tab opens on, the
// search overlay and its text, the full-screen player, the side panels (lyrics, queue), the oscilloscope
// strip and the first-run sheet. It holds no widget: the window follows its signals and the window's views
// change it through its operations. Nothing of it is persisted. Lives on the GUI thread.
//
// Every setter announces its field, even with the value it already has: choosing the tab shown starts it
// afresh, and the album shown set once more is a new value of the same page (a reload). The producer to
// show is not announced: the Producers tab takes it when it is made. Choosing a tab, even the one shown,
// closes every browse tab's page, so that a tab always starts on its list: the fields are empty when the
// tab is announced, and each page that was open is announced after it. An album page or the search over
// a tab leaves its page as it is.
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
    // The page each browse tab shows in its list's place; none while it shows its list.
    std::optional<ArtistInfo> selectedArtist() const { return m_selectedArtist; }
    std::optional<ComposerInfo> selectedComposer() const { return m_selectedComposer; }
    std::optional<LabelInfo> selectedLabel() const { return m_selectedLabel; }
    std::optional<QString> selectedProducer() const { return m_selectedProducer; }
    std::optional<Track> selectedTrack() const { return m_selectedTrack; }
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
    void setSelectedArtist(const std::optional<ArtistInfo> &artist);
    void setSelectedComposer(const std::optional<ComposerInfo> &composer);
    void setSelectedLabel(const std::optional<LabelInfo> &label);
    void setSelectedProducer(const std::optional<QString> &name);
    void setSelectedTrack(const std::optional<Track> &track);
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
    void selectedArtistChanged();
    void selectedComposerChanged();
    void selectedLabelChanged();
    void selectedProducerChanged();
    void selectedTrackChanged();
    void showSearchChanged();
    void searchTextChanged();
    void showFullPlayerChanged();
    void showQueueChanged();
    void showLyricsChanged();
    void showVisualizerChanged();
    void showSetupChanged();

private:
    enum class AfterOpening { Nothing, HideSearch };
    using Announcement = void (WindowNavigation::*)();
    QList<Announcement> closeTabPages();
    void openWithRatings(const Album &album, AfterOpening after);
    static QCoro::Task<> openAfterRatings(QPointer<WindowNavigation> self, Album album, quint64 pick,
                                          AfterOpening after);

    RatingsLoader m_loadRatings;
    BrowseMode m_browseMode = BrowseMode::Home;
    std::optional<AlbumFilter> m_albumFilter;
    std::optional<QString> m_lastAlbumId;
    std::optional<Album> m_selectedAlbum;
    std::optional<QString> m_navigateToProducer;
    std::optional<ArtistInfo> m_selectedArtist;
    std::optional<ComposerInfo> m_selectedComposer;
    std::optional<LabelInfo> m_selectedLabel;
    std::optional<QString> m_selectedProducer;
    std::optional<Track> m_selectedTrack;
    bool m_showSearch = false;
    QString m_searchText;
    bool m_showFullPlayer = false;
    bool m_showQueue = false;
    bool m_showLyrics = false;
    bool m_showVisualizer = false;
    bool m_showSetup = false;
    quint64 m_albumPicks = 0; // numbers album openings, so a late one never replaces a newer one
};

// One browse tab's page in the navigation: its field, the field's setter and its announcement.
template <typename Value> struct TabPage {
    std::optional<Value> (WindowNavigation::*shown)() const;
    void (WindowNavigation::*choose)(const std::optional<Value> &);
    void (WindowNavigation::*changed)();
};

namespace TabPages {
inline constexpr TabPage<ArtistInfo> artist{&WindowNavigation::selectedArtist,
                                            &WindowNavigation::setSelectedArtist,
                                            &WindowNavigation::selectedArtistChanged};
inline constexpr TabPage<ComposerInfo> composer{&WindowNavigation::selectedComposer,
                                                &WindowNavigation::setSelectedComposer,
                                                &WindowNavigation::selectedComposerChanged};
inline constexpr TabPage<LabelInfo> label{&WindowNavigation::selectedLabel,
                                          &WindowNavigation::setSelectedLabel,
                                          &WindowNavigation::selectedLabelChanged};
inline constexpr TabPage<QString> producer{&WindowNavigation::selectedProducer,
                                           &WindowNavigation::setSelectedProducer,
                                           &WindowNavigation::selectedProducerChanged};
inline constexpr TabPage<Track> track{&WindowNavigation::selectedTrack, &WindowNavigation::setSelectedTrack,
                                      &WindowNavigation::selectedTrackChanged};
} // namespace TabPages

// Connects a tab's view (one with setPageRequest and showPage, see PageRequest) to its page in the
// navigation: the view's asks for a page set the field, and the view shows what the field holds from
// then on. Answers the view.
template <typename View, typename Value>
View *followPage(WindowNavigation *navigation, const TabPage<Value> &page, View *view)
{
    view->setPageRequest([navigation, choose = page.choose](const std::optional<Value> &value) {
        (navigation->*choose)(value);
    });
    QObject::connect(navigation, page.changed, view,
                     [navigation, view, shown = page.shown] { view->showPage((navigation->*shown)()); });
    return view;
}
