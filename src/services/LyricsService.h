#pragma once

#include "core/RunningJobs.h"
#include "services/LyricsResult.h"
#include "services/SyncedLine.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// Lyrics of the playing track from the LRCLIB API, and the reading of their time-tagged (LRC) form for
// the synced-lyrics displays. Nothing is cached: every look-up asks the service. Look-ups never throw;
// one that fails or finds nothing gives none.
//
// Any thread with an event loop may ask. A song is looked up once at a time among the askers of one table
// of look-ups (the program has one): who asks fetchLyrics for a song (the same artist, title, album and
// whole seconds) while a look-up of it runs gets that look-up's answer without requests of its own, or none
// when the program's end comes first.
class LyricsService {
public:
    // The look-ups running, by what they send.
    using LookUps = RunningJobs<std::optional<LyricsResult>>;

    // The lyrics of a track: the exact match by its signature, or when that gives none, the first hit of
    // a search by artist and title. An exact answer is used even when it holds no lyrics.
    static QCoro::Task<std::optional<LyricsResult>>
    fetchLyrics(LookUps lookUps, QString artist, QString title, QString album, double duration);
    // The exact match by artist, title, album and duration (seconds, sent as whole seconds). A duration
    // that is not a finite number from 0 up to the largest whole number sent is not a signature, and
    // gives none without a request.
    static QCoro::Task<std::optional<LyricsResult>> fetchExact(QString artist, QString title, QString album,
                                                               double duration);
    static QCoro::Task<std::optional<LyricsResult>> searchLyrics(QString artist, QString title);

    // The record of one LRCLIB track object.
    static LyricsResult parseLyricsJSON(const QJsonObject &json);

    // The timed lines of an LRC text. A line counts when, after its leading spaces and tabs, it begins
    // with a time tag ("[01:23.45]", "[1:02]"); its words follow the tags, trimmed of spaces and tabs.
    // Lines whose first tag is no time (headers such as "[ar:…]", "[offset:…]") are skipped. A line led
    // by several time tags is sung at each of them: it appears once per tag, and the whole list is then
    // ordered by time (equal times keep text order); otherwise lines keep their text order.
    static QList<SyncedLine> parseSyncedLyrics(const QString &lrc);
    // The seconds of a time tag's inner text: minutes, ":", whole seconds and an optional fraction
    // after a ".". None when it is no time, and for times that are negative or longer than a day.
    static std::optional<double> parseTime(const QString &tag);
};
