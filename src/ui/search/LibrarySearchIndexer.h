#pragma once

#include "core/LibrarySearch.h"

#include <QCoroTask>
#include <QObject>

#include <memory>

class PlayerViewModel;

// Keeps the search index of a player state's library: builds a LibrarySearch on the thread pool when
// made and each time the library changes, and publishes it on the GUI thread. Only the index of the
// newest library is published; one built for a library replaced meanwhile is dropped. When only one
// album's analysis values change (PlayerViewModel::albumChanged), the published index takes the new
// albums without indexing again, unless a build is still running (then the new albums are indexed).
class LibrarySearchIndexer : public QObject {
    Q_OBJECT

public:
    explicit LibrarySearchIndexer(PlayerViewModel *vm, QObject *parent = nullptr);

    // The index of the library as it was last published; none before the first one is built.
    std::shared_ptr<const LibrarySearch> index() const { return m_index; }

Q_SIGNALS:
    void indexChanged();

private:
    QCoro::Task<> rebuild();
    void retarget();

    PlayerViewModel *m_vm;
    std::shared_ptr<const LibrarySearch> m_index;
    quint64 m_generation = 0;
    quint64 m_published = 0; // the build whose index m_index is
};
