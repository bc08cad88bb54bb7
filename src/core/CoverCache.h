#pragma once

#include <QCache>
#include <QImage>
#include <QList>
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
// folder is searched, an image decoded or a download awaited, nor while the pixels of a cover let go are
// freed (megabytes, which a thread of lowered priority storing a cover would otherwise free with the lock
// held, keeping the GUI thread's knownMissing() waiting). Two look-ups of one folder may then both store;
// the last store wins.
class CoverCache {
public:
    static constexpr qsizetype kDefaultBudgetBytes = qsizetype(256) * 1024 * 1024;

    // What the cache knows of a folder: nothing (not looked up yet), an empty inner value (known to have no
    // cover) or the cover.
    using Entry = std::optional<std::optional<QImage>>;

    explicit CoverCache(qsizetype budgetBytes = kDefaultBudgetBytes);

    static CoverCache &shared();

    // Changes the budget; covers used least recently are let go until the ones kept fit in it.
    void setBudgetBytes(qsizetype budgetBytes);
    qsizetype budgetBytes() const;
    // The covers held, and the bytes of their pixels as the budget counts them.
    int coverCount() const;
    qsizetype usedBytes() const;

    Entry get(const QString &folder) const;
    // Whether the folder is known to have no cover: what get() tells without copying a cover out.
    bool knownMissing(const QString &folder) const;
    // Stores the folder's cover, or the known-missing mark when `cover` is empty. A cover larger than the
    // whole budget is not kept.
    void set(const QString &folder, const std::optional<QImage> &cover);
    // Forgets the folder, so that the next look-up searches again.
    void remove(const QString &folder);
    // Forgets every folder known to have no cover; the covers found stay.
    void forgetMissing();

private:
    // A cover in the cache. Let go (dropped for room, replaced or removed) while the lock is held, it hands
    // its pixels to `released`, which are freed once the lock is open.
    struct Held {
        QImage image;
        QList<QImage> *released;
        Held(const QImage &cover, QList<QImage> *list) : image(cover), released(list) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { released->append(std::move(image)); }
    };
    // Takes out what was let go, under the lock, for the caller to free after it.
    QList<QImage> takeReleased() const;

    mutable QMutex m_lock;
    mutable QList<QImage> m_released; // outlives m_covers, whose entries hand their pixels here
    // Cost in KiB; object() marks an entry as used most recently, hence mutable.
    mutable QCache<QString, Held> m_covers;
    QSet<QString> m_missing;
};
