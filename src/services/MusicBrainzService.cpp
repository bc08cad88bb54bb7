/*
 * Looks up MusicBrainz releases and artists and turns their JSON answers into MBRelease and
 * MBArtistInfo. searchReleases and searchArtist first read a cached pointer entry naming the
 * chosen id, or "(none)". Otherwise they query the search endpoint, store the choice and follow it
 * to fetchRelease or fetchArtist. Those go through lookUp, which serves a fresh cached body or
 * sends one request via fetch and stores the body as it came. Every request first waits its turn
 * on the single RequestSpacing. cachedRelease and fetchCachedRelease read only the cache.
 */
#include "services/MusicBrainzService.h"

#include "core/JsonFields.h"
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace JsonFields;

namespace {

// Selects what the release answer embeds; parseRelease reads the credits, labels, media,
// relations, release group and genres from it. The cache key does not include this list, so a
// change here leaves older cached bodies in use until they go stale.
const QString kReleaseInc = QStringLiteral(
    "artist-credits+labels+recordings+release-groups+url-rels+artist-rels+recording-level-rels+genres");
// Also absent from the cache key, like the release list.
const QString kArtistInc = QStringLiteral("url-rels+artist-rels+genres");

QString serviceBase()
{
    return Endpoints::base(Endpoints::Service::MusicBrainz) + QStringLiteral("/ws/2");
}

// One request with MusicBrainz's headers, after waiting for its turn; the body of a 200 answer. None, with
// nothing sent, when the origin is withdrawn before the turn came.
QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, RequestOrigin origin)
{
    // An invalid address neither waits for a turn nor sends anything.
    if (!url.isValid())
        co_return std::nullopt;
    if (!co_await MusicBrainzService::requestSpacing().wait(origin))
        co_return std::nullopt;
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::musicBrainz();
    request.headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    request.failureTally = origin.failureTally();
    const WebReply reply = co_await WebClient::get(request);
    // Any reply that is not OK gives none; callers then store nothing, so the next ask tries the
    // network again.
    if (!reply.isOk())
        co_return std::nullopt;
    co_return reply.body;
}

// The part of an encyclopaedia address after its last "/wiki/" (the whole address without one).
QString slugOf(const QString &resource)
{
    const qsizetype at = resource.lastIndexOf(QStringLiteral("/wiki/"));
    // 6 is the length of "/wiki/": ".../wiki/Some_Page" gives "Some_Page".
    return at < 0 ? resource : resource.mid(at + 6);
}

// The slugs of the relations that point into the encyclopaedia, in list order.
QStringList wikipediaSlugs(const QJsonArray &relations)
{
    QStringList slugs;
    for (const QJsonValue &value : relations) {
        const QString resource =
            text(object(value.toObject(), QStringLiteral("url")), QStringLiteral("resource"));
        // Any address containing that host text counts, in list order.
        if (resource.contains(QStringLiteral("wikipedia.org")))
            slugs.append(slugOf(resource));
    }
    return slugs;
}

// The credit of a relation to a person or group; none for relations to URLs, labels, works.
std::optional<MBRelease::Credit> creditOf(const QJsonObject &relation)
{
    const QJsonValue artist = relation.value(QStringLiteral("artist"));
    if (!artist.isObject())
        return std::nullopt;
    QString role = text(relation, QStringLiteral("type"));
    QStringList attributes;
    for (const QJsonValue &attribute : array(relation, QStringLiteral("attributes"))) {
        // Attributes that are not strings, or are empty strings, are left out.
        if (!attribute.toString().isEmpty())
            attributes.append(attribute.toString());
    }
    if (!attributes.isEmpty())
        role += QStringLiteral(" (") + attributes.join(QStringLiteral(", ")) + QLatin1Char(')');
    return MBRelease::Credit{text(artist.toObject(), QStringLiteral("name")), role};
}

QList<MBRelease::Credit> creditsOf(const QJsonObject &release)
{
    QList<MBRelease::Credit> credits;
    for (const QJsonValue &relation : array(release, QStringLiteral("relations"))) {
        // Release-level credits are appended without a duplicate check.
        if (const auto credit = creditOf(relation.toObject()))
            credits.append(*credit);
    }
    // Recording-level credits repeat across tracks: each person and role is listed once.
    for (const QJsonValue &medium : array(release, QStringLiteral("media"))) {
        for (const QJsonValue &track : array(medium.toObject(), QStringLiteral("tracks"))) {
            const QJsonObject recording = object(track.toObject(), QStringLiteral("recording"));
            for (const QJsonValue &relation : array(recording, QStringLiteral("relations"))) {
                const auto credit = creditOf(relation.toObject());
                // Credits compare by name and role together, so the same person in another role is
                // listed again.
                if (credit && !credits.contains(*credit))
                    credits.append(*credit);
            }
        }
    }
    return credits;
}

bool hasFormat(const QJsonObject &release, const QString &wanted)
{
    const QJsonArray media = array(release, QStringLiteral("media"));
    return std::any_of(media.begin(), media.end(), [&](const QJsonValue &medium) {
        // A lower-case substring match: the format "vinyl" matches a medium format of "12\"
        // Vinyl".
        return text(medium.toObject(), QStringLiteral("format")).toLower().contains(wanted);
    });
}

// The release a search answer leads to: the first one, or with criteria the first that meets them all
// (the first one again when none does). Empty when the answer holds no release.
QString chooseRelease(const QJsonArray &releases, const std::optional<QString> &format,
                      const std::optional<QString> &country)
{
    // On an empty array Qt's first() yields an undefined value, so this would be empty;
    // searchReleases passes a non-empty list.
    const QString first = text(releases.first().toObject(), QStringLiteral("id"));
    if (!format && !country)
        return first;
    for (const QJsonValue &value : releases) {
        const QJsonObject release = value.toObject();
        if (format && !hasFormat(release, format->toLower()))
            continue;
        // Country codes compare case-insensitively.
        if (country && text(release, QStringLiteral("country")).toUpper() != country->toUpper())
            continue;
        return text(release, QStringLiteral("id"));
    }
    // With criteria that no release meets, the first release is still chosen rather than none.
    return first;
}

// A release search (by title or by catalogue number): the stored choice when there is one, otherwise
// the search, whose choice (or "(none)") is stored and followed. A search without answer stores nothing.
QCoro::Task<std::optional<MBRelease>> searchReleases(QString key, QString query, int limit,
                                                     std::optional<QString> format,
                                                     std::optional<QString> country, RequestOrigin origin)
{
    // A fresh pointer is followed without a new search; after 30 days the search runs again.
    if (const auto pointer = MetadataCache::getText(key)) {
        if (*pointer == QLatin1String(MetadataCache::kNone))
            co_return std::nullopt;
        co_return co_await MusicBrainzService::fetchRelease(*pointer, origin);
    }
    const QUrl url = WebClient::webUrl(serviceBase() + QStringLiteral("/release/?query=") +
                                       WebClient::encodeQueryValue(query) +
                                       QStringLiteral("&fmt=json&limit=") + QString::number(limit));
    const std::optional<QByteArray> body = co_await fetch(url, origin);
    if (!body)
        co_return std::nullopt;
    // A body that does not parse as an object reads as no releases and, like an empty answer, is
    // stored as "(none)".
    const QJsonArray releases = array(parseObject(*body).value_or(QJsonObject()), QStringLiteral("releases"));
    const QString chosen = releases.isEmpty() ? QString() : chooseRelease(releases, format, country);
    // An empty choice or one that is no MusicBrainz id stores "(none)", so the same question gets
    // no network request for 30 days.
    if (!MusicBrainzService::isMusicBrainzId(chosen)) {
        MetadataCache::setText(key, QLatin1String(MetadataCache::kNone));
        co_return std::nullopt;
    }
    MetadataCache::setText(key, chosen);
    co_return co_await MusicBrainzService::fetchRelease(chosen, origin);
}

// A look-up by id: the cached body when fresh, otherwise the request, whose body is stored as it came.
QCoro::Task<std::optional<QJsonObject>> lookUp(QString kind, QString id, QString inc, RequestOrigin origin)
{
    // Checking the id first means no key is built and no request is sent for arbitrary text.
    if (!MusicBrainzService::isMusicBrainzId(id))
        co_return std::nullopt;
    const QString key = QStringLiteral("mb_") + kind + QLatin1Char('_') + id;
    // A cached body that no longer parses counts as a miss and is fetched again.
    if (auto cached = MetadataCache::getObject(key))
        co_return cached;
    const std::optional<QByteArray> body =
        co_await fetch(WebClient::webUrl(serviceBase() + QLatin1Char('/') + kind + QLatin1Char('/') + id +
                                         QStringLiteral("?inc=") + inc + QStringLiteral("&fmt=json")),
                       origin);
    if (!body)
        co_return std::nullopt;
    // The body is stored before it is parsed; one that does not parse is stored anyway and gives
    // none here.
    MetadataCache::set(key, *body);
    co_return parseObject(*body);
}

// One field of a search query: the value as a phrase in double quotes, with a backslash before every
// backslash and double quote inside it, so that all its words belong to the field and characters the
// query language reserves (":", "(", "-", "AND") stay part of the value.
QString queryField(const QString &name, const QString &value)
{
    QString phrase;
    phrase.reserve(value.size() + 2);
    // Example: the value Say "Hi" becomes artist:"Say \"Hi\"".
    for (const QChar c : value) {
        if (c == u'\\' || c == u'"')
            phrase.append(u'\\');
        phrase.append(c);
    }
    return name + QStringLiteral(":\"") + phrase + QLatin1Char('"');
}

// Fields joined with " AND "; a label that is given but empty adds no field.
QString releaseQuery(const QString &first, const QString &artist, const std::optional<QString> &label)
{
    QString query = first + QStringLiteral(" AND ") + queryField(QStringLiteral("artist"), artist);
    if (label && !label->isEmpty())
        query += QStringLiteral(" AND ") + queryField(QStringLiteral("label"), *label);
    return query;
}

QString releaseSearchKey(const QString &artist, const QString &album)
{
    // Lower-cased, so searches that differ only in letter case share one pointer.
    return QStringLiteral("mb_search_release_") + artist.toLower() + QLatin1Char('_') + album.toLower();
}

} // namespace

RequestSpacing &MusicBrainzService::requestSpacing()
{
    // One spacer for the whole program, built on first use, with one second between requests.
    static RequestSpacing spacing(std::chrono::seconds(1));
    return spacing;
}

bool MusicBrainzService::isMusicBrainzId(const QString &text)
{
    // Anchored, case-insensitive hex in 8-4-4-4-12 groups, so nothing else can slip into a key or
    // path.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return uuid.match(text).hasMatch();
}

QCoro::Task<std::optional<MBRelease>> MusicBrainzService::fetchRelease(QString id, RequestOrigin origin)
{
    const std::optional<QJsonObject> json =
        co_await lookUp(QStringLiteral("release"), id, kReleaseInc, origin);
    if (!json)
        co_return std::nullopt;
    co_return parseRelease(id, *json);
}

QCoro::Task<std::optional<MBArtistInfo>> MusicBrainzService::fetchArtist(QString id, RequestOrigin origin)
{
    const std::optional<QJsonObject> json = co_await lookUp(QStringLiteral("artist"), id, kArtistInc, origin);
    if (!json)
        co_return std::nullopt;
    co_return parseArtist(id, *json);
}

QCoro::Task<std::optional<MBRelease>> MusicBrainzService::searchRelease(QString artist, QString album,
                                                                        std::optional<QString> format,
                                                                        std::optional<QString> country,
                                                                        std::optional<QString> label,
                                                                        RequestOrigin origin)
{
    QStringList criteria;
    // Criteria join the key in a fixed order and lower case. Example: format "CD" and country "GB"
    // add "_fmt_cd_cc_gb".
    if (format)
        criteria.append(QStringLiteral("fmt_") + *format);
    if (country)
        criteria.append(QStringLiteral("cc_") + *country);
    if (label)
        criteria.append(QStringLiteral("lbl_") + *label);
    QString key = releaseSearchKey(artist, album);
    if (!criteria.isEmpty())
        key += QLatin1Char('_') + criteria.join(QLatin1Char('_')).toLower();

    const QString query = releaseQuery(queryField(QStringLiteral("release"), album), artist, label);
    // More candidates when chooseRelease must scan for a format or country; the label goes into
    // the query itself and needs no larger limit.
    const int limit = format || country ? 25 : 5;
    co_return co_await searchReleases(key, query, limit, format, country, origin);
}

QCoro::Task<std::optional<MBRelease>> MusicBrainzService::searchByCatalog(QString artist, QString catno,
                                                                          std::optional<QString> label,
                                                                          RequestOrigin origin)
{
    QString key = QStringLiteral("mb_search_catno_") + artist.toLower() + QLatin1Char('_') + catno.toLower();
    if (label)
        key += QStringLiteral("_lbl_") + label->toLower();
    const QString query = releaseQuery(queryField(QStringLiteral("catno"), catno), artist, label);
    // Without format or country the first release found is taken.
    co_return co_await searchReleases(key, query, 5, std::nullopt, std::nullopt, origin);
}

QCoro::Task<std::optional<MBArtistInfo>> MusicBrainzService::searchArtist(QString name, RequestOrigin origin)
{
    const QString key = QStringLiteral("mb_search_artist_") + name.toLower();
    if (const auto pointer = MetadataCache::getText(key)) {
        if (*pointer == QLatin1String(MetadataCache::kNone))
            co_return std::nullopt;
        co_return co_await fetchArtist(*pointer, origin);
    }
    const QUrl url =
        WebClient::webUrl(serviceBase() + QStringLiteral("/artist/?query=") +
                          WebClient::encodeQueryValue(queryField(QStringLiteral("artist"), name)) +
                          QStringLiteral("&fmt=json&limit=3"));
    const std::optional<QByteArray> body = co_await fetch(url, origin);
    if (!body)
        co_return std::nullopt;
    const QJsonArray artists = array(parseObject(*body).value_or(QJsonObject()), QStringLiteral("artists"));
    // Only the first of up to three hits is used. On an empty list first() yields an undefined
    // value, so the id is empty and "(none)" is stored.
    const QString id = text(artists.first().toObject(), QStringLiteral("id"));
    if (!isMusicBrainzId(id)) {
        MetadataCache::setText(key, QLatin1String(MetadataCache::kNone));
        co_return std::nullopt;
    }
    MetadataCache::setText(key, id);
    co_return co_await fetchArtist(id, origin);
}

std::optional<MBRelease> MusicBrainzService::cachedRelease(const QString &id)
{
    // The same key lookUp stores release bodies under.
    const std::optional<QJsonObject> json = MetadataCache::getObject(QStringLiteral("mb_release_") + id);
    if (!json)
        return std::nullopt;
    return parseRelease(id, *json);
}

std::optional<MBRelease> MusicBrainzService::fetchCachedRelease(const QString &artist, const QString &album)
{
    const auto fromPointer = [&](const QString &title) -> std::optional<MBRelease> {
        const auto pointer = MetadataCache::getText(releaseSearchKey(artist, title));
        if (!pointer || *pointer == QLatin1String(MetadataCache::kNone))
            return std::nullopt;
        return cachedRelease(*pointer);
    };
    // Only pointers from searches without criteria are found here, since searches with format,
    // country or label store under longer keys.
    if (auto release = fromPointer(album))
        return release;
    // Only the last group goes: "Night (Live) (Remastered)" falls back to "Night (Live)", never to "Night".
    static const QRegularExpression trailingRemark(QStringLiteral("\\s*\\([^)]*\\)\\s*$"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    // Example: "Night (Live)" becomes "Night"; a title with no trailing group is unchanged and
    // gives none.
    const QString bare = QString(album).remove(trailingRemark);
    if (bare != album)
        return fromPointer(bare);
    return std::nullopt;
}

MBRelease MusicBrainzService::parseRelease(const QString &id, const QJsonObject &json)
{
    MBRelease release;
    release.id = id;
    release.title = text(json, QStringLiteral("title"));
    release.artist = namesOf(array(json, QStringLiteral("artist-credit"))).join(QStringLiteral(", "));
    release.date = text(json, QStringLiteral("date"));
    release.country = text(json, QStringLiteral("country"));
    // With no label entries first() yields an undefined value, so label and catalogue number stay
    // empty.
    const QJsonObject labelInfo = array(json, QStringLiteral("label-info")).first().toObject();
    release.label = text(object(labelInfo, QStringLiteral("label")), QStringLiteral("name"));
    release.catalogNumber = text(labelInfo, QStringLiteral("catalog-number"));
    release.barcode = text(json, QStringLiteral("barcode"));
    release.status = text(json, QStringLiteral("status"));
    release.credits = creditsOf(json);

    // The release group's page describes the album as a whole; the last link listed wins.
    const QJsonObject group = object(json, QStringLiteral("release-group"));
    QStringList slugs = wikipediaSlugs(array(group, QStringLiteral("relations")));
    // The release's own encyclopaedia links are used only when its group lists none.
    if (slugs.isEmpty())
        slugs = wikipediaSlugs(array(json, QStringLiteral("relations")));
    if (!slugs.isEmpty())
        release.wikipediaSlug = slugs.last();
    // Genres come from the release group, not from the release.
    release.genres = namesOf(array(group, QStringLiteral("genres")));
    return release;
}

MBArtistInfo MusicBrainzService::parseArtist(const QString &id, const QJsonObject &json)
{
    MBArtistInfo artist;
    artist.id = id;
    artist.name = text(json, QStringLiteral("name"));
    artist.type = text(json, QStringLiteral("type"));
    const QJsonObject lifeSpan = object(json, QStringLiteral("life-span"));
    artist.beginDate = text(lifeSpan, QStringLiteral("begin"));
    artist.endDate = text(lifeSpan, QStringLiteral("end"));
    artist.area = text(object(json, QStringLiteral("area")), QStringLiteral("name"));

    const QJsonArray relations = array(json, QStringLiteral("relations"));
    const QStringList slugs = wikipediaSlugs(relations);
    if (!slugs.isEmpty())
        artist.wikipediaSlug = slugs.first();

    QStringList seen; // name + "|" + period
    for (const QJsonValue &value : relations) {
        const QJsonObject relation = value.toObject();
        const QJsonValue member = relation.value(QStringLiteral("artist"));
        // Only "member of band" relations to an artist count, whichever way they point, so a group
        // lists its members and a person lists their groups.
        if (text(relation, QStringLiteral("type")) != QLatin1String("member of band") || !member.isObject())
            continue;
        QStringList attributes;
        for (const QJsonValue &attribute : array(relation, QStringLiteral("attributes")))
            attributes.append(attribute.toString());
        const QString begin = text(relation, QStringLiteral("begin"));
        const QString end = text(relation, QStringLiteral("end"));
        // U+2013 is an en dash. Example: begin "1994" with no end gives "1994–present"; with no
        // begin the period is empty even when an end is known.
        const QString period =
            begin.isEmpty() ? QString()
                            : begin + QChar(0x2013) + (end.isEmpty() ? QStringLiteral("present") : end);
        const QString name = text(member.toObject(), QStringLiteral("name"));
        const QString identity = name + QLatin1Char('|') + period;
        // Duplicates are judged by name and period only, so a second relation for the same stint
        // is dropped even with other attributes, and the first one's role is kept.
        if (seen.contains(identity))
            continue;
        seen.append(identity);
        artist.members.append({name, attributes.join(QStringLiteral(", ")), period});
    }
    return artist;
}
