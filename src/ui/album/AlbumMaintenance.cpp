/*
 * Runs the album page's two repairs as coroutines that write their results into the page state.
 * Each guards itself with its own busy flag, set through setBusy, and checks a QPointer to itself
 * after every await before touching members.
 */
#include "ui/album/AlbumMaintenance.h"

#include "core/CoverCache.h"
#include "services/CoverArtService.h"
#include "ui/album/AlbumPageState.h"

#include <QPointer>

AlbumMaintenance::AlbumMaintenance(const Album &album, AlbumPageState *state, Requests requests,
                                   QObject *parent)
    : QObject(parent), m_album(album), m_state(state), m_requests(std::move(requests))
{
}

void AlbumMaintenance::setBusy(bool AlbumMaintenance::*flag, bool busy)
{
    // Repeated values return early, so busyChanged fires only on a real change.
    if (this->*flag == busy)
        return;
    this->*flag = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<> AlbumMaintenance::refreshTags()
{
    if (m_refreshingTags)
        co_return;
    // The page owns this object: while it lives, so do the page and its state.
    QPointer<AlbumMaintenance> self(this);
    setBusy(&AlbumMaintenance::m_refreshingTags, true);
    m_state->setMbRelease(std::nullopt);
    m_state->setDgRelease(std::nullopt);
    if (const auto update = m_requests.updateDatabase) {
        QCoro::Task<> updating = update(m_album.folder);
        // The object may have been destroyed while the update ran.
        co_await updating;
        if (!self)
            co_return;
    }
    QCoro::Task<> identifying = m_requests.identifyRelease();
    co_await identifying;
    if (self)
        setBusy(&AlbumMaintenance::m_refreshingTags, false);
}

QCoro::Task<> AlbumMaintenance::retryCoverArt()
{
    if (m_retryingCover)
        co_return;
    QPointer<AlbumMaintenance> self(this);
    setBusy(&AlbumMaintenance::m_retryingCover, true);
    // A copy, so a setAlbum during the await cannot change which album is compared later.
    const Album album = m_album;
    CoverArtService::clearCache(album.artist, album.title);
    CoverCache::shared().remove(album.folder);
    QCoro::Task<std::optional<QImage>> looking = album.coverImageAsync();
    const std::optional<QImage> cover = co_await looking;
    if (!self)
        co_return;
    setBusy(&AlbumMaintenance::m_retryingCover, false);
    // The busy flag is already cleared, but a cover fetched for a replaced album is dropped.
    if (m_album.id != album.id)
        co_return;
    AlbumPageState *state = m_state;
    state->setCover(cover);
    if (!cover)
        co_return;
    // An existing carousel gets its first image replaced; an empty one gets a single unnamed slot.
    if (!state->coverImages().isEmpty()) {
        state->setCoverImage(0, *cover);
        co_return;
    }
    state->setArtwork({QString()}, {cover});
}
