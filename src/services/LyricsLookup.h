#pragma once

#include "services/LyricsResult.h"
#include "services/LyricsService.h"
#include "services/LyricsSong.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The lyrics look-ups of one now-playing view: the fetch guard, the look-up itself and the delivery of
// its outcome.
//
// The view names the song it shows through a source function, read when a look-up starts (none while
// nothing plays), and a key rule: the key is the artist, the rule's separator and the title.
// fetchIfNeeded() starts a look-up only for a song, only for a key other than the last one started (and,
// when the rule says so, not for a song without artist and title). Without a song nothing changes: the
// last key stays, so the song that comes back is not looked up again. The look-up asks
// LyricsService::fetchLyrics (the exact match, and a search only when that finds nothing), joining the
// look-ups running in the table it is given (the program's, which every view shares), and announces its
// outcome with lookupFinished; a song without a title is asked about nowhere, and its look-up finds
// nothing. Look-ups are never cancelled, but an outcome is delivered only while its key
// is still the last one started, so a slow answer for an earlier song never lands on a later one; an outcome
// for a destroyed lookup is dropped.
//
// GUI thread only.
class LyricsLookup : public QObject {
    Q_OBJECT

public:
    struct KeyRule {
        QString separator;
        bool skipsSongWithoutName = true; // no look-up while artist and title are both empty
    };
    // The lyrics panel's and the full-screen view's key: "<artist>|<title>", none without a name.
    static KeyRule panelKeys() { return {QStringLiteral("|"), true}; }

    // The song to look up; none while nothing plays.
    using SongSource = std::function<std::optional<LyricsSong>()>;

    LyricsLookup(KeyRule rule, SongSource song, LyricsService::LookUps lookUps, QObject *parent = nullptr);

    static QString key(const KeyRule &rule, const LyricsSong &song);

    // Starts a look-up of the song the source names now, unless the guard skips it: true when it started
    // (lookupStarted has then been emitted). Returns before the look-up ends.
    bool fetchIfNeeded();

    // The key of the last look-up started; empty before the first.
    QString lastFetchedTrack() const { return m_lastFetchedTrack; }

Q_SIGNALS:
    void lookupStarted();
    // The outcome of the last look-up started: its result, or none when nothing was found.
    void lookupFinished(const std::optional<LyricsResult> &result);

private:
    QCoro::Task<> lookUp(QString key, LyricsSong song);

    KeyRule m_rule;
    SongSource m_song;
    LyricsService::LookUps m_lookUps;
    QString m_lastFetchedTrack;
};
