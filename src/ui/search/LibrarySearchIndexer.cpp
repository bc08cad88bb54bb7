/*
 * Builds a LibrarySearch from a copy of the library's albums on the work pool and publishes it
 * back on the GUI thread, but only if no newer build was started meanwhile. retarget swaps new
 * albums into the published index without rebuilding, and falls back to rebuild when that cannot
 * be done.
 */
#include "ui/search/LibrarySearchIndexer.h"
#include "core/FreedMemory.h"
#include "core/WorkPool.h"

#include "player/PlayerViewModel.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

LibrarySearchIndexer::LibrarySearchIndexer(PlayerViewModel *vm, QObject *parent) : QObject(parent), m_vm(vm)
{
    connect(m_vm->library(), &LibraryStore::albumsChanged, this, &LibrarySearchIndexer::rebuild);
    connect(m_vm->library(), &LibraryStore::albumChanged, this, &LibrarySearchIndexer::retarget);
    rebuild();
}

QCoro::Task<> LibrarySearchIndexer::rebuild()
{
    QPointer<LibrarySearchIndexer> self(this);
    // Each call advances the generation, so a build finishing after a newer call sees a mismatch
    // and is dropped.
    const quint64 generation = ++m_generation;
    QList<Album> albums = m_vm->library()->albums();
    // Built outside the co_await: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<std::shared_ptr<const LibrarySearch>> building =
        QtConcurrent::run(workPool(), [albums = std::move(albums)]() mutable {
            return std::make_shared<const LibrarySearch>(std::move(albums));
        });
    std::shared_ptr<const LibrarySearch> index = co_await building;
    // The indexer may be destroyed while the build runs; self is then null.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_published = generation;
    self->m_index = std::move(index);
    Q_EMIT self->indexChanged();
    // Numbering a whole library's texts leaves its scratch scattered among what stays.
    FreedMemory::giveBackSoon();
}

void LibrarySearchIndexer::retarget()
{
    const QList<Album> albums = m_vm->library()->albums();
    // A full build is needed when nothing is published, a newer build is pending (published is
    // behind generation) or the album count differs.
    if (!m_index || m_published != m_generation || m_index->albums().size() != albums.size()) {
        rebuild();
        return;
    }
    m_index = std::make_shared<const LibrarySearch>(m_index->withAlbums(albums));
    Q_EMIT indexChanged();
}
