/*
 * Fetches artist details, album tags and similar artists from Last.fm's JSON API, reading the
 * metadata cache before each request and writing to it after. Every look-up reads the API key
 * first and returns empty without it. It then checks its own cache key, sends one request through
 * request(), and parses the body with parseArtist, albumTagsOf or parseSimilar. request() also
 * tallies error codes that only mean the service was unavailable. Artist and similar-artist bodies
 * are cached only when they parse; album tags are cached as text, a miss included, but a miss only
 * when isDefinitive holds.
 */
#include "services/LastFMService.h"

#include "core/AppSettings.h"
#include "core/JsonFields.h"
#include "core/Text.h"
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace JsonFields;

namespace {

// The marker stored for an album that came back without tags. fetchAlbumTags compares cached text
// against it before splitting, so a remembered miss reads back as no tags.
const QString kEmpty = QLatin1String(MetadataCache::kEmpty);

// Read on every call rather than kept, so a key entered or removed in the settings takes effect on
// the next look-up.
QString apiKey()
{
    return AppSettings::shared()->lastfmApiKey();
}

// The address of one API method: "/2.0?method=<method>&<parameters>&api_key=…&format=json".
QUrl methodUrl(const QString &method, const QString &parameters, const QString &key)
{
    // The parameters are appended as given, so callers encode their own values; only the key is
    // encoded here.
    return WebClient::webUrl(Endpoints::base(Endpoints::Service::LastFm) + QStringLiteral("/2.0?method=") +
                             method + QLatin1Char('&') + parameters + QStringLiteral("&api_key=") +
                             WebClient::encodeQueryValue(key) + QStringLiteral("&format=json"));
}

// Last.fm's error numbers that say nothing about the thing asked for: an operation that failed on the
// service's side, an invalid or suspended key, the service offline or busy, the rate limit. Last.fm
// sends them with a 4xx status or with 200.
bool isPassingError(const WebReply &reply)
{
    static const QList<int> passing{4, 8, 10, 11, 16, 26, 29};
    // A body that is not a JSON object, or has no numeric "error", gives no passing error; an
    // error number outside the list is taken as a real answer about the thing asked for.
    const QJsonValue error = parseObject(reply.body).value_or(QJsonObject()).value(QStringLiteral("error"));
    return error.isDouble() && passing.contains(error.toInt());
}

// Whether the answer says something about the thing asked for, so that a miss may be remembered.
bool isDefinitive(const WebReply &reply)
{
    return !reply.isPassingFailure() && !isPassingError(reply);
}

// One request; an answer whose error code marks it as passing counts among the passing failures (the
// origin's too), as a busy or refusing status would, so that no look-up built on it remembers a miss.
QCoro::Task<WebReply> request(QUrl url, RequestOrigin origin = {})
{
    WebRequest request;
    request.url = url;
    // The origin's tally goes on the request, so WebClient counts transport and status failures
    // there itself. The check below adds only what WebClient cannot see: a passing error code
    // inside an otherwise ordinary reply.
    request.failureTally = origin.failureTally();
    WebReply reply = co_await WebClient::get(request);
    // isPassingFailure is tested first so that a reply WebClient has already counted is not
    // counted twice.
    if (!reply.isPassingFailure() && isPassingError(reply))
        WebClient::countPassingFailureOf(request);
    co_return reply;
}

QString withoutMarkup(QString text)
{
    // Removes every run from "<" to the next ">" and leaves entities as written: 'Queen <a
    // href="x">Read more</a>' gives "Queen Read more".
    static thread_local const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    return text.remove(tag).trimmed();
}

// The tag names of an album.getinfo answer; none when it holds no "album"/"tags"/"tag" list.
std::optional<QStringList> albumTagsOf(const QByteArray &body)
{
    const QJsonValue tags = object(parseObject(body).value_or(QJsonObject()), QStringLiteral("album"))
                                .value(QStringLiteral("tags"));
    const QJsonValue list = tags.toObject().value(QStringLiteral("tag"));
    // A failed reply or a missing list gives none, and the caller then stores a miss only when
    // isDefinitive holds; a list that is present, even an empty one, is cached as it is.
    if (!tags.isObject() || !list.isArray())
        return std::nullopt;
    return namesOf(list.toArray());
}

// The "artist" object of an artist.getinfo answer, when there is one.
std::optional<QJsonObject> artistObjectOf(const QJsonObject &answer)
{
    const QJsonValue artist = answer.value(QStringLiteral("artist"));
    return artist.isObject() ? std::optional(artist.toObject()) : std::nullopt;
}

} // namespace

QCoro::Task<std::optional<LastFMArtist>> LastFMService::fetchArtist(QString name, RequestOrigin origin)
{
    const QString key = apiKey();
    // An album without an artist tag has no one to ask about.
    if (key.isEmpty() || name.trimmed().isEmpty())
        co_return std::nullopt;
    // Lower-cased so names that differ only in case share one entry: "ABBA" and "Abba" both read
    // "lfm_artist_abba".
    const QString cacheKey = QStringLiteral("lfm_artist_") + name.toLower();
    // A cached body without an "artist" object is passed over, and the service is asked again.
    if (const auto cached = MetadataCache::getObject(cacheKey)) {
        if (const auto artist = artistObjectOf(*cached))
            co_return parseArtist(name, *artist);
    }
    const WebReply reply =
        co_await request(methodUrl(QStringLiteral("artist.getinfo"),
                                   QStringLiteral("artist=") + WebClient::encodeQueryValue(name), key),
                         origin);
    // Failed requests and non-artist answers are never cached, so an artist miss is not remembered
    // and the next call asks again.
    if (!reply.isOk())
        co_return std::nullopt;
    const auto artist = artistObjectOf(parseObject(reply.body).value_or(QJsonObject()));
    if (!artist)
        co_return std::nullopt;
    // The raw body is stored, not the record, so a cache hit goes through parseArtist just as a
    // fresh answer does.
    MetadataCache::set(cacheKey, reply.body);
    co_return parseArtist(name, *artist);
}

QCoro::Task<QStringList> LastFMService::fetchAlbumTags(QString artist, QString album, RequestOrigin origin)
{
    const QString key = apiKey();
    if (key.isEmpty())
        co_return {};
    // Example: artist "Queen" and album "Jazz" give "lfm_album_queen_jazz".
    const QString cacheKey =
        QStringLiteral("lfm_album_") + artist.toLower() + QLatin1Char('_') + album.toLower();
    if (const auto cached = MetadataCache::getText(cacheKey)) {
        if (*cached == kEmpty)
            co_return {};
        co_return cached->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    const QUrl url = methodUrl(QStringLiteral("album.getinfo"),
                               QStringLiteral("artist=") + WebClient::encodeQueryValue(artist) +
                                   QStringLiteral("&album=") + WebClient::encodeQueryValue(album),
                               key);
    if (!url.isValid())
        co_return {};
    const WebReply reply = co_await request(url, origin);
    const std::optional<QStringList> tags = reply.isOk() ? albumTagsOf(reply.body) : std::nullopt;
    if (tags) {
        // An empty tag list is stored as the kEmpty marker, so reading it back stops at the marker
        // check instead of splitting.
        MetadataCache::setText(cacheKey, tags->isEmpty() ? kEmpty : tags->join(QLatin1Char('\n')));
        co_return *tags;
    }
    // The key is read again after the await: if it was removed while the request ran, no miss is
    // stored.
    if (isDefinitive(reply) && !apiKey().isEmpty())
        MetadataCache::setText(cacheKey, kEmpty);
    co_return {};
}

QCoro::Task<LastFMService::SimilarArtists> LastFMService::fetchSimilarArtists(QString name, int limit)
{
    const QString key = apiKey();
    if (key.isEmpty() || name.isEmpty())
        co_return {};
    // The limit is part of the key, so limits 10 and 20 for the same artist are cached separately.
    const QString cacheKey =
        QStringLiteral("lfm_similar_") + name.toLower() + QLatin1Char('_') + QString::number(limit);
    // A cached body that no longer parses falls through to a new request.
    if (const auto cached = MetadataCache::get(cacheKey, MetadataCache::kTtl)) {
        if (auto similar = parseSimilar(*cached))
            co_return *similar;
    }
    const QUrl url =
        methodUrl(QStringLiteral("artist.getsimilar"),
                  QStringLiteral("artist=") + WebClient::encodeQueryValue(name) + QStringLiteral("&limit=") +
                      QString::number(limit) + QStringLiteral("&autocorrect=1"),
                  key);
    if (!url.isValid())
        co_return {};
    // No origin is passed, so these requests count in no failure tally.
    const WebReply reply = co_await request(url);
    if (!reply.isOk())
        co_return {};
    std::optional<SimilarArtists> similar = parseSimilar(reply.body);
    if (!similar)
        co_return {};
    MetadataCache::set(cacheKey, reply.body);
    co_return *similar;
}

LastFMArtist LastFMService::parseArtist(const QString &name, const QJsonObject &artist)
{
    LastFMArtist record;
    // The answer's own spelling wins; the name asked for is used only when optionalText finds no
    // "name".
    record.name = optionalText(artist, QStringLiteral("name")).value_or(name);
    const QJsonObject bio = object(artist, QStringLiteral("bio"));
    record.bio = withoutMarkup(text(bio, QStringLiteral("content")));
    record.summary = withoutMarkup(text(bio, QStringLiteral("summary")));
    record.tags = namesOf(array(object(artist, QStringLiteral("tags")), QStringLiteral("tag")));
    record.similarArtists =
        namesOf(array(object(artist, QStringLiteral("similar")), QStringLiteral("artist")));
    const QJsonObject stats = object(artist, QStringLiteral("stats"));
    record.listeners = text(stats, QStringLiteral("listeners"));
    record.playcount = text(stats, QStringLiteral("playcount"));
    const QJsonArray images = array(artist, QStringLiteral("image"));
    // The last entry of "image" is taken as the largest. An empty array or an empty "#text" leaves
    // imageURL unset rather than empty.
    const QString largest =
        images.isEmpty() ? QString() : text(images.last().toObject(), QStringLiteral("#text"));
    if (!largest.isEmpty())
        record.imageURL = largest;
    record.url = text(artist, QStringLiteral("url"));
    return record;
}

std::optional<LastFMService::SimilarArtists> LastFMService::parseSimilar(const QByteArray &data)
{
    const std::optional<QJsonObject> answer = parseObject(data);
    if (!answer)
        return std::nullopt;
    const QJsonValue similar = answer->value(QStringLiteral("similarartists"));
    const QJsonValue list = similar.toObject().value(QStringLiteral("artist"));
    if (!similar.isObject() || !list.isArray())
        return std::nullopt;
    SimilarArtists artists;
    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        const auto name = optionalText(entry, QStringLiteral("name"));
        if (!name)
            continue;
        const QJsonValue match = entry.value(QStringLiteral("match"));
        // The match must be a JSON string: "0.73" gives 0.73, while a number, a missing value or
        // text that is not a finite number gives 0.
        artists.insert(name->toLower(),
                       match.isString() ? Text::toFiniteDouble(match.toString()).value_or(0) : 0);
    }
    return artists;
}
