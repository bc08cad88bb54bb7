#pragma once

#include "core/Album.h"
#include "services/MBRelease.h"
#include "services/ProducerAlbum.h"

#include <QCollatorSortKey>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

// The producer browser's credit scan: visits the albums in order, finds each one's release in the
// metadata cache (never the network) and files the credits that name a production or engineering job
// under their names (ProducerCredits).
//
// The cache reads, the parsing, the credit test and the filing run on the thread pool, one album after
// another; the GUI thread receives the working map in steps at most kStepMillis apart (and one at the
// end), so a large library neither holds up nor redraws the browser once per album. `loadedCount` counts
// every album visited, with or without a release. A new scan starts counting from 0; the map of the previous
// one stays until the first step of the new one that found a release, which replaces it. Only one scan runs:
// start() stops the one under way, and nothing is written after stop() or the object's end.
//
// Alongside the map it keeps the distinct role bases filed so far and each name's sort key in the
// locale's order, so that the browser need not work them out again on every redraw. GUI thread only.
class ProducerScan : public QObject {
    Q_OBJECT

public:
    static constexpr int kStepMillis = 100;

    explicit ProducerScan(QObject *parent = nullptr);
    ~ProducerScan() override;

    void start(const QList<Album> &albums);
    void stop();

    bool isLoading() const { return m_loading; }
    int loadedCount() const { return m_loadedCount; }
    int albumCount() const { return int(m_albums.size()); }
    const ProducerMap &producerMap() const { return m_map; }
    // The distinct role bases of the map, in code-point order.
    const QStringList &allRoles() const { return m_roleBases; }
    // Sort keys (Text::titleSortKey) of every name in the map.
    const QHash<QString, QCollatorSortKey> &nameKeys() const { return m_nameKeys; }

    // What the pool hands over: how many albums were visited since the last step and, when one of them
    // had a release, the working map, the names' sort keys and the role bases as they stand (shared
    // copies: taking them over costs the GUI thread nothing).
    struct Step {
        int visited = 0;
        bool foundRelease = false;
        ProducerMap map;
        QHash<QString, QCollatorSortKey> nameKeys;
        QStringList roleBases; // distinct, in code-point order
    };

Q_SIGNALS:
    // `loadedCount`, the map or `loading` changed.
    void changed();
    void finished();

private:
    void takeSteps();
    void apply(const Step &step);
    void finish();
    void dropWatcher();

    QList<Album> m_albums;
    QFutureWatcher<Step> *m_watcher = nullptr;
    int m_taken = 0;
    bool m_loading = true;
    int m_loadedCount = 0;
    ProducerMap m_map;
    QHash<QString, QCollatorSortKey> m_nameKeys;
    QStringList m_roleBases;
};
