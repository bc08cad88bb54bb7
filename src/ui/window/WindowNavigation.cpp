/*
 * Implements the navigation state. Each setter stores its value and emits through
 * assignAndAnnounce. setBrowseMode() empties the tab pages first and announces them after the tab.
 * Album openings go through a coroutine that awaits the ratings loader and drops a result that a
 * newer opening has overtaken.
 */
#include "ui/window/WindowNavigation.h"

#include <QPointer>

#include <utility>

namespace {

// Stores a field and announces it, changed or not (see the class comment).
template <typename Field, typename Value>
void assignAndAnnounce(WindowNavigation *navigation, Field &field, Value &&value,
                       void (WindowNavigation::*announce)())
{
    // There is no comparison with the old value: the signal is emitted even when nothing changed.
    field = std::forward<Value>(value);
    (navigation->*announce)();
}

// Empties a field; when it held a value, adds its announcement to `closed`.
template <typename Value, typename Announcement>
void closePage(std::optional<Value> &field, Announcement announce, QList<Announcement> &closed)
{
    // An empty field adds nothing, so only pages that were actually open are announced.
    if (!field)
        return;
    field.reset();
    closed.append(announce);
}

} // namespace

WindowNavigation::WindowNavigation(RatingsLoader loadRatings, QObject *parent)
    : QObject(parent), m_loadRatings(std::move(loadRatings))
{
}

void WindowNavigation::setBrowseMode(BrowseMode mode)
{
    // The pages are emptied before the tab is announced, so listeners of browseModeChanged already
    // see empty fields. Example: with an artist page open, setBrowseMode(Albums) clears it, emits
    // browseModeChanged, then selectedArtistChanged.
    const QList<Announcement> closed = closeTabPages();
    assignAndAnnounce(this, m_browseMode, mode, &WindowNavigation::browseModeChanged);
    for (const Announcement announce : closed)
        (this->*announce)();
}

void WindowNavigation::setAlbumFilter(const std::optional<AlbumFilter> &filter)
{
    assignAndAnnounce(this, m_albumFilter, filter, &WindowNavigation::albumFilterChanged);
}

void WindowNavigation::setSelectedAlbum(const std::optional<Album> &album)
{
    assignAndAnnounce(this, m_selectedAlbum, album, &WindowNavigation::selectedAlbumChanged);
}

void WindowNavigation::setNavigateToProducer(const std::optional<QString> &name)
{
    // Stored without a signal; takeProducerToShow() hands it on once.
    m_navigateToProducer = name;
}

void WindowNavigation::setSelectedArtist(const std::optional<ArtistInfo> &artist)
{
    assignAndAnnounce(this, m_selectedArtist, artist, &WindowNavigation::selectedArtistChanged);
}

void WindowNavigation::setSelectedComposer(const std::optional<ComposerInfo> &composer)
{
    assignAndAnnounce(this, m_selectedComposer, composer, &WindowNavigation::selectedComposerChanged);
}

void WindowNavigation::setSelectedLabel(const std::optional<LabelInfo> &label)
{
    assignAndAnnounce(this, m_selectedLabel, label, &WindowNavigation::selectedLabelChanged);
}

void WindowNavigation::setSelectedProducer(const std::optional<QString> &name)
{
    assignAndAnnounce(this, m_selectedProducer, name, &WindowNavigation::selectedProducerChanged);
}

void WindowNavigation::setSelectedTrack(const std::optional<Track> &track)
{
    assignAndAnnounce(this, m_selectedTrack, track, &WindowNavigation::selectedTrackChanged);
}

QList<WindowNavigation::Announcement> WindowNavigation::closeTabPages()
{
    QList<Announcement> closed;
    // Announcements follow this order: artist, composer, label, producer, track.
    closePage(m_selectedArtist, &WindowNavigation::selectedArtistChanged, closed);
    closePage(m_selectedComposer, &WindowNavigation::selectedComposerChanged, closed);
    closePage(m_selectedLabel, &WindowNavigation::selectedLabelChanged, closed);
    closePage(m_selectedProducer, &WindowNavigation::selectedProducerChanged, closed);
    closePage(m_selectedTrack, &WindowNavigation::selectedTrackChanged, closed);
    return closed;
}

void WindowNavigation::setShowSearch(bool show)
{
    assignAndAnnounce(this, m_showSearch, show, &WindowNavigation::showSearchChanged);
}

void WindowNavigation::setSearchText(const QString &text)
{
    assignAndAnnounce(this, m_searchText, text, &WindowNavigation::searchTextChanged);
}

void WindowNavigation::setShowFullPlayer(bool show)
{
    assignAndAnnounce(this, m_showFullPlayer, show, &WindowNavigation::showFullPlayerChanged);
}

void WindowNavigation::setShowQueue(bool show)
{
    assignAndAnnounce(this, m_showQueue, show, &WindowNavigation::showQueueChanged);
}

void WindowNavigation::setShowLyrics(bool show)
{
    assignAndAnnounce(this, m_showLyrics, show, &WindowNavigation::showLyricsChanged);
}

void WindowNavigation::setShowVisualizer(bool show)
{
    assignAndAnnounce(this, m_showVisualizer, show, &WindowNavigation::showVisualizerChanged);
}

void WindowNavigation::setShowSetup(bool show)
{
    assignAndAnnounce(this, m_showSetup, show, &WindowNavigation::showSetupChanged);
}

std::optional<QString> WindowNavigation::takeProducerToShow()
{
    // The second call returns nullopt until a new producer is set.
    return std::exchange(m_navigateToProducer, std::nullopt);
}

void WindowNavigation::openAlbum(const Album &album)
{
    // Announced at once, before the ratings are read, so the Albums tab can scroll while the album
    // is still loading.
    assignAndAnnounce(this, m_lastAlbumId, album.id, &WindowNavigation::lastAlbumIdChanged);
    openWithRatings(album, AfterOpening::Nothing);
}

void WindowNavigation::showAlbum(const Album &album)
{
    openWithRatings(album, AfterOpening::Nothing);
}

void WindowNavigation::openAlbumFromSearch(const Album &album)
{
    openWithRatings(album, AfterOpening::HideSearch);
}

void WindowNavigation::openWithRatings(const Album &album, AfterOpening after)
{
    // Each opening takes a new number. Example: openAlbum(A) gets 1, showAlbum(B) gets 2. If A's
    // ratings arrive after B's, 1 no longer equals m_albumPicks and A is dropped.
    openAfterRatings(this, album, ++m_albumPicks, after);
}

// Static, with the album and object taken by value as a QPointer: the coroutine frame keeps its
// own copies, and the pointer can be tested after the wait.
QCoro::Task<> WindowNavigation::openAfterRatings(QPointer<WindowNavigation> self, Album album, quint64 pick,
                                                 AfterOpening after)
{
    Album rated = co_await self->m_loadRatings(std::move(album));
    // After the wait the object may be gone (null QPointer) or a newer opening may have been
    // counted; either ends the coroutine without a change.
    if (!self || pick != self->m_albumPicks)
        co_return;
    self->setSelectedAlbum(rated);
    // The search hides only after the album is set, so the overlay never closes before the page is
    // there.
    if (after == AfterOpening::HideSearch)
        self->setShowSearch(false);
}

void WindowNavigation::openSearch(const QString &text)
{
    // Text first, so the overlay already has its text when showSearchChanged fires.
    setSearchText(text);
    setShowSearch(true);
}

void WindowNavigation::closeAlbumPageWithFilter(const AlbumFilter &filter)
{
    setAlbumFilter(filter);
    setSelectedAlbum(std::nullopt);
}

void WindowNavigation::showProducer(const QString &name)
{
    // The producer is stored unannounced before setBrowseMode() announces the tab, so the
    // Producers tab finds it when it is made. setBrowseMode() also closes the tab pages.
    setSelectedAlbum(std::nullopt);
    setNavigateToProducer(name);
    setBrowseMode(BrowseMode::Producers);
}

void WindowNavigation::pickLabel(const QString &label, const Album &album)
{
    // The filter is announced first, then the tab (closing any tab page), then the album opens.
    setAlbumFilter(AlbumFilter::labelRow(label));
    setBrowseMode(BrowseMode::Albums);
    openAlbum(album);
}

void WindowNavigation::pickArtist(const Album &album)
{
    // Any filter is cleared so the picked album is in the unfiltered Albums list.
    setAlbumFilter(std::nullopt);
    setBrowseMode(BrowseMode::Albums);
    openAlbum(album);
}
