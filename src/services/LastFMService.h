#pragma once

#include "core/RequestOrigin.h"
#include "services/LastFMArtist.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// Artists, album tags and similar artists from the Last.fm API 2.0, with the user's API key
// (AppSettings::lastfmApiKey). Without a key every look-up answers empty at once, without a request.
//
// Last.fm takes its key as a query parameter, so request addresses hold a secret: they are only ever
// logged through WebClient's redaction.
//
// Kept in the metadata cache for 30 days:
//  - "lfm_artist_<name>": the artist.getinfo raw body, when it described an artist;
//  - "lfm_album_<artist>_<album>" (lower-cased): the album's tags, one a line, or "(empty)" when
//    Last.fm answered without tags (an unknown album included). Nothing is stored when the service
//    was unreachable, busy, or refused the key, so the album is asked for again next time;
//  - "lfm_similar_<name>_<limit>": the artist.getsimilar raw body, when it held the list.
//
// All look-ups are coroutines that never throw. A look-up given an origin with a failure tally counts its
// requests' passing failures there (RequestOrigin::countingFailuresIn); Last.fm has no turns to wait for,
// so the origin's priority plays no part.
class LastFMService {
public:
    using SimilarArtists = QHash<QString, double>;

    static QCoro::Task<std::optional<LastFMArtist>> fetchArtist(QString name, RequestOrigin origin = {});
    static QCoro::Task<QStringList> fetchAlbumTags(QString artist, QString album, RequestOrigin origin = {});
    // Up to `limit` artists like `name` (Last.fm corrects misspelt names), by lower-cased name, with
    // Last.fm's match value (0 to 1; 0 when the answer gives none).
    static QCoro::Task<SimilarArtists> fetchSimilarArtists(QString name, int limit);

    // The record of an answer's "artist" object, for the name that was asked for.
    static LastFMArtist parseArtist(const QString &name, const QJsonObject &artist);
    // The map of an artist.getsimilar answer; none when the body is not JSON or lacks the list. Of two
    // names that lower-case alike the later wins; entries without a name are skipped.
    static std::optional<SimilarArtists> parseSimilar(const QByteArray &data);
};
