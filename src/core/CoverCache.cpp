#include "core/CoverCache.h"

CoverCache &CoverCache::shared()
{
    static CoverCache cache;
    return cache;
}

CoverCache::Entry CoverCache::get(const QString &folder) const
{
    const QMutexLocker locker(&m_lock);
    const auto it = m_cache.constFind(folder);
    if (it == m_cache.cend())
        return std::nullopt;
    return *it;
}

void CoverCache::set(const QString &folder, const std::optional<QImage> &cover)
{
    const QMutexLocker locker(&m_lock);
    m_cache.insert(folder, cover);
}

void CoverCache::remove(const QString &folder)
{
    const QMutexLocker locker(&m_lock);
    m_cache.remove(folder);
}

void CoverCache::forgetMissing()
{
    const QMutexLocker locker(&m_lock);
    m_cache.removeIf([](const auto &entry) { return !entry.value().has_value(); });
}
