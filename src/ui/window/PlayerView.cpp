/*
 * Builds the window's widget tree once in the constructor, then keeps it in step with two sources.
 * One is WindowNavigation's change signals (tab, filter, album page, panels, search, full player).
 * The other is the player state's library, now-playing, analysis, queue and connection signals.
 * Tab content is torn down and built again on each browse-mode change, and QPointer members let
 * the update methods skip views that no longer exist. The album page is made and deleted as the
 * selected album changes, except when the same album id comes back, where it is refreshed in
 * place.
 */
#include "ui/window/PlayerView.h"

#include "core/AppSettings.h"
#include "core/FreedMemory.h"
#include "core/LibraryModel.h"
#include "core/Text.h"
#include "player/PlayerViewModel.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/LabelListView.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/home/HomeView.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/FocusCue.h"
#include "ui/kit/QueueRequests.h"
#include "ui/kit/Sheet.h"
#include "ui/kit/TextLabel.h"
#include "ui/nowplaying/LyricsView.h"
#include "ui/nowplaying/OscilloscopeView.h"
#include "ui/search/SearchOverlayLayer.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/stats/StatsView.h"
#include "ui/tracks/TrackListView.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/FullPlayerLayer.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/QueueView.h"
#include "ui/window/SidePanel.h"
#include "ui/window/WindowFocus.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Default side-panel widths and the fixed oscilloscope height, in pixels; the panels may shrink to
// minimumPanelWidth() in a narrow window.
constexpr int lyricsPanelWidth = 320;
constexpr int queuePanelWidth = 300;
constexpr int oscilloscopeHeight = 120;
// How long one-album value changes must stop before the Artists tab builds its rows again.
constexpr int browseValuesQuietMs = 1000;

} // namespace

// The order of steps matters. The quiet timer is wired before anything can start it. buildLayout
// creates m_contentStack and m_fullPlayer before WindowFocus is handed them. followNavigation and
// connectPlayerState run before the first update calls, so the initial state is drawn from current
// values and every later change is heard.
PlayerView::PlayerView(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_navigation(new WindowNavigation(
                                     [vm](Album album) { return vm->loadRatings(std::move(album)); }, this))
{
    // Setup stays pending until AppSettings records completion; showEvent reads this flag on the
    // first showing.
    m_navigation->setShowSetup(!AppSettings::shared()->hasCompletedSetup());
    m_browseValuesQuiet.setSingleShot(true);
    m_browseValuesQuiet.setInterval(browseValuesQuietMs);
    connect(&m_browseValuesQuiet, &QTimer::timeout, this, &PlayerView::refreshBrowseValues);
    buildLayout();
    // WindowFocus calls this lambda each time it needs the focus candidates, so pages and tabs
    // made later are included. m_albumPage is null while no page is open.
    m_focus = new WindowFocus(
        this, m_contentStack,
        [this] {
            return QList<QWidget *>{searchOverlay(), m_albumPage, m_tabContent->currentWidget(),
                                    m_placeholder};
        },
        m_fullPlayer);
    FocusCue::coverScrollingViews(this);
    followNavigation();
    connectPlayerState();
    updateLibrary();
    updateOscilloscope();
    updateError();
}

// Sums the track counts into a 64-bit total; an empty list gives 0 albums and 0 tracks.
QString PlayerView::libraryStats(const QList<Album> &albums)
{
    qint64 tracks = 0;
    for (const Album &album : albums)
        tracks += album.tracks.size();
    return Text::albumsAndTracks(albums.size(), tracks);
}

// Layout

void PlayerView::buildLayout()
{
    // One column with no spacing; the widgets added below stack top to bottom in the order they
    // are added.
    auto *column = bareColumn(this, 0);
    // Every view's queue actions come here.
    auto *queue = new QueueRequests(this);
    // Each request signal maps to exactly one PlayQueue slot; only radio goes through the view
    // model instead of the queue.
    PlayQueue *playQueue = m_vm->queue();
    connect(queue, &QueueRequests::fileRequested, playQueue, &PlayQueue::enqueueTrack);
    connect(queue, &QueueRequests::filesRequested, playQueue, &PlayQueue::enqueueFiles);
    connect(queue, &QueueRequests::playFileRequested, playQueue, &PlayQueue::enqueueAndPlay);
    connect(queue, &QueueRequests::albumRequested, playQueue, &PlayQueue::enqueueAlbum);
    connect(queue, &QueueRequests::albumPlayRequested, playQueue, &PlayQueue::playAlbum);
    connect(queue, &QueueRequests::radioRequested, this,
            [this](const Album &album) { m_vm->startRadio(album); });

    WindowNavigation *nav = m_navigation;
    // Turns a WindowNavigation getter/setter pair into a NowPlayingBar::Binding, so the bar can
    // read and flip a panel flag through plain callbacks. For example, bind(&showLyrics,
    // &setShowLyrics) gives a getter calling nav->showLyrics() and a setter calling
    // nav->setShowLyrics(on).
    const auto bind = [nav](bool (WindowNavigation::*shown)() const, void (WindowNavigation::*set)(bool)) {
        return NowPlayingBar::Binding{[nav, shown] { return (nav->*shown)(); },
                                      [nav, set](bool on) { (nav->*set)(on); }};
    };
    const NowPlayingBar::Panels panels{
        bind(&WindowNavigation::showSearch, &WindowNavigation::setShowSearch),
        bind(&WindowNavigation::showLyrics, &WindowNavigation::setShowLyrics),
        bind(&WindowNavigation::showQueue, &WindowNavigation::setShowQueue),
        bind(&WindowNavigation::showVisualizer, &WindowNavigation::setShowVisualizer)};
    // The two extra callbacks open the full-screen player and the playing album's page.
    m_nowPlayingBar = new NowPlayingBar(
        m_vm, panels, [nav] { nav->setShowFullPlayer(true); }, [this] { openPlayingAlbum(); }, this);
    column->addWidget(m_nowPlayingBar);

    column->addWidget(new Divider(this));

    // The content stack gets stretch 1, so spare width goes to it while the panels keep their
    // widths; the row itself takes the column's spare height.
    auto *central = bareRow(0);
    central->addWidget(buildContentStack(), 1);
    // The lyrics panel starts empty: followLyrics adds and removes its LyricsView. The queue panel
    // gets its QueueView once and keeps it.
    m_lyricsPanel = new SidePanel(QStringLiteral("lyricsPanel"), lyricsPanelWidth, minimumPanelWidth(), this);
    m_queuePanel = new SidePanel(QStringLiteral("queuePanel"), queuePanelWidth, minimumPanelWidth(), this);
    m_queuePanel->layout()->addWidget(new QueueView(m_vm, m_queuePanel));
    central->addWidget(m_lyricsPanel);
    central->addWidget(m_queuePanel);
    column->addLayout(central, 1);

    // Hidden until updateOscilloscope finds the visualizer asked for while the state is "play".
    m_oscilloscopeSlot = new OscilloscopeView(SystemColors::color(SystemColor::Green), Qt::black, this);
    m_oscilloscopeSlot->setObjectName(QStringLiteral("oscilloscope"));
    m_oscilloscopeSlot->setFixedHeight(oscilloscopeHeight);
    m_oscilloscopeSlot->hide();
    column->addWidget(m_oscilloscopeSlot);

    // Empty and hidden until updateError finds an error.
    m_errorLine = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Red, this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setContentsMargins(4, 4, 4, 4);
    // A refusal says what to do, which can take more than one line of a narrow window.
    m_errorLine->setWordWrap(true);
    // Selectable, so the message can be copied.
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLine->hide();
    column->addWidget(m_errorLine);

    // The full-screen player lies over the whole column, above everything else.
    m_fullPlayer = new FullPlayerLayer(
        m_vm, [nav] { nav->setShowFullPlayer(false); }, this);
}

// The layers sit in a StackAll QStackedLayout, so the layout hides none of them by itself. Which
// layer shows is set by setVisible in updateCentralVisibility and updateAlbumPageVisibility.
QWidget *PlayerView::buildContentStack()
{
    m_contentStack = new QWidget(this);
    m_contentStack->setObjectName(QStringLiteral("contentStack"));
    m_contentStack->setMinimumWidth(minimumContentWidth());
    // The browse area asks for no width of its own: it takes what the open panels leave.
    m_contentStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_contentLayers = new QStackedLayout(m_contentStack);
    m_contentLayers->setStackingMode(QStackedLayout::StackAll);

    // First layer: the placeholder, shown only while the library is empty.
    m_placeholder = new LibraryPlaceholder(m_vm, m_contentStack);
    connect(m_placeholder, &LibraryPlaceholder::loadRequested, this, [this] { m_vm->loadLibrary(); });
    connect(m_placeholder, &LibraryPlaceholder::settingsRequested, this, &PlayerView::settingsRequested);
    m_contentLayers->addWidget(m_placeholder);

    m_mainContent = new QWidget(m_contentStack);
    m_mainContent->setObjectName(QStringLiteral("mainContent"));
    auto *main = bareColumn(m_mainContent, 0);
    // Both tab-bar requests go straight to WindowNavigation; this view reacts only to the
    // navigation signals that follow.
    m_tabBar = new BrowseTabBar(m_mainContent);
    connect(m_tabBar, &BrowseTabBar::modeClicked, m_navigation, &WindowNavigation::setBrowseMode);
    connect(m_tabBar, &BrowseTabBar::clearFilterClicked, m_navigation,
            [nav = m_navigation] { nav->setAlbumFilter(std::nullopt); });
    main->addWidget(m_tabBar);
    m_tabContent = new QStackedWidget(m_mainContent);
    main->addWidget(m_tabContent, 1);
    m_contentLayers->addWidget(m_mainContent);

    // The search callbacks only change WindowNavigation. The overlay layer is given the layer
    // stack itself, not a single widget.
    SearchView::Callbacks search;
    WindowNavigation *nav = m_navigation;
    search.onSelectAlbum = [nav](const Album &album) { nav->openAlbumFromSearch(album); };
    search.onDismiss = [nav] { nav->setShowSearch(false); };
    search.onSearchTextEdited = [nav](const QString &text) { nav->setSearchText(text); };
    m_searchLayer = new SearchOverlayLayer(m_vm, m_contentLayers, std::move(search), this);

    // The first tab is built here, so m_tabContent holds a view from construction on.
    rebuildTabContent();
    return m_contentStack;
}

// Returns a new widget without a parent; rebuildTabContent adds it to m_tabContent, which then
// owns it. Views that the update methods refresh later are also kept in a QPointer, which becomes
// null when the old tab is deleted. A mode not handled below yields an empty QWidget.
QWidget *PlayerView::makeTabContent(BrowseMode mode)
{
    // Each tab's view is built anew when the tab is selected, so it starts from its initial state.
    WindowNavigation *nav = m_navigation;
    const auto openAlbum = [nav](const Album &album) { nav->openAlbum(album); };
    // The grid shows the library filtered by the current album filter, marks the playing album,
    // and scrolls to the last opened album.
    if (mode == BrowseMode::Albums) {
        m_albumGrid = new AlbumGridView(AlbumFilters::filtered(m_vm->library()->albums(), nav->albumFilter()),
                                        m_vm->nowPlaying()->currentAlbum(), openAlbum, nav->lastAlbumId());
        return m_albumGrid;
    }
    if (mode == BrowseMode::Smart)
        return new SmartPlaylistView(m_vm);
    if (mode == BrowseMode::Home)
        return new HomeView(m_vm, openAlbum);
    if (mode == BrowseMode::Tracks) {
        m_trackList = followPage(nav, TabPages::track, makeTrackList());
        return m_trackList;
    }
    if (mode == BrowseMode::Stats)
        return new StatsView(m_vm);
    // One library snapshot is shared by the list tabs below.
    const QList<Album> albums = m_vm->library()->albums();
    if (mode == BrowseMode::Artists) {
        const auto pickArtist = [nav](const ArtistInfo &, const Album &album) { nav->pickArtist(album); };
        m_artistList = followPage(nav, TabPages::artist, new ArtistListView(albums, pickArtist));
        return m_artistList;
    }
    if (mode == BrowseMode::Labels) {
        const auto pickLabel = [nav](const LabelInfo &label, const Album &album) {
            nav->pickLabel(label.name, album);
        };
        m_labelList = followPage(nav, TabPages::label, new LabelListView(albums, pickLabel));
        return m_labelList;
    }
    if (mode == BrowseMode::Composers) {
        m_composerList = followPage(nav, TabPages::composer, new ComposerListView(albums));
        return m_composerList;
    }
    if (mode == BrowseMode::Producers) {
        // The Producers tab takes the name once, when it comes on screen.
        m_producerList = followPage(nav, TabPages::producer,
                                    new ProducerListView(albums, openAlbum, nav->takeProducerToShow()));
        return m_producerList;
    }
    return new QWidget;
}

// Flattens every album's tracks with LibraryModel::allTracks and also passes the album list, so a
// track row can open its album.
TrackListView *PlayerView::makeTrackList()
{
    const QList<Album> albums = m_vm->library()->albums();
    TrackListView::Inputs inputs;
    inputs.tracks = LibraryModel::allTracks(albums);
    inputs.allAlbums = albums;
    inputs.onSelectAlbum = [nav = m_navigation](const Album &album) { nav->openAlbum(album); };
    return new TrackListView(std::move(inputs));
}

// The staleness flag is cleared first because the new view reads the current library; a pending
// refreshBrowseValues then has nothing to do.
void PlayerView::rebuildTabContent()
{
    m_browseValuesStale = false; // the new tab reads the library as it is
    // Disconnecting from m_navigation stops page signals from reaching a widget that only waits
    // for deletion. deleteLater defers that deletion to the event loop, so an old tab still on the
    // call stack is not destroyed under it.
    while (m_tabContent->count() > 0) {
        QWidget *old = m_tabContent->widget(0);
        m_tabContent->removeWidget(old);
        disconnect(m_navigation, nullptr, old, nullptr); // it shows no page of the tab chosen
        old->deleteLater();
        FreedMemory::giveBackSoon();
    }
    const BrowseMode mode = m_navigation->browseMode();
    QWidget *content = makeTabContent(mode);
    // The tab's object name is "tab:" followed by the mode's raw value.
    content->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
    m_tabContent->addWidget(content);
}

// Player state

void PlayerView::connectPlayerState()
{
    // A whole-library change refreshes every live view; a single album's change goes through
    // updateAlbumValues with that album's index.
    connect(m_vm->library(), &LibraryStore::albumsChanged, this, &PlayerView::updateLibrary);
    connect(m_vm->library(), &LibraryStore::albumChanged, this, &PlayerView::updateAlbumValues);
    // The now-playing changes below reach only the views that exist at that moment; null QPointers
    // are skipped.
    connect(m_vm->nowPlaying(), &NowPlaying::currentAlbumChanged, this, [this] {
        if (m_albumGrid)
            m_albumGrid->setCurrentAlbum(m_vm->nowPlaying()->currentAlbum());
        if (m_albumPage)
            m_albumPage->setCurrentAlbumTitle(m_vm->nowPlaying()->currentAlbum());
    });
    connect(m_vm->nowPlaying(), &NowPlaying::currentFileChanged, this, [this] {
        if (m_albumPage)
            m_albumPage->setCurrentFile(m_vm->nowPlaying()->currentFile());
    });
    connect(m_vm->nowPlaying(), &NowPlaying::currentPosChanged, this, [this] {
        if (m_albumPage)
            m_albumPage->setCurrentPos(m_vm->nowPlaying()->currentPos());
    });
    // The playing file's DR goes to the DR cache alone: it may complete the values of an edition that the
    // album page shows.
    connect(m_vm->analysis(), &PlayerAnalysis::currentTrackDRChanged, this, [this] {
        // Only a DR value that tests true makes the page recall its edition DRs; a cleared value
        // does nothing.
        if (m_albumPage && m_vm->analysis()->currentTrackDR())
            m_albumPage->recallEditionDRs();
    });
    connect(m_vm->library(), &LibraryStore::preferredFilesChanged, this, [this] {
        if (m_albumPage)
            m_albumPage->setPreferredFiles(m_vm->library()->preferredFiles());
    });
    // Both error sources feed the one error line, and updateError picks which message it shows.
    connect(m_vm->nowPlaying(), &NowPlaying::stateChanged, this, &PlayerView::updateOscilloscope);
    connect(m_vm->connection(), &PlayerConnection::errorChanged, this, &PlayerView::updateError);
    connect(m_vm->queue(), &PlayQueue::queueErrorChanged, this, &PlayerView::updateError);
}

// A full refresh: every live tab view takes the new album list, so the debounced per-album refresh
// is no longer needed and its flag is cleared. If the timer fires later, refreshBrowseValues
// returns at once.
void PlayerView::updateLibrary()
{
    m_browseValuesStale = false;
    updateAlbumGrid();
    if (m_trackList)
        m_trackList->setLibrary(LibraryModel::allTracks(m_vm->library()->albums()),
                                m_vm->library()->albums());
    if (m_artistList)
        m_artistList->setAlbums(m_vm->library()->albums());
    if (m_composerList)
        m_composerList->setAlbums(m_vm->library()->albums());
    if (m_labelList)
        m_labelList->setAlbums(m_vm->library()->albums());
    if (m_producerList)
        m_producerList->setAlbums(m_vm->library()->albums());
    if (m_albumPage)
        m_albumPage->setAllAlbums(m_vm->library()->albums());
    updateTabBar();
    updateCentralVisibility();
}

// One album took new DR values or ratings (a DR scan delivers them one at a time): the page and the
// Tracks tab follow at once, in place. The Artists tab (the album grid shows none of these values) keeps
// the albums a pick hands on, and the Composers tab shows the tracks' DR; they build their rows again once
// the values have stopped coming for a moment, not per value, and not while the page or the search covers
// them: they catch up when they show again.
void PlayerView::updateAlbumValues(qsizetype index)
{
    // The page and the track list update only the album at `index`. The Artists and Composers
    // lists only get the flag and a restarted timer. For example, a scan delivering 10 albums 200
    // ms apart keeps restarting the 1000 ms timer, so those lists rebuild once, 1000 ms after the
    // last album.
    if (m_albumPage)
        m_albumPage->setAlbumValuesAt(m_vm->library()->albums(), index);
    if (m_trackList)
        m_trackList->setAlbumValuesAt(m_vm->library()->albums(), index);
    m_browseValuesStale = true;
    m_browseValuesQuiet.start();
}

void PlayerView::refreshBrowseValues()
{
    // Runs from the timer and from updateCentralVisibility. It returns while nothing is stale and
    // while the browse area is hidden; showing it again calls this once more. It also returns
    // while the timer still runs, so a showing in the middle of a burst waits for the quiet.
    if (!m_browseValuesStale || m_mainContent->isHidden() || m_browseValuesQuiet.isActive())
        return;
    m_browseValuesStale = false;
    if (m_artistList)
        m_artistList->setAlbums(m_vm->library()->albums());
    if (m_composerList)
        m_composerList->setAlbums(m_vm->library()->albums());
}

void PlayerView::updateAlbumGrid()
{
    // Always filters the whole current library, so filter changes and library changes take the
    // same path.
    if (m_albumGrid)
        m_albumGrid->setAlbums(
            AlbumFilters::filtered(m_vm->library()->albums(), m_navigation->albumFilter()));
}

void PlayerView::updateTabBar()
{
    // The Composers tab shows only when some album has composers. The filter chip shows only on
    // the Albums tab, so a filter kept while another tab is open is not displayed.
    const BrowseMode mode = m_navigation->browseMode();
    m_tabBar->setSelectedMode(mode);
    m_tabBar->setComposersShown(LibraryModel::hasComposers(m_vm->library()->albums()));
    m_tabBar->setFilterChip(mode == BrowseMode::Albums ? m_navigation->albumFilter() : std::nullopt);
    m_tabBar->setCaption(libraryStats(m_vm->library()->albums()));
}

void PlayerView::updateCentralVisibility()
{
    // For example, a non-empty library with an album page open hides both the placeholder and the
    // main content; closing the page shows the main content again.
    const bool empty = m_vm->library()->albums().isEmpty();
    m_placeholder->setVisible(empty);
    // Hidden, not removed, under an album page or the search: the browse views keep their state.
    const bool covered = m_navigation->selectedAlbum() || m_navigation->showSearch();
    m_mainContent->setVisible(!empty && !covered);
    m_lyricsPanel->setVisible(m_navigation->showLyrics());
    m_queuePanel->setVisible(m_navigation->showQueue());
    // Called after most navigation changes, so here refreshBrowseValues gets its chance to catch
    // up when the browse area shows again.
    refreshBrowseValues();
}

void PlayerView::updateOscilloscope()
{
    // The state must equal "play" exactly: paused or stopped hides the strip even while the
    // visualizer is on.
    m_oscilloscopeSlot->setVisible(m_navigation->showVisualizer() &&
                                   m_vm->nowPlaying()->state() == QLatin1String("play"));
}

void PlayerView::updateError()
{
    // MPD's own trouble first; a request that could not fill the queue stays until the next one.
    const std::optional<QString> error =
        m_vm->connection()->error() ? m_vm->connection()->error() : m_vm->queue()->queueError();
    m_errorLine->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value());
}

// Navigation

void PlayerView::followNavigation()
{
    // Each handler redraws only what its flag affects. A browse-mode change updates the tab bar
    // before the content is rebuilt.
    WindowNavigation *nav = m_navigation;
    const auto toggles = [this] { m_nowPlayingBar->updateToggles(); };
    connect(nav, &WindowNavigation::browseModeChanged, this, [this] {
        updateTabBar();
        rebuildTabContent();
    });
    connect(nav, &WindowNavigation::albumFilterChanged, this, [this] {
        updateAlbumGrid();
        updateTabBar();
    });
    connect(nav, &WindowNavigation::lastAlbumIdChanged, this, [this] {
        if (m_albumGrid)
            m_albumGrid->setScrollToAlbumId(m_navigation->lastAlbumId());
    });
    // The page is replaced or removed before the browse area's visibility is worked out again.
    connect(nav, &WindowNavigation::selectedAlbumChanged, this, [this] {
        updateAlbumPage();
        updateCentralVisibility();
    });
    connect(nav, &WindowNavigation::showQueueChanged, this, &PlayerView::updateCentralVisibility);
    connect(nav, &WindowNavigation::showLyricsChanged, this, &PlayerView::followLyrics);
    connect(nav, &WindowNavigation::showVisualizerChanged, this, &PlayerView::updateOscilloscope);
    connect(nav, &WindowNavigation::showSearchChanged, this, &PlayerView::followSearch);
    connect(nav, &WindowNavigation::searchTextChanged, this,
            [this] { m_searchLayer->update(m_navigation->showSearch(), m_navigation->searchText()); });
    connect(nav, &WindowNavigation::showFullPlayerChanged, this,
            [this] { m_fullPlayer->setOpen(m_navigation->showFullPlayer()); });
    // Each of the four panel signals also gets a second connection to the toggle refresh. Qt calls
    // slots in connection order, so the specific handlers above run first.
    for (const auto panel : {&WindowNavigation::showQueueChanged, &WindowNavigation::showLyricsChanged,
                             &WindowNavigation::showVisualizerChanged, &WindowNavigation::showSearchChanged})
        connect(nav, panel, this, toggles);
}

void PlayerView::followLyrics()
{
    // The panel's view is created when shown and deleted when hidden, so reopening the panel looks
    // the lyrics up afresh.
    const bool show = m_navigation->showLyrics();
    // Each showing is a new panel, which looks the lyrics up again.
    if (show && !m_lyricsView) {
        m_lyricsView = new LyricsView(m_vm, m_lyricsPanel);
        m_lyricsPanel->layout()->addWidget(m_lyricsView);
    } else if (!show) {
        // Hidden before it goes, so that a focus inside it moves to the page.
        m_lyricsPanel->hide();
        // Deleting through the QPointer leaves m_lyricsView null, so the next showing creates a
        // new view; a second hide deletes nothing.
        delete m_lyricsView;
    }
    // The panel's own visibility comes from updateCentralVisibility.
    updateCentralVisibility();
}

void PlayerView::followSearch()
{
    // The page is hidden or shown first, then the browse area, then the overlay takes the current
    // text.
    updateAlbumPageVisibility();
    updateCentralVisibility();
    m_searchLayer->update(m_navigation->showSearch(), m_navigation->searchText());
}

QWidget *PlayerView::searchOverlay() const
{
    return m_searchLayer->view();
}

// Album pages

void PlayerView::openPlayingAlbum()
{
    if (const std::optional<Album> playing = m_vm->library()->currentPlayingAlbum())
        m_navigation->showAlbum(*playing);
}

void PlayerView::updateAlbumPage()
{
    // Three cases. The same album id is refreshed in place. A different album, or none, removes
    // and deletes the old page. A new page is then made if an album is selected.
    const std::optional<Album> selected = m_navigation->selectedAlbum();
    if (selected && m_albumPage && m_albumPage->album().id == selected->id) {
        // The same album again (the reload after a database update): the same page takes the new value.
        *m_pageAlbum = *selected;
        m_albumPage->setAlbum(*selected);
        return;
    }
    if (m_albumPage) {
        m_contentLayers->removeWidget(m_albumPage);
        m_albumPage->hide();
        m_albumPage->deleteLater(); // the request may come from the page itself
        FreedMemory::giveBackSoon();
    }
    m_albumPage = nullptr;
    m_pageAlbum.reset();
    if (!selected)
        return;
    // Each page gets its own shared album, so an old page's callbacks never see the new page's
    // album.
    m_pageAlbum = std::make_shared<Album>(*selected);
    AlbumDetailView::Inputs inputs;
    inputs.album = *selected;
    inputs.allAlbums = m_vm->library()->albums();
    inputs.currentPos = m_vm->nowPlaying()->currentPos();
    inputs.currentAlbumTitle = m_vm->nowPlaying()->currentAlbum();
    inputs.currentFile = m_vm->nowPlaying()->currentFile();
    inputs.actions = albumPageActions(m_pageAlbum);
    inputs.preferredFiles = m_vm->library()->preferredFiles();
    // Made in the content stack, where the search overlay stays above it.
    m_albumPage = new AlbumDetailView(std::move(inputs), m_contentStack);
    m_contentLayers->addWidget(m_albumPage);
    // Applies the search state at once, so a page opened while the search shows starts hidden.
    updateAlbumPageVisibility();
}

void PlayerView::updateAlbumPageVisibility()
{
    // Under a shown search the page stays in place, hidden and inert.
    if (m_albumPage)
        m_albumPage->setVisible(!m_navigation->showSearch());
}

AlbumDetailView::Actions PlayerView::albumPageActions(std::shared_ptr<const Album> pageAlbum)
{
    // The callbacks capture nav, analysis or this, never the page itself. pageAlbum is captured as
    // a shared_ptr, so onUpdateDB reads whatever the album holds when it runs.
    AlbumDetailView::Actions actions;
    actions.versionCountFor = [this](const Track &track) { return m_vm->library()->versionCount(track); };
    actions.onSetPreferred = [this](const QString &file) { m_vm->plays()->preferFile(file); };
    WindowNavigation *nav = m_navigation;
    actions.onBack = [nav] { nav->setSelectedAlbum(std::nullopt); };
    actions.onSetRating = [this](const Track &track, int rating) { m_vm->setRating(track, rating); };
    // Turns an AlbumFilter factory into a callback. For example, onSelectGenre("Jazz") closes the
    // page with AlbumFilter::genre("Jazz").
    const auto filterBy = [nav](AlbumFilter (*filter)(const QString &)) {
        return [nav, filter](const QString &value) { nav->closeAlbumPageWithFilter(filter(value)); };
    };
    actions.onSelectGenre = filterBy(&AlbumFilter::genre);
    actions.onSearch = [nav](const QString &text) { nav->openSearch(text); };
    actions.onSelectLabel = filterBy(&AlbumFilter::label);
    actions.onSelectCountry = filterBy(&AlbumFilter::country);
    actions.onSelectFormat = filterBy(&AlbumFilter::format);
    actions.onSelectProducer = [nav](const QString &name) { nav->showProducer(name); };
    // Coroutines of objects that outlive the page, so that nothing they use lives in a callback that may go
    // away while they wait.
    PlayerAnalysis *analysis = m_vm->analysis();
    actions.onScanDR = [analysis](int albumIdx) { return analysis->scanDR14ForAlbum(albumIdx); };
    actions.onRecallDR = [analysis](int albumIdx) { return analysis->recallDR14ForAlbum(albumIdx); };
    // The page goes in as a QPointer taken at call time, so the coroutine can tell whether the
    // page was closed or replaced; *pageAlbum copies the album before any waiting.
    actions.onUpdateDB = [this, pageAlbum](QString path) {
        return updateDBAndReload(std::move(path), *pageAlbum, m_albumPage);
    };
    actions.onOpenAlbum = [nav](const Album &album) { nav->showAlbum(album); };
    return actions;
}

QCoro::Task<> PlayerView::updateDBAndReload(QString path, Album pageAlbum, QPointer<AlbumDetailView> page)
{
    // self becomes null if the view is destroyed during either await, so every member access after
    // an await goes through self.
    QPointer<PlayerView> self(this);
    co_await m_vm->updateDB(path);
    if (!self)
        co_return;
    const QList<Album> albums = self->m_vm->library()->albums();
    // The updated album is found again by folder; if no album has that folder after the update,
    // nothing happens.
    const auto reloaded = std::find_if(albums.cbegin(), albums.cend(),
                                       [&](const Album &album) { return album.folder == pageAlbum.folder; });
    if (reloaded == albums.cend())
        co_return;
    // Ratings are loaded into the reloaded album before it replaces the selection.
    Album rated = co_await self->m_vm->loadRatings(*reloaded);
    // Only while the window still shows this album's page: a closed or replaced page opens nothing.
    if (!self || !page || self->m_albumPage != page)
        co_return;
    self->m_navigation->setSelectedAlbum(rated);
}

// Showing

void PlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first showing offers the sheet; m_shown stops later showings from offering it
    // again.
    if (m_shown)
        return;
    m_shown = true;
    if (m_navigation->showSetup())
        presentFirstRunSheet();
}

bool PlayerView::focusNextPrevChild(bool next)
{
    // WindowFocus gets the first say; Qt's default tab chain runs only when it declines.
    return m_focus->moveFocus(next) || QWidget::focusNextPrevChild(next);
}

QSize PlayerView::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    // For example, a layout minimum of 450 px becomes 600, while 700 stays 700; the height stays
    // as Qt computed it.
    size.setWidth(std::max(size.width(), 600));
    return size;
}

void PlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the full-screen layer sized to the window once the base class has handled the resize.
    m_fullPlayer->followWindowSize();
}

// First run

QWidget *PlayerView::createFirstRunView(std::function<void()> onComplete)
{
    return new FirstRunSetupView(std::move(onComplete));
}

void PlayerView::presentFirstRunSheet()
{
    // The completion callback holds a QPointer, so a wizard that finishes after the view is gone
    // does nothing.
    QWidget *wizard = createFirstRunView([self = QPointer<PlayerView>(this)] {
        if (self)
            self->finishFirstRun();
    });
    if (!wizard)
        return;
    // Only code can close this sheet, which finishFirstRun does.
    m_setupSheet = Sheet::present(this, wizard, Sheet::Dismissal::OnlyByCode);
}

void PlayerView::finishFirstRun()
{
    // The setup flag is cleared before the sheet goes. The sheet is dismissed only if its QPointer
    // still holds it.
    m_navigation->setShowSetup(false);
    if (m_setupSheet)
        m_setupSheet->dismiss();
    m_vm->reconnect();
}
