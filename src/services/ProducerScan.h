#pragma once

#include "core/Album.h"
#include "services/MBRelease.h"
#include "services/ProducerAlbum.h"

#include <QCollatorSortKey>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

// The producer browser's credit scan: visits the albums in order, finds each one's release in the
// metadata cache (never the network) and files the credits that name a production or engineering job
// under their names (ProducerCredits).
//
// The cache reads, the parsing and the credit test run on the thread pool, one album after another;
// the GUI thread receives what was found in steps at most kStepMillis apart (and one at the end), so a
// large library does not redraw the browser once per album. `loadedCount` counts every album visited,
// with or without a release. A new scan starts counting from 0; the map of the previous one stays until
// the first step of the new one that found a release, which replaces it. Only one scan runs: start()
// stops the one under way, and nothing is written after stop() or the object's end.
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
    QStringList allRoles() const;
    // Sort keys (Text::titleSortKey) of every name in the map.
    const QHash<QString, QCollatorSortKey> &nameKeys() const { return m_nameKeys; }

    // What the pool hands over: how many albums were visited since the last step, and the credits found.
    struct Step {
        struct Filed {
            qsizetype albumIndex = 0;
            QList<MBRelease::Credit> credits;
        };
        int visited = 0;
        bool foundRelease = false;
        QList<Filed> filed;
        QList<std::pair<QString, QCollatorSortKey>> newNames;
        QStringList newRoleBases;
    };

Q_SIGNALS:
    // `loadedCount`, the map or `loading` changed.
    void changed();
    void finished();

private:
    void takeSteps();
    void apply(const Step &step);
    void finish();

    QList<Album> m_albums;
    QFutureWatcher<Step> *m_watcher = nullptr;
    int m_taken = 0;
    bool m_fresh = false; // no step of this scan has found a release yet
    bool m_loading = true;
    int m_loadedCount = 0;
    ProducerMap m_map;
    QHash<QString, QCollatorSortKey> m_nameKeys;
    QSet<QString> m_roleBases;
};
