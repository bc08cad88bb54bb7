#include "core/CoverCache.h"

namespace {

qsizetype costOf(const QImage &image)
{
    return qMax<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

CoverCache::CoverCache(qsizetype budgetBytes) : m_covers(qMax<qsizetype>(1, budgetBytes / 1024)) {}

CoverCache &CoverCache::shared()
{
    static CoverCache cache;
    return cache;
}

CoverCache::Entry CoverCache::get(const QString &folder) const
{
    const QMutexLocker locker(&m_lock);
    if (const QImage *cover = m_covers.object(folder))
        return std::optional<QImage>(*cover);
    if (m_missing.contains(folder))
        return std::optional<QImage>();
    return std::nullopt;
}

void CoverCache::set(const QString &folder, const std::optional<QImage> &cover)
{
    const QMutexLocker locker(&m_lock);
    if (!cover) {
        m_covers.remove(folder);
        m_missing.insert(folder);
        return;
    }
    m_missing.remove(folder);
    m_covers.insert(folder, new QImage(*cover), costOf(*cover)); // too large for the budget: not kept
}

void CoverCache::remove(const QString &folder)
{
    const QMutexLocker locker(&m_lock);
    m_covers.remove(folder);
    m_missing.remove(folder);
}

void CoverCache::forgetMissing()
{
    const QMutexLocker locker(&m_lock);
    m_missing.clear();
}
