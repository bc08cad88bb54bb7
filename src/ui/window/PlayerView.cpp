#include "ui/window/PlayerView.h"

#include "core/AppSettings.h"
#include "core/FreedMemory.h"
#include "core/LibraryModel.h"
#include "player/PlayerViewModel.h"
#include "ui/albums/AlbumGridView.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/LabelListView.h"
#include "ui/browsers/ProducerListView.h"
#include "ui/home/HomeView.h"
#include "ui/kit/BareLayouts.h"
#include "ui/kit/Divider.h"
#include "ui/kit/Sheet.h"
#include "ui/kit/TextLabel.h"
#include "ui/nowplaying/LyricsView.h"
#include "ui/nowplaying/NowPlayingFullView.h"
#include "ui/nowplaying/OscilloscopeView.h"
#include "ui/search/SearchOverlayLayer.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/smart/SmartPlaylistView.h"
#include "ui/stats/StatsView.h"
#include "ui/tracks/TrackListView.h"
#include "ui/window/BrowseTabBar.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/NowPlayingBar.h"
#include "ui/window/QueueView.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <algorithm>

namespace {

constexpr int lyricsPanelWidth = 320;
constexpr int queuePanelWidth = 300;
constexpr int oscilloscopeHeight = 120;
// How long one-album value changes must stop before the Artists tab builds its rows again.
constexpr int browseValuesQuietMs = 1000;

// A side panel of the central row: it asks for its own width and never takes more, but gives way (down to
// minimumPanelWidth) when the window is too narrow for it beside the browse area, so that opening a panel
// never makes the window grow.
class SidePanel : public QWidget {
public:
    SidePanel(int width, QWidget *parent) : QWidget(parent), m_width(width)
    {
        setMaximumWidth(width);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return QSize(m_width, QWidget::sizeHint().height()); }
    QSize minimumSizeHint() const override
    {
        return QSize(PlayerView::minimumPanelWidth(), QWidget::minimumSizeHint().height());
    }

private:
    int m_width;
};

QWidget *panelSlot(const QString &name, int width, QWidget *parent)
{
    auto *panel = new SidePanel(width, parent);
    panel->setObjectName(name);
    panel->hide();
    return panel;
}

// Whether the composer browser would list anyone: some track carries a composer.
bool hasComposers(const QList<Album> &albums)
{
    return std::any_of(albums.cbegin(), albums.cend(), [](const Album &album) {
        return std::any_of(album.tracks.cbegin(), album.tracks.cend(),
                           [](const Track &track) { return !track.composer.isEmpty(); });
    });
}

} // namespace

PlayerView::PlayerView(PlayerViewModel *vm, QWidget *parent)
    : QWidget(parent), m_vm(vm), m_showSetup(!AppSettings::shared()->hasCompletedSetup())
{
    m_browseValuesQuiet.setSingleShot(true);
    m_browseValuesQuiet.setInterval(browseValuesQuietMs);
    connect(&m_browseValuesQuiet, &QTimer::timeout, this, &PlayerView::refreshBrowseValues);
    buildLayout();
    connectPlayerState();
    updateLibrary();
    updateOscilloscope();
    updateError();
}

QList<Album> PlayerView::filteredAlbums(const QList<Album> &albums, const std::optional<AlbumFilter> &filter)
{
    return AlbumFilters::filtered(albums, filter);
}

QString PlayerView::libraryStats(const QList<Album> &albums)
{
    qint64 tracks = 0;
    for (const Album &album : albums)
        tracks += album.tracks.size();
    return QStringLiteral("%1 albums \u00b7 %2 tracks").arg(albums.size()).arg(tracks);
}

// Layout

void PlayerView::buildLayout()
{
    auto *column = bareColumn(this, 0);

    const auto bind = [this](bool PlayerView::*flag, void (PlayerView::*set)(bool)) {
        return NowPlayingBar::Binding{[this, flag] { return this->*flag; },
                                      [this, set](bool on) { (this->*set)(on); }};
    };
    const NowPlayingBar::Panels panels{bind(&PlayerView::m_showSearch, &PlayerView::setShowSearch),
                                       bind(&PlayerView::m_showLyrics, &PlayerView::setShowLyrics),
                                       bind(&PlayerView::m_showQueue, &PlayerView::setShowQueue),
                                       bind(&PlayerView::m_showVisualizer, &PlayerView::setShowVisualizer)};
    m_nowPlayingBar = new NowPlayingBar(
        m_vm, panels, [this] { setShowFullPlayer(true); }, [this] { openPlayingAlbum(); }, this);
    column->addWidget(m_nowPlayingBar);

    auto *divider = new Divider(this);
    column->addWidget(divider);

    auto *central = bareRow(0);
    central->addWidget(buildContentStack(), 1);
    m_lyricsPanel = panelSlot(QStringLiteral("lyricsPanel"), lyricsPanelWidth, this);
    (new QVBoxLayout(m_lyricsPanel))->setContentsMargins(0, 0, 0, 0);
    m_queuePanel = panelSlot(QStringLiteral("queuePanel"), queuePanelWidth, this);
    auto *queueLayout = bareColumn(m_queuePanel);
    queueLayout->addWidget(new QueueView(m_vm, m_queuePanel));
    central->addWidget(m_lyricsPanel);
    central->addWidget(m_queuePanel);
    column->addLayout(central, 1);

    m_oscilloscopeSlot = new OscilloscopeView(SystemColors::color(SystemColor::Green), Qt::black, this);
    m_oscilloscopeSlot->setObjectName(QStringLiteral("oscilloscope"));
    m_oscilloscopeSlot->setFixedHeight(oscilloscopeHeight);
    m_oscilloscopeSlot->hide();
    column->addWidget(m_oscilloscopeSlot);

    m_errorLine = new TextLabel({}, TextStyle::Caption, {}, SystemColor::Red, this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setContentsMargins(4, 4, 4, 4);
    // A refusal says what to do, which can take more than one line of a narrow window.
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLine->hide();
    column->addWidget(m_errorLine);

    // The full-screen player lies over the whole column, above everything else.
    m_fullPlayerLayer = new QWidget(this);
    m_fullPlayerLayer->setObjectName(QStringLiteral("fullPlayer"));
    m_fullPlayerLayer->setAutoFillBackground(true);
    // The full-screen player covers the layer and paints every pixel of it: filling the layer first would
    // only add a copy of the whole window to every frame of its cross-fades.
    m_fullPlayerLayer->setAttribute(Qt::WA_OpaquePaintEvent);
    m_fullPlayerLayer->hide();
    bareColumn(m_fullPlayerLayer);
    m_fullPlayerEnter = new QPropertyAnimation(m_fullPlayerLayer, "pos", this);
    m_fullPlayerExit = new QPropertyAnimation(m_fullPlayerLayer, "pos", this);
    for (QPropertyAnimation *move : {m_fullPlayerEnter, m_fullPlayerExit}) {
        move->setDuration(250);
        move->setEasingCurve(QEasingCurve::InOutQuad);
    }
    connect(m_fullPlayerExit, &QPropertyAnimation::finished, this, [this] {
        m_fullPlayerLayer->hide();
        delete m_fullPlayerView;
        FreedMemory::giveBackSoon();
    });
    m_exitFullPlayer = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_exitFullPlayer->setEnabled(false);
    connect(m_exitFullPlayer, &QShortcut::activated, this, [this] { setShowFullPlayer(false); });
}

QWidget *PlayerView::buildContentStack()
{
    m_contentStack = new QWidget(this);
    m_contentStack->setObjectName(QStringLiteral("contentStack"));
    m_contentStack->setMinimumWidth(minimumContentWidth());
    // The browse area asks for no width of its own: it takes what the open panels leave.
    m_contentStack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_contentLayers = new QStackedLayout(m_contentStack);
    m_contentLayers->setStackingMode(QStackedLayout::StackAll);

    m_placeholder = new LibraryPlaceholder(m_vm, m_contentStack);
    connect(m_placeholder, &LibraryPlaceholder::loadRequested, this, &PlayerView::loadLibrary);
    connect(m_placeholder, &LibraryPlaceholder::settingsRequested, this, &PlayerView::settingsRequested);
    m_contentLayers->addWidget(m_placeholder);

    m_mainContent = new QWidget(m_contentStack);
    m_mainContent->setObjectName(QStringLiteral("mainContent"));
    auto *main = bareColumn(m_mainContent, 0);
    m_tabBar = new BrowseTabBar(m_mainContent);
    connect(m_tabBar, &BrowseTabBar::modeClicked, this, &PlayerView::setBrowseMode);
    connect(m_tabBar, &BrowseTabBar::clearFilterClicked, this, [this] { setAlbumFilter(std::nullopt); });
    main->addWidget(m_tabBar);
    m_tabContent = new QStackedWidget(m_mainContent);
    main->addWidget(m_tabContent, 1);
    m_contentLayers->addWidget(m_mainContent);

    SearchView::Callbacks search;
    search.onSelectAlbum = [this](const Album &album) { openAlbumFromSearch(album); };
    search.onPlayTrack = [this](const Track &track) { playFile(track.file); };
    search.onEnqueueTrack = [this](const Track &track) { enqueueFile(track.file); };
    search.onDismiss = [this] { setShowSearch(false); };
    search.onSearchTextEdited = [this](const QString &text) { setSearchText(text); };
    m_searchLayer = new SearchOverlayLayer(m_vm, m_contentLayers, std::move(search), this);

    rebuildTabContent();
    return m_contentStack;
}

QWidget *PlayerView::makeTabContent(BrowseMode mode)
{
    // Each tab's view is built anew when the tab is selected, so it starts from its initial state.
    if (mode == BrowseMode::Albums) {
        m_albumGrid = new AlbumGridView(
            filteredAlbums(m_vm->library()->albums(), m_albumFilter), m_vm->nowPlaying()->currentAlbum(),
            [this](const Album &album) { openAlbum(album); }, m_lastAlbumId);
        m_albumGrid->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return m_albumGrid;
    }
    if (mode == BrowseMode::Smart) {
        auto *smart = new SmartPlaylistView(m_vm, [this](const QString &file) { playFile(file); });
        smart->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return smart;
    }
    if (mode == BrowseMode::Home) {
        auto *home = new HomeView(m_vm, [this](const Album &album) { openAlbum(album); });
        home->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return home;
    }
    if (mode == BrowseMode::Tracks) {
        m_trackList = makeTrackList();
        m_trackList->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return m_trackList;
    }
    if (mode == BrowseMode::Stats) {
        auto *stats = new StatsView(m_vm, [this](const QString &file) { playFile(file); });
        stats->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return stats;
    }
    if (mode == BrowseMode::Artists) {
        // Nothing in the artist browser plays a file; it gets no way to.
        m_artistList =
            new ArtistListView(m_vm->library()->albums(),
                               [this](const ArtistInfo &, const Album &album) { pickArtist(album); }, {});
        m_artistList->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return m_artistList;
    }
    if (mode == BrowseMode::Labels) {
        // Nothing in the label browser plays a file; it gets no way to.
        m_labelList = new LabelListView(
            m_vm->library()->albums(),
            [this](const LabelInfo &label, const Album &album) { pickLabel(label, album); }, {});
        m_labelList->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return m_labelList;
    }
    if (mode == BrowseMode::Composers) {
        m_composerList = new ComposerListView(m_vm->library()->albums(),
                                              [this](const Track &track) { playFile(track.file); });
        m_composerList->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return m_composerList;
    }
    if (mode == BrowseMode::Producers) {
        // The Producers tab takes the name once, when it comes on screen. Nothing in the producer
        // browser plays a file; it gets no way to.
        auto *producers = new ProducerListView(
            m_vm->library()->albums(), [this](const Album &album) { openAlbum(album); }, {},
            m_navigateToProducer);
        m_navigateToProducer.reset();
        producers->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
        return producers;
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("tab:") + BrowseModes::rawValue(mode));
    return content;
}

TrackListView *PlayerView::makeTrackList()
{
    const QList<Album> albums = m_vm->library()->albums();
    TrackListView::Inputs inputs;
    inputs.tracks = LibraryModel::allTracks(albums);
    inputs.allAlbums = albums;
    inputs.onPlay = [this](const Track &track) { playFile(track.file); };
    inputs.onPlayFile = [this](const QString &file) { playFile(file); };
    inputs.onSelectAlbum = [this](const Album &album) { openAlbum(album); };
    inputs.onEnqueue = [this](const Track &track) { enqueueFile(track.file); };
    return new TrackListView(std::move(inputs));
}

void PlayerView::rebuildTabContent()
{
    m_browseValuesStale = false; // the new tab reads the library as it is
    while (m_tabContent->count() > 0) {
        QWidget *old = m_tabContent->widget(0);
        m_tabContent->removeWidget(old);
        old->deleteLater();
        FreedMemory::giveBackSoon();
    }
    m_tabContent->addWidget(makeTabContent(m_browseMode));
}

// Player state

void PlayerView::connectPlayerState()
{
    connect(m_vm->library(), &LibraryStore::albumsChanged, this, &PlayerView::updateLibrary);
    connect(m_vm->library(), &LibraryStore::albumChanged, this, &PlayerView::updateAlbumValues);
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
    connect(m_vm->library(), &LibraryStore::preferredFilesChanged, this, [this] {
        if (m_albumPage)
            m_albumPage->setPreferredFiles(m_vm->library()->preferredFiles());
    });
    connect(m_vm->nowPlaying(), &NowPlaying::stateChanged, this, &PlayerView::updateOscilloscope);
    connect(m_vm->connection(), &PlayerConnection::errorChanged, this, &PlayerView::updateError);
    connect(m_vm->queue(), &PlayQueue::queueErrorChanged, this, &PlayerView::updateError);
}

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
    if (m_albumPage)
        m_albumPage->setAlbumValuesAt(m_vm->library()->albums(), index);
    if (m_trackList)
        m_trackList->setAlbumValuesAt(m_vm->library()->albums(), index);
    m_browseValuesStale = true;
    m_browseValuesQuiet.start();
}

void PlayerView::refreshBrowseValues()
{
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
    if (m_albumGrid)
        m_albumGrid->setAlbums(filteredAlbums(m_vm->library()->albums(), m_albumFilter));
}

void PlayerView::updateTabBar()
{
    m_tabBar->setSelectedMode(m_browseMode);
    m_tabBar->setComposersShown(hasComposers(m_vm->library()->albums()));
    m_tabBar->setFilterChip(m_browseMode == BrowseMode::Albums ? m_albumFilter : std::nullopt);
    m_tabBar->setCaption(libraryStats(m_vm->library()->albums()));
}

void PlayerView::updateCentralVisibility()
{
    const bool empty = m_vm->library()->albums().isEmpty();
    m_placeholder->setVisible(empty);
    // Hidden, not removed, under an album page or the search: the browse views keep their state.
    const bool covered =
        (m_selectedAlbum && WindowViews::albumPage) || (m_showSearch && WindowViews::searchOverlay);
    m_mainContent->setVisible(!empty && !covered);
    m_lyricsPanel->setVisible(m_showLyrics);
    m_queuePanel->setVisible(m_showQueue);
    refreshBrowseValues();
}

void PlayerView::updateOscilloscope()
{
    m_oscilloscopeSlot->setVisible(m_showVisualizer && m_vm->nowPlaying()->state() == QLatin1String("play"));
}

void PlayerView::updateError()
{
    // MPD's own trouble first; a request that could not fill the queue stays until the next one.
    const std::optional<QString> error =
        m_vm->connection()->error() ? m_vm->connection()->error() : m_vm->queue()->queueError();
    m_errorLine->setText(error.value_or(QString()));
    m_errorLine->setVisible(error.has_value());
}

// Navigation state

void PlayerView::setBrowseMode(BrowseMode mode)
{
    m_browseMode = mode;
    updateTabBar();
    rebuildTabContent();
}

void PlayerView::setAlbumFilter(const std::optional<AlbumFilter> &filter)
{
    m_albumFilter = filter;
    updateAlbumGrid();
    updateTabBar();
}

void PlayerView::setSelectedAlbum(const std::optional<Album> &album)
{
    m_selectedAlbum = album;
    updateAlbumPage();
    updateCentralVisibility();
}

void PlayerView::setShowQueue(bool show)
{
    m_showQueue = show;
    updateCentralVisibility();
    m_nowPlayingBar->updateToggles();
}

void PlayerView::setShowLyrics(bool show)
{
    m_showLyrics = show;
    // Each showing is a new panel, which looks the lyrics up again.
    if (show && !m_lyricsView) {
        m_lyricsView = new LyricsView(m_vm, m_lyricsPanel);
        m_lyricsPanel->layout()->addWidget(m_lyricsView);
    } else if (!show) {
        delete m_lyricsView;
    }
    updateCentralVisibility();
    m_nowPlayingBar->updateToggles();
}

void PlayerView::setShowVisualizer(bool show)
{
    m_showVisualizer = show;
    updateOscilloscope();
    m_nowPlayingBar->updateToggles();
}

void PlayerView::setShowSearch(bool show)
{
    m_showSearch = show;
    updateAlbumPageVisibility();
    updateCentralVisibility();
    m_searchLayer->update(m_showSearch, m_searchText);
    m_nowPlayingBar->updateToggles();
}

void PlayerView::setSearchText(const QString &text)
{
    m_searchText = text;
    m_searchLayer->update(m_showSearch, m_searchText);
}

void PlayerView::openSearch(const QString &text)
{
    setSearchText(text);
    setShowSearch(true);
}

QWidget *PlayerView::searchOverlay() const
{
    return m_searchLayer->view();
}

void PlayerView::setShowFullPlayer(bool show)
{
    m_showFullPlayer = show;
    if (!WindowViews::fullPlayer)
        return;
    const bool open = m_fullPlayerView && m_fullPlayerExit->state() != QAbstractAnimation::Running;
    m_exitFullPlayer->setEnabled(show);
    if (show && open)
        return;
    m_fullPlayerExit->stop();
    if (show) {
        // Opening moves a new full-screen player in from the bottom edge; closing moves it down past that
        // edge and then removes it, so each opening starts afresh.
        delete m_fullPlayerView;
        m_fullPlayerView = new NowPlayingFullView(
            m_vm, [this] { setShowFullPlayer(false); }, m_fullPlayerLayer);
        m_fullPlayerLayer->layout()->addWidget(m_fullPlayerView);
        m_fullPlayerLayer->setGeometry(rect().translated(0, height()));
        m_fullPlayerLayer->show();
        m_fullPlayerLayer->raise();
        m_fullPlayerEnter->setStartValue(m_fullPlayerLayer->pos());
        m_fullPlayerEnter->setEndValue(QPoint(0, 0));
        m_fullPlayerEnter->start();
        return;
    }
    m_fullPlayerEnter->stop();
    if (!m_fullPlayerLayer->isVisible())
        return;
    m_fullPlayerExit->setStartValue(m_fullPlayerLayer->pos());
    m_fullPlayerExit->setEndValue(QPoint(0, height()));
    m_fullPlayerExit->start();
}

void PlayerView::setNavigateToProducer(const std::optional<QString> &name)
{
    m_navigateToProducer = name;
}

// Album pages

void PlayerView::openAlbum(const Album &album)
{
    m_lastAlbumId = album.id;
    if (m_albumGrid)
        m_albumGrid->setScrollToAlbumId(m_lastAlbumId);
    openAlbumAfterRatings(album, ++m_albumPicks);
}

void PlayerView::openAlbumFromSearch(const Album &album)
{
    openAlbumAfterRatings(album, ++m_albumPicks, AfterOpening::HideSearch);
}

void PlayerView::openPlayingAlbum()
{
    if (const std::optional<Album> playing = m_vm->library()->currentPlayingAlbum())
        openAlbumAfterRatings(*playing, ++m_albumPicks);
}

QCoro::Task<> PlayerView::openAlbumAfterRatings(Album album, quint64 pick, AfterOpening after)
{
    QPointer<PlayerView> self(this);
    Album rated = co_await m_vm->loadRatings(std::move(album));
    if (!self || pick != self->m_albumPicks)
        co_return;
    self->setSelectedAlbum(rated);
    if (after == AfterOpening::HideSearch)
        self->setShowSearch(false);
}

void PlayerView::updateAlbumPage()
{
    if (!WindowViews::albumPage)
        return;
    if (!m_selectedAlbum) {
        if (m_albumPage) {
            m_contentLayers->removeWidget(m_albumPage);
            m_albumPage->hide();
            m_albumPage->deleteLater(); // the request may come from the page itself
            FreedMemory::giveBackSoon();
        }
        m_albumPage = nullptr;
        m_pageAlbum.reset();
        return;
    }
    if (m_albumPage && m_albumPage->album().id == m_selectedAlbum->id) {
        // The same album again (the reload after a database update): the same page takes the new value.
        *m_pageAlbum = *m_selectedAlbum;
        m_albumPage->setAlbum(*m_selectedAlbum);
        return;
    }
    if (m_albumPage) {
        m_contentLayers->removeWidget(m_albumPage);
        m_albumPage->hide();
        m_albumPage->deleteLater();
        FreedMemory::giveBackSoon();
    }
    m_pageAlbum = std::make_shared<Album>(*m_selectedAlbum);
    AlbumDetailView::Inputs inputs;
    inputs.album = *m_selectedAlbum;
    inputs.allAlbums = m_vm->library()->albums();
    inputs.currentPos = m_vm->nowPlaying()->currentPos();
    inputs.currentAlbumTitle = m_vm->nowPlaying()->currentAlbum();
    inputs.currentFile = m_vm->nowPlaying()->currentFile();
    inputs.actions = albumPageActions(m_pageAlbum);
    inputs.preferredFiles = m_vm->library()->preferredFiles();
    // Made in the content stack, where the search overlay stays above it.
    m_albumPage = new AlbumDetailView(std::move(inputs), m_contentStack);
    m_contentLayers->addWidget(m_albumPage);
    updateAlbumPageVisibility();
}

void PlayerView::updateAlbumPageVisibility()
{
    // Under a shown search the page stays in place, hidden and inert.
    if (m_albumPage)
        m_albumPage->setVisible(!m_showSearch);
}

AlbumDetailView::Actions PlayerView::albumPageActions(std::shared_ptr<const Album> pageAlbum)
{
    AlbumDetailView::Actions actions;
    actions.onPlayAlbum = [this, pageAlbum] { m_vm->playAlbum(*pageAlbum); };
    actions.onEnqueueAlbum = [this, pageAlbum] { m_vm->enqueueAlbum(*pageAlbum); };
    actions.onStartRadio = [this, pageAlbum] { m_vm->startRadio(*pageAlbum); };
    actions.onPlayTrack = [this, pageAlbum](int position) {
        // Positions index the rows the page shows: the library's copy of the album, else the page album.
        const QList<Album> albums = m_vm->library()->albums();
        const auto live = std::find_if(albums.cbegin(), albums.cend(),
                                       [&](const Album &album) { return album.id == pageAlbum->id; });
        const QList<Track> &tracks = live != albums.cend() ? live->tracks : pageAlbum->tracks;
        if (position >= 0 && position < tracks.size())
            playFile(tracks.at(position).file);
    };
    actions.onEnqueueTrack = [this](const Track &track) { enqueueFile(track.file); };
    actions.onEnqueueFiles = [this](const QStringList &files) { m_vm->enqueueFiles(files); };
    actions.onPlayFile = [this](const QString &file) { playFile(file); };
    actions.versionCountFor = [this](const Track &track) { return m_vm->library()->versionCount(track); };
    actions.onSetPreferred = [this](const QString &file) { setPreferredFile(file); };
    actions.onBack = [this] { setSelectedAlbum(std::nullopt); };
    actions.onSetRating = [this](const Track &track, int rating) { m_vm->setRating(track, rating); };
    actions.onSelectGenre = [this](const QString &genre) {
        closeAlbumPageWithFilter(AlbumFilter::genre(genre));
    };
    actions.onSearch = [this](const QString &text) { openSearch(text); };
    actions.onSelectLabel = [this](const QString &label) {
        closeAlbumPageWithFilter(AlbumFilter::label(label));
    };
    actions.onSelectCountry = [this](const QString &country) {
        closeAlbumPageWithFilter(AlbumFilter::country(country));
    };
    actions.onSelectFormat = [this](const QString &format) {
        closeAlbumPageWithFilter(AlbumFilter::format(format));
    };
    actions.onSelectProducer = [this](const QString &name) {
        setSelectedAlbum(std::nullopt);
        setNavigateToProducer(name);
        setBrowseMode(BrowseMode::Producers);
    };
    // Member coroutines, so that nothing they use lives in a callback that may go away while they wait.
    actions.onScanDR = [this](int albumIdx) { return scanAlbumDR(albumIdx); };
    actions.onRecallDR = [this](int albumIdx) { return m_vm->recallDR14ForAlbum(albumIdx); };
    actions.onUpdateDB = [this, pageAlbum](QString path) {
        return updateDBAndReload(std::move(path), *pageAlbum, m_albumPage);
    };
    actions.onOpenAlbum = [this](const Album &album) { openAlbumAfterRatings(album, ++m_albumPicks); };
    return actions;
}

void PlayerView::closeAlbumPageWithFilter(const AlbumFilter &filter)
{
    // The filter shows in the Albums tab; the tab shown stays.
    setAlbumFilter(filter);
    setSelectedAlbum(std::nullopt);
}

QCoro::Task<> PlayerView::scanAlbumDR(int albumIdx)
{
    const QList<Album> albums = m_vm->library()->albums();
    if (albumIdx < 0 || albumIdx >= albums.size())
        co_return;
    const QString id = albums.at(albumIdx).id;
    // One scan per album at a time: a second request waits for the running one.
    if (const QPointer<QObject> running = m_drScans.value(id)) {
        co_await qCoro(running.data(), &QObject::destroyed);
        co_return;
    }
    QPointer<PlayerView> self(this);
    QPointer<QObject> token = new QObject(this);
    m_drScans.insert(id, token);
    co_await m_vm->scanDR14ForAlbum(albumIdx);
    if (!self)
        co_return;
    self->m_drScans.remove(id);
    delete token.data();
}

QCoro::Task<> PlayerView::setPreferredFile(QString file)
{
    QPointer<PlayerView> self(this);
    const QList<Album> albums = m_vm->library()->albums();
    for (const Album &album : albums) {
        for (const Track &track : album.tracks) {
            if (track.file != file)
                continue;
            const QString title = track.title;
            const QString artist = track.artist;
            co_await m_vm->setPreferredVersion(file, title, artist);
            if (self)
                co_await self->m_vm->library()->loadPreferredStickers();
            co_return;
        }
    }
}

QCoro::Task<> PlayerView::updateDBAndReload(QString path, Album pageAlbum, QPointer<AlbumDetailView> page)
{
    QPointer<PlayerView> self(this);
    co_await m_vm->updateDB(path);
    if (!self)
        co_return;
    const QList<Album> albums = self->m_vm->library()->albums();
    const auto reloaded = std::find_if(albums.cbegin(), albums.cend(),
                                       [&](const Album &album) { return album.folder == pageAlbum.folder; });
    if (reloaded == albums.cend())
        co_return;
    Album rated = co_await self->m_vm->loadRatings(*reloaded);
    // Only while the window still shows this album's page: a closed or replaced page opens nothing.
    if (!self || !page || self->m_albumPage != page)
        co_return;
    self->setSelectedAlbum(rated);
}

void PlayerView::pickLabel(const LabelInfo &label, const Album &album)
{
    setAlbumFilter(AlbumFilter::labelRow(label.name));
    setBrowseMode(BrowseMode::Albums);
    openAlbum(album);
}

void PlayerView::pickArtist(const Album &album)
{
    setAlbumFilter(std::nullopt);
    setBrowseMode(BrowseMode::Albums);
    openAlbum(album);
}

// Requests

void PlayerView::playFile(const QString &file)
{
    m_vm->enqueueAndPlay(file);
}

void PlayerView::enqueueFile(const QString &file)
{
    m_vm->enqueueTrack(file);
}

void PlayerView::loadLibrary()
{
    m_vm->loadLibrary();
}

// Showing

void PlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_showSetup)
        presentFirstRunSheet();
}

QSize PlayerView::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    size.setWidth(std::max(size.width(), 600));
    return size;
}

void PlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_showFullPlayer) {
        m_fullPlayerEnter->stop();
        m_fullPlayerLayer->setGeometry(rect());
    }
}

// First run

QWidget *PlayerView::createFirstRunView(std::function<void()> onComplete)
{
    return new FirstRunSetupView(std::move(onComplete));
}

void PlayerView::presentFirstRunSheet()
{
    QWidget *wizard = createFirstRunView([self = QPointer<PlayerView>(this)] {
        if (self)
            self->finishFirstRun();
    });
    if (!wizard)
        return;
    m_setupSheet = Sheet::present(this, wizard, Sheet::Dismissal::OnlyByCode);
}

void PlayerView::finishFirstRun()
{
    m_showSetup = false;
    if (m_setupSheet)
        m_setupSheet->dismiss();
    m_vm->reconnect();
}
