#pragma once

#include "core/RequestOrigin.h"
#include "services/MBArtistInfo.h"
#include "services/MBRelease.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class RequestSpacing;

// Releases and artists from the MusicBrainz web service (version 2, JSON), by id or by search.
//
// Every answer is kept in the metadata cache for 30 days: look-ups by id under "mb_release_<id>" and
// "mb_artist_<id>" (the raw body, stored before it is parsed), searches as a pointer to the chosen id or
// "(none)" under "mb_search_release_…", "mb_search_catno_…" and "mb_search_artist_…". A search that got
// no answer stores nothing and is tried again next time. Ids are checked to be MusicBrainz ids (UUIDs)
// before they go into an address.
//
// MusicBrainz asks clients for at most one request a second: every request of the process, whichever
// task sends it, waits for its turn on one shared RequestSpacing, where the look-ups of what the user is
// looking at go ahead of background ones. Each look-up takes the origin of its requests (foreground and
// wanted for the whole run unless given); a look-up whose origin is withdrawn before its request went out
// sends nothing more and gives none, storing nothing. An origin with a failure tally counts there each of
// its requests that went unanswered (RequestOrigin::countingFailuresIn).
//
// All look-ups are coroutines that never throw; a look-up that fails or finds nothing gives none.
class MusicBrainzService {
public:
    static QCoro::Task<std::optional<MBRelease>> fetchRelease(QString id, RequestOrigin origin = {});
    // The best release for an album title and artist, optionally narrowed by a medium format ("Vinyl",
    // "CD": matched as a substring of the media formats), a release country (two letters) and a label.
    static QCoro::Task<std::optional<MBRelease>> searchRelease(QString artist, QString album,
                                                               std::optional<QString> format = std::nullopt,
                                                               std::optional<QString> country = std::nullopt,
                                                               std::optional<QString> label = std::nullopt,
                                                               RequestOrigin origin = {});
    // The first release with this catalogue number and artist, optionally with the label.
    static QCoro::Task<std::optional<MBRelease>> searchByCatalog(QString artist, QString catno,
                                                                 std::optional<QString> label = std::nullopt,
                                                                 RequestOrigin origin = {});
    static QCoro::Task<std::optional<MBArtistInfo>> fetchArtist(QString id, RequestOrigin origin = {});
    static QCoro::Task<std::optional<MBArtistInfo>> searchArtist(QString name, RequestOrigin origin = {});

    // From the cache alone, never the network: the release an earlier searchRelease without criteria
    // found for this artist and title (also for the title without a trailing bracketed remark).
    static std::optional<MBRelease> fetchCachedRelease(const QString &artist, const QString &album);
    // From the cache alone: the release with this id, when it was fetched within 30 days.
    static std::optional<MBRelease> cachedRelease(const QString &id);

    // The records built from a look-up answer; every missing field is empty.
    static MBRelease parseRelease(const QString &id, const QJsonObject &json);
    static MBArtistInfo parseArtist(const QString &id, const QJsonObject &json);

    // Whether `text` has the form of a MusicBrainz id: a UUID in its 8-4-4-4-12 hexadecimal form.
    static bool isMusicBrainzId(const QString &text);

    // The spacing of all MusicBrainz requests (1 s); tests shorten it.
    static RequestSpacing &requestSpacing();
};
