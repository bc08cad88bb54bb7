/*
 * Keeps decoded covers in a QCache weighed in KiB, plus a set of folders known to have none, all
 * behind one mutex. Each call that stores or drops covers does so under the lock. Covers the cache
 * lets go of are handed by Held's destructor to m_released. takeReleased then moves them into a
 * local declared before the locker, so their pixels are freed only after the lock is open.
 */
#include "core/CoverCache.h"

#include <utility>

namespace {

// Cost in whole KiB, rounded down and at least 1: a 1000×1000 image of 4,000,000 bytes costs 3906.
qsizetype costOf(const QImage &image)
{
    return qMax<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

// The budget is kept in KiB as well: the default 256 MiB gives 262144, and anything under 1024
// bytes still gives 1.
CoverCache::CoverCache(qsizetype budgetBytes) : m_covers(qMax<qsizetype>(1, budgetBytes / 1024)) {}

CoverCache &CoverCache::shared()
{
    // Built with the default budget on the first call, an initialization C++ makes thread-safe.
    static CoverCache cache;
    return cache;
}

void CoverCache::setBudgetBytes(qsizetype budgetBytes)
{
    QList<QImage> released;
    const QMutexLocker locker(&m_lock);
    // Lowering the cost limit evicts the least recently used covers at once, so their pixels land
    // in m_released.
    m_covers.setMaxCost(qMax<qsizetype>(1, budgetBytes / 1024));
    released = takeReleased();
}

qsizetype CoverCache::budgetBytes() const
{
    const QMutexLocker locker(&m_lock);
    // Read back in KiB: a budget set to 1500 bytes reports 1024.
    return m_covers.maxCost() * 1024;
}

int CoverCache::coverCount() const
{
    const QMutexLocker locker(&m_lock);
    return int(m_covers.count());
}

qsizetype CoverCache::usedBytes() const
{
    const QMutexLocker locker(&m_lock);
    return m_covers.totalCost() * 1024;
}

CoverCache::Entry CoverCache::get(const QString &folder) const
{
    const QMutexLocker locker(&m_lock);
    if (const Held *held = m_covers.object(folder))
        return std::optional<QImage>(held->image);
    if (m_missing.contains(folder))
        return std::optional<QImage>();
    return std::nullopt;
}

bool CoverCache::knownMissing(const QString &folder) const
{
    const QMutexLocker locker(&m_lock);
    return m_missing.contains(folder);
}

QList<QImage> CoverCache::takeReleased() const
{
    return std::exchange(m_released, {});
}

void CoverCache::set(const QString &folder, const std::optional<QImage> &cover)
{
    QList<QImage> released;
    const QMutexLocker locker(&m_lock);
    if (!cover) {
        m_covers.remove(folder);
        m_missing.insert(folder);
    } else {
        m_missing.remove(folder);
        // Too large for the budget: not kept.
        m_covers.insert(folder, new Held(*cover, &m_released), costOf(*cover));
    }
    released = takeReleased();
    // The locker opens before `released`, declared first, goes.
}

void CoverCache::remove(const QString &folder)
{
    QList<QImage> released;
    const QMutexLocker locker(&m_lock);
    m_covers.remove(folder);
    m_missing.remove(folder);
    released = takeReleased();
}

void CoverCache::forgetMissing()
{
    const QMutexLocker locker(&m_lock);
    m_missing.clear();
}
