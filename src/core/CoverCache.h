#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>

#include <optional>

// The album covers found during the run, in memory, keyed by album folder (MPD-relative, as in
// Album::folder). A folder is in one of three states: not looked up yet, known to have a cover, or known to
// have none (a look-up that searched the folder and the web and found nothing). Known-missing marks stay
// for the run; remove() (a cover retry) and forgetMissing() (a cache purge) forget them.
//
// The covers themselves are full-size decoded pictures (several MB each), so they are kept within a budget
// of bytes: when a new cover would pass it, the covers used least recently are let go, and their folders are
// "not looked up yet" again (the next look-up reads the folder, or the web service's own files, once more).
// A library of thousands of albums scrolled through would otherwise hold every cover for the run.
//
// Safe from any thread: one lock guards the maps, held only for the read or write itself, never while a
// folder is searched, an image decoded or a download awaited. Two look-ups of one folder may then both
// store; the last store wins.
class CoverCache {
public:
    static constexpr qsizetype kDefaultBudgetBytes = qsizetype(256) * 1024 * 1024;

    // What the cache knows of a folder: nothing (not looked up yet), an empty inner value (known to have no
    // cover) or the cover.
    using Entry = std::optional<std::optional<QImage>>;

    explicit CoverCache(qsizetype budgetBytes = kDefaultBudgetBytes);

    static CoverCache &shared();

    Entry get(const QString &folder) const;
    // Stores the folder's cover, or the known-missing mark when `cover` is empty. A cover larger than the
    // whole budget is not kept.
    void set(const QString &folder, const std::optional<QImage> &cover);
    // Forgets the folder, so that the next look-up searches again.
    void remove(const QString &folder);
    // Forgets every folder known to have no cover; the covers found stay.
    void forgetMissing();

private:
    mutable QMutex m_lock;
    // Cost in KiB; object() marks an entry as used most recently, hence mutable.
    mutable QCache<QString, QImage> m_covers;
    QSet<QString> m_missing;
};
