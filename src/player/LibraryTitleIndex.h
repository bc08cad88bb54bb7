#pragma once

#include "core/Album.h"
#include "core/TrackVersions.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

// The title index (TrackVersions::TitleIndex) of a library that changes: every rebuild() starts a build
// on the thread pool, and the newest build's index is published when it ends; an older build that ends
// later is dropped. Meanwhile index() keeps the index published last, which names the albums it was built
// from, so a reader can tell whether it still fits the albums it holds.
//
// GUI thread only. A build still running when this object goes away publishes nothing.
class LibraryTitleIndex : public QObject {
    Q_OBJECT

public:
    using Index = std::shared_ptr<const TrackVersions::TitleIndex>;

    explicit LibraryTitleIndex(QObject *parent = nullptr);

    // The index published last; an index of no albums before the first build ends. Never null.
    Index index() const { return m_index; }

    // Indexes these albums (an empty list at once, any other on the thread pool).
    void rebuild(const QList<Album> &albums);
    // The albums last given took other analysis values (DR, ratings), with the same tracks and titles: the
    // published index is pointed at the new list at once when it is the newest one, else they are indexed.
    void retarget(const QList<Album> &albums);

Q_SIGNALS:
    void indexChanged();

private:
    QCoro::Task<> build(QList<Album> albums, quint64 generation);
    void publish(Index index);

    Index m_index;
    quint64 m_generation = 0; // the newest build; the others are dropped when they end
    quint64 m_published = 0;  // the build whose index m_index is
};
