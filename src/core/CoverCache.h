#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <optional>

// The album covers found during the run, in memory, keyed by album folder (MPD-relative, as in
// Album::folder). A folder is in one of three states: not looked up yet, known to have a cover, or known to
// have none (a look-up that searched the folder and the web and found nothing). Entries stay for the run:
// no eviction, no limit; only remove() (a cover retry) and forgetMissing() (a cache purge) forget.
//
// Safe from any thread: one lock guards the map, held only for the read or write itself, never while a
// folder is searched, an image decoded or a download awaited. Two look-ups of one folder may then both
// store; the last store wins.
class CoverCache {
public:
    // What the cache knows of a folder: nothing (not looked up yet), an empty inner value (known to have no
    // cover) or the cover.
    using Entry = std::optional<std::optional<QImage>>;

    static CoverCache &shared();

    Entry get(const QString &folder) const;
    // Stores the folder's cover, or the known-missing mark when `cover` is empty.
    void set(const QString &folder, const std::optional<QImage> &cover);
    // Forgets the folder, so that the next look-up searches again.
    void remove(const QString &folder);
    // Forgets every folder known to have no cover; the covers found stay.
    void forgetMissing();

private:
    mutable QMutex m_lock;
    QHash<QString, std::optional<QImage>> m_cache;
};
