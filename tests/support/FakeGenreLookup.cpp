/*
 * Keeps a mutex-guarded cache keyed by artist and title and answers web look-ups as scripted. Each
 * look-up is logged with its album id and time before it may wait while held, run an awaited side
 * task, or go unanswered.
 */
#include "support/FakeGenreLookup.h"

#include <QCoroTimer>

namespace test {

void FakeGenreLookup::setCached(const QString &artist, const QString &title, const QStringList &genres)
{
    const QMutexLocker lock(&m_mutex);
    // Built the same way as keyOf, so an entry set here is found for any album edition with this
    // artist and title.
    m_cache.insert(artist + QLatin1Char('|') + title, genres);
}

std::optional<QStringList> FakeGenreLookup::cachedGenres(const Album &album) const
{
    const QMutexLocker lock(&m_mutex);
    const auto entry = m_cache.constFind(keyOf(album));
    return entry == m_cache.cend() ? std::nullopt : std::optional<QStringList>(*entry);
}

QCoro::Task<GenreLookup::Found> FakeGenreLookup::enrichGenres(Album album)
{
    m_lookedUp.append(album.id);
    m_lookUpTimes.append(m_clock.elapsed());
    ++m_waiting;
    // Polls every 5 ms, so setHeld(false) takes effect within about one poll; waiting() counts the
    // look-ups parked in this loop.
    while (m_held)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    --m_waiting;
    if (const auto meanwhile = m_meanwhile.constFind(album.id); meanwhile != m_meanwhile.cend())
        co_await (*meanwhile)();
    // An unanswered look-up returns before the cache is written, so nothing is cached for that
    // album.
    if (const auto unanswered = m_unanswered.constFind(album.id); unanswered != m_unanswered.cend()) {
        (*unanswered)();
        co_return Found{{}, true};
    }
    // With no scripted answer the list is empty, and that empty list is still cached, which
    // setCached treats as nothing found.
    const QStringList answer = m_web.value(album.id);
    setCached(album.artist, album.title, answer);
    co_return Found{answer, false};
}

} // namespace test
