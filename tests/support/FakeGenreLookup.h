#pragma once

#include "core/GenreLookup.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <functional>

namespace test {

// A genre source with a cache and web answers scripted by the test, which records every web look-up.
// Like the real one, a web look-up stores its answer in the cache under the album's artist and title, so
// a second edition with the same artist and title is found in the cache afterwards.
class FakeGenreLookup : public GenreLookup {
public:
    FakeGenreLookup() { m_clock.start(); }

    static QString keyOf(const Album &album) { return album.artist + QLatin1Char('|') + album.title; }

    // A cache entry for the albums with this artist and title (an empty list: nothing was found).
    void setCached(const QString &artist, const QString &title, const QStringList &genres);
    // What a web look-up of the album with this id answers; none scripted: no genres.
    void setWebAnswer(const QString &albumId, const QStringList &genres) { m_web.insert(albumId, genres); }
    // While held, web look-ups wait before they answer.
    void setHeld(bool held) { m_held = held; }
    // A web look-up of the album with this id goes unanswered, as without a network: it finds nothing,
    // stores nothing, calls `unanswered` (which may count a failed request) and says so when it returns.
    void setUnanswered(const QString &albumId, std::function<void()> unanswered)
    {
        m_unanswered.insert(albumId, std::move(unanswered));
    }
    // While the web look-up of the album with this id runs, `meanwhile` runs and is awaited (another request
    // of the program, say); then the look-up answers as scripted.
    void setMeanwhile(const QString &albumId, std::function<QCoro::Task<>()> meanwhile)
    {
        m_meanwhile.insert(albumId, std::move(meanwhile));
    }

    // No service can be asked about the album with this id (as without a MusicBrainz id or a Last.fm key).
    void setNothingToAsk(const QString &albumId) { m_nothingToAsk.insert(albumId); }

    // The ids of the albums looked up on the web, in order, and when (ms since the fake was made).
    QStringList lookedUp() const { return m_lookedUp; }
    QList<qint64> lookUpTimes() const { return m_lookUpTimes; }
    // How many look-ups are waiting (held).
    int waiting() const { return m_waiting; }

    std::optional<QStringList> cachedGenres(const Album &album) const override;
    QCoro::Task<Found> enrichGenres(Album album) override;
    bool canAskTheWeb(const Album &album) const override { return !m_nothingToAsk.contains(album.id); }

private:
    mutable QMutex m_mutex;
    QHash<QString, QStringList> m_cache;
    QHash<QString, QStringList> m_web;
    QStringList m_lookedUp;
    QList<qint64> m_lookUpTimes;
    bool m_held = false;
    QHash<QString, std::function<void()>> m_unanswered;
    QHash<QString, std::function<QCoro::Task<>()>> m_meanwhile;
    QSet<QString> m_nothingToAsk;
    int m_waiting = 0;
    QElapsedTimer m_clock;
};

} // namespace test
