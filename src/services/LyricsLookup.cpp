#include "services/LyricsLookup.h"

#include "services/LyricsService.h"

#include "core/Teardown.h"

#include <QPointer>

LyricsLookup::LyricsLookup(KeyRule rule, SongSource song, LyricsService::LookUps lookUps, QObject *parent)
    : QObject(parent), m_rule(std::move(rule)), m_song(std::move(song)), m_lookUps(std::move(lookUps))
{
}

QString LyricsLookup::key(const KeyRule &rule, const LyricsSong &song)
{
    return song.artist + rule.separator + song.title;
}

bool LyricsLookup::fetchIfNeeded()
{
    const std::optional<LyricsSong> song = m_song();
    if (!song || (m_rule.skipsSongWithoutName && song->artist.isEmpty() && song->title.isEmpty()))
        return false;
    const QString songKey = key(m_rule, *song);
    if (songKey == m_lastFetchedTrack)
        return false;
    m_lastFetchedTrack = songKey;
    Q_EMIT lookupStarted();
    lookUp(songKey, *song);
    return true;
}

QCoro::Task<> LyricsLookup::lookUp(QString key, LyricsSong song)
{
    QPointer<LyricsLookup> self(this);
    std::optional<LyricsResult> result;
    if (song.title.isEmpty()) {
        // The service finds lyrics by title: a song without one is not asked about, and nothing about it
        // leaves the program. It has no lyrics, delivered as an answer would be, from the event loop.
        co_await Teardown::sleepFor(std::chrono::milliseconds(0));
    } else {
        result = co_await LyricsService::fetchLyrics(m_lookUps, song.artist, song.title, song.album,
                                                     song.duration);
    }
    if (!self || key != self->m_lastFetchedTrack)
        co_return;
    Q_EMIT self->lookupFinished(result);
}
