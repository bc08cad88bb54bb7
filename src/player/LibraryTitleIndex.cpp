/*
 * Keeps a title index in step with a changing library by numbering requests: rebuild takes the
 * next generation and publishes an empty library at once, while build keys any other on the work
 * pool and publishes the result only if the object still exists and no newer request came
 * meanwhile. retarget reuses the published places with the new album values when that index is the
 * newest and holds as many albums.
 */
#include "player/LibraryTitleIndex.h"
#include "core/FreedMemory.h"
#include "core/WorkPool.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

LibraryTitleIndex::LibraryTitleIndex(QObject *parent)
    : QObject(parent), m_index(std::make_shared<const TrackVersions::TitleIndex>())
{
}

void LibraryTitleIndex::rebuild(const QList<Album> &albums)
{
    // Numbering before the empty case makes any build still running stale, so it cannot later
    // replace the empty index.
    const quint64 generation = ++m_generation;
    if (albums.isEmpty()) {
        m_published = generation;
        publish(std::make_shared<const TrackVersions::TitleIndex>());
        return;
    }
    build(albums, generation);
}

void LibraryTitleIndex::retarget(const QList<Album> &albums)
{
    if (m_published != m_generation || m_index->albums.size() != albums.size()) {
        rebuild(albums);
        return;
    }
    publish(std::make_shared<const TrackVersions::TitleIndex>(
        TrackVersions::TitleIndex{albums, m_index->places}));
}

QCoro::Task<> LibraryTitleIndex::build(QList<Album> albums, quint64 generation)
{
    QPointer<LibraryTitleIndex> self(this);
    QFuture<Index> building = QtConcurrent::run(workPool(), [albums = std::move(albums)]() -> Index {
        return std::make_shared<const TrackVersions::TitleIndex>(TrackVersions::titleIndexOf(albums));
    });
    Index index = co_await building;
    if (!self || generation != self->m_generation)
        co_return;
    self->m_published = generation;
    self->publish(std::move(index));
    // Keying a whole library's titles leaves its scratch scattered among what stays.
    FreedMemory::giveBackSoon();
}

void LibraryTitleIndex::publish(Index index)
{
    m_index = std::move(index);
    Q_EMIT indexChanged();
}
