/*
 * Talks to the Discogs API and turns its release answers into DiscogsRelease records. Every
 * request goes through request(), which adds the Authorization header only when both the key and
 * the secret are set. The three searches each build a cache key and a search address and hand them
 * to searchFor. It returns a remembered id or "(none)" from MetadataCache, or else runs the
 * search, ranks the hits with rankResults and fetches the best one through fetchRelease.
 * fetchRelease caches the raw release body under its own key and parses it with parseRelease,
 * whose helpers fold credits, companies and identifiers into joined strings.
 */
#include "services/DiscogsService.h"

#include "core/AppSettings.h"
#include "core/JsonFields.h"
#include "core/Text.h"
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace JsonFields;

namespace {

// Marker cached for a search that Discogs answered without a usable hit; cached values are
// compared with it as text.
const QString kNone = QLatin1String(MetadataCache::kNone);

QString apiBase()
{
    return Endpoints::base(Endpoints::Service::Discogs);
}

// "Discogs key=…, secret=…", or empty when the credentials are incomplete.
QByteArray authorization()
{
    // Both parts must be non-empty; with either missing the result is empty and request() sends no
    // Authorization header at all.
    const QString key = AppSettings::shared()->discogsKey();
    const QString secret = AppSettings::shared()->discogsSecret();
    if (key.isEmpty() || secret.isEmpty())
        return {};
    // Key and secret go into the header as their UTF-8 bytes, without escaping.
    return "Discogs key=" + key.toUtf8() + ", secret=" + secret.toUtf8();
}

QCoro::Task<WebReply> request(QUrl url)
{
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::plain();
    // The header list is replaced only when credentials exist, so a release fetch without them
    // still goes out, unauthenticated.
    if (const QByteArray credentials = authorization(); !credentials.isEmpty())
        request.headers = {{QByteArrayLiteral("Authorization"), credentials}};
    co_return co_await WebClient::get(request);
}

// A credit or company name without Discogs' disambiguation number: "Lena Vark (2)" -> "Lena Vark".
QString cleanName(QString name)
{
    // Only a parenthesised number at the very end is removed, with any spaces before it: "Lena
    // Vark (2)" becomes "Lena Vark", while "Studio (2) East" is kept. thread_local gives each
    // thread its own compiled pattern.
    static thread_local const QRegularExpression number(QStringLiteral("\\s*\\(\\d+\\)$"),
                                                        QRegularExpression::UseUnicodePropertiesOption);
    return name.remove(number);
}

QStringList stringsOf(const QJsonArray &list)
{
    QStringList strings;
    for (const QJsonValue &value : list) {
        // Non-string entries are skipped, so an array of numbers or objects gives an empty list.
        if (value.isString())
            strings.append(value.toString());
    }
    return strings;
}

QString joinedOnce(const QStringList &names)
{
    QStringList once;
    for (const QString &name : names) {
        // Keeps each name at its first appearance, in order; the test is exact, so names that
        // differ only in letter case both stay. An empty list gives an empty string.
        if (!once.contains(name))
            once.append(name);
    }
    return once.join(QStringLiteral(", "));
}

QStringList formatsOf(const QJsonArray &formats)
{
    QStringList entries;
    for (const QJsonValue &value : formats) {
        const QJsonObject format = value.toObject();
        const QString name = text(format, QStringLiteral("name"));
        const QStringList descriptions = stringsOf(array(format, QStringLiteral("descriptions")));
        // A format named "Vinyl" with descriptions ["LP", "Album"] becomes "Vinyl (LP, Album)";
        // without descriptions it is just "Vinyl".
        entries.append(descriptions.isEmpty()
                           ? name
                           : name + QStringLiteral(" (") + descriptions.join(QStringLiteral(", ")) +
                                 QLatin1Char(')'));
    }
    return entries;
}

QString releasePage(const QJsonObject &json, qint64 id)
{
    const QString uri = text(json, QStringLiteral("uri"));
    // An absolute uri is used as it is. A relative one such as "/release/123-Title" is appended to
    // the web base, and a missing one gives "<web base>/release/<id>".
    if (uri.startsWith(QLatin1String("http")))
        return uri;
    const QString web = Endpoints::base(Endpoints::Service::DiscogsWeb);
    return uri.isEmpty() ? web + QStringLiteral("/release/") + QString::number(id) : web + uri;
}

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    // Case-sensitive substring test for each needle; callers lower-case the text first because
    // every needle is lower-case.
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char *needle) { return text.contains(QLatin1String(needle)); });
}

void readEngineers(const QJsonArray &extraArtists, DiscogsRelease &release)
{
    QStringList mastering;
    QStringList cutting;
    for (const QJsonValue &value : extraArtists) {
        const auto role = optionalText(value.toObject(), QStringLiteral("role"));
        const auto name = optionalText(value.toObject(), QStringLiteral("name"));
        // Entries without a string role or a string name are skipped.
        if (!role || !name)
            continue;
        const QString lowered = role->toLower();
        // Roles are matched as lower-case substrings, and the else branch puts each entry in at
        // most one list. A role "Mastered By, Lacquer Cut By" therefore counts only as mastering.
        if (containsAny(lowered, {"mastered by", "mastered at", "remastered by"}))
            mastering.append(cleanName(*name));
        else if (containsAny(lowered, {"lacquer cut by", "cut by", "cutting engineer", "lacquer cut at"}))
            cutting.append(cleanName(*name));
    }
    // Names are cleaned before de-duplication, so "Lena Vark" and "Lena Vark (2)" end up as a
    // single "Lena Vark".
    release.masteringEngineer = joinedOnce(mastering);
    release.cutBy = joinedOnce(cutting);
}

void readCompanies(const QJsonArray &companies, DiscogsRelease &release)
{
    QStringList pressed;
    QStringList recorded;
    QStringList mixed;
    for (const QJsonValue &value : companies) {
        const QJsonObject company = value.toObject();
        // Company types are compared whole after lower-casing, unlike the substring match used for
        // engineer roles.
        const QString type = text(company, QStringLiteral("entity_type_name")).toLower();
        const QString name = cleanName(text(company, QStringLiteral("name")));
        // Empty names are skipped, including a name that was nothing but a disambiguation number,
        // such as "(2)".
        if (name.isEmpty())
            continue;
        if (type == QLatin1String("pressed by"))
            pressed.append(name);
        else if (type == QLatin1String("recorded at"))
            recorded.append(name);
        else if (type == QLatin1String("mixed at"))
            mixed.append(name);
    }
    release.pressedAt = joinedOnce(pressed);
    release.recordedAt = joinedOnce(recorded);
    release.mixedAt = joinedOnce(mixed);
}

QString matrixRunoutOf(const QJsonArray &identifiers)
{
    QStringList entries;
    for (const QJsonValue &value : identifiers) {
        const QJsonObject identifier = value.toObject();
        const auto type = optionalText(identifier, QStringLiteral("type"));
        const QString inscription = text(identifier, QStringLiteral("value"));
        // An identifier is kept only when its type mentions matrix or runout in any letter case
        // and its value is non-empty.
        if (!type || !containsAny(type->toLower(), {"matrix", "runout"}) || inscription.isEmpty())
            continue;
        const QString description = text(identifier, QStringLiteral("description"));
        // A description turns the value into "Side A: XYZ-1 A"; without one the bare inscription
        // is used.
        entries.append(description.isEmpty() ? inscription
                                             : description + QStringLiteral(": ") + inscription);
    }
    // Entries are joined with a spaced middle dot; a release with no matching identifiers gets an
    // empty string.
    return entries.join(QString::fromUtf8(" \u00B7 "));
}

// The id of a search hit, when it is a whole number that can name a release.
std::optional<qint64> hitId(const QJsonObject &hit)
{
    const QJsonValue id = hit.value(QStringLiteral("id"));
    // The id must be a JSON number with no fractional part; a string "123" or a number 12.5 is
    // rejected, and so are values below 1.
    if (!id.isDouble() || id.toDouble() != std::trunc(id.toDouble()))
        return std::nullopt;
    const qint64 value = id.toInteger();
    return value >= 1 ? std::optional(value) : std::nullopt;
}

// The shared flow of the three searches: the remembered choice when there is one, otherwise the
// search, whose first-ranked hit (or "(none)") is remembered and fetched.
QCoro::Task<std::optional<DiscogsRelease>> searchFor(QString key, QString address,
                                                     std::optional<QString> preferredCountry,
                                                     std::optional<QString> preferredFormat)
{
    // Without credentials the search neither reads nor writes the cache and sends no request.
    if (!DiscogsService::isConfigured())
        co_return std::nullopt;
    if (const auto pointer = MetadataCache::getText(key)) {
        if (*pointer == kNone)
            co_return std::nullopt;
        // A remembered id skips the search. An id that does not parse falls back to 0, which
        // fetchRelease rejects.
        co_return co_await DiscogsService::fetchRelease(Text::toInt64(*pointer).value_or(0));
    }
    const QUrl url = WebClient::webUrl(address);
    // An address that is not a valid URL ends the search without caching anything.
    if (!url.isValid())
        co_return std::nullopt;
    const WebReply reply = co_await request(url);
    // A failed reply, or a body that is not a JSON object, leaves results undefined, so ranked
    // stays empty.
    const std::optional<QJsonObject> answer = reply.isOk() ? parseObject(reply.body) : std::nullopt;
    const QJsonValue results = answer ? answer->value(QStringLiteral("results")) : QJsonValue();
    const QList<qint64> ranked =
        results.isArray() ? DiscogsService::rankResults(results.toArray(), preferredCountry, preferredFormat)
                          : QList<qint64>();
    if (!ranked.isEmpty()) {
        // Only the first-ranked id is remembered. It stays cached even if the fetch that follows
        // fails.
        MetadataCache::setText(key, QString::number(ranked.first()));
        co_return co_await DiscogsService::fetchRelease(ranked.first());
    }
    // A failed search still says Discogs has nothing for it unless the failure may pass (the service
    // busy or unreachable, our credentials refused).
    if (results.isArray() || (!reply.isOk() && !reply.isPassingFailure()))
        MetadataCache::setText(key, kNone);
    co_return std::nullopt;
}

} // namespace

bool DiscogsService::isConfigured()
{
    return !AppSettings::shared()->discogsKey().isEmpty() &&
           !AppSettings::shared()->discogsSecret().isEmpty();
}

QCoro::Task<std::optional<DiscogsRelease>> DiscogsService::fetchRelease(qint64 id)
{
    // Ids below 1 give none before any cache key is built or request sent.
    if (id < 1)
        co_return std::nullopt;
    const QString key = QStringLiteral("discogs_release_") + QString::number(id);
    if (const auto cached = MetadataCache::getObject(key))
        co_return parseRelease(id, *cached);
    const WebReply reply =
        co_await request(WebClient::webUrl(apiBase() + QStringLiteral("/releases/") + QString::number(id)));
    // A failed reply is neither cached nor parsed.
    if (!reply.isOk())
        co_return std::nullopt;
    MetadataCache::set(key, reply.body);
    const std::optional<QJsonObject> json = parseObject(reply.body);
    if (!json)
        co_return std::nullopt;
    co_return parseRelease(id, *json);
}

QCoro::Task<std::optional<DiscogsRelease>> DiscogsService::searchByCatalog(QString catalogNumber,
                                                                           std::optional<QString> country,
                                                                           std::optional<QString> label,
                                                                           std::optional<QString> format)
{
    // Key parts are lower-cased, so "ABC-1" with country "UK" and label "Blue" gives
    // "discogs_catno_abc-1_uk_lbl_blue". An empty country still adds "_", which keeps its key
    // apart from no country. The format is not part of the key, so searches that differ only in
    // format share one remembered choice.
    QString key = QStringLiteral("discogs_catno_") + catalogNumber.toLower();
    if (country)
        key += QLatin1Char('_') + country->toLower();
    if (label)
        key += QStringLiteral("_lbl_") + label->toLower();
    QString address =
        apiBase() + QStringLiteral("/database/search?catno=") + WebClient::encodeQueryValue(catalogNumber);
    // An empty label still changes the cache key but is not sent to Discogs.
    if (label && !label->isEmpty())
        address += QStringLiteral("&label=") + WebClient::encodeQueryValue(*label);
    co_return co_await searchFor(key, address, country, format);
}

QCoro::Task<std::optional<DiscogsRelease>> DiscogsService::search(QString artist, QString album)
{
    // "Miles Davis" and "Kind of Blue" give the key "discogs_search_miles davis_kind of blue".
    const QString key =
        QStringLiteral("discogs_search_") + artist.toLower() + QLatin1Char('_') + album.toLower();
    // Artist and album go into a single q parameter joined by a space; type=release restricts the
    // hits to releases.
    const QString address = apiBase() + QStringLiteral("/database/search?q=") +
                            WebClient::encodeQueryValue(artist + QLatin1Char(' ') + album) +
                            QStringLiteral("&type=release");
    co_return co_await searchFor(key, address, std::nullopt, std::nullopt);
}

QCoro::Task<std::optional<DiscogsRelease>> DiscogsService::searchByBarcode(QString barcode,
                                                                           std::optional<QString> country)
{
    // The barcode is used as given in the key and the query, without lower-casing.
    QString key = QStringLiteral("discogs_barcode_") + barcode;
    if (country)
        key += QLatin1Char('_') + country->toLower();
    const QString address =
        apiBase() + QStringLiteral("/database/search?barcode=") + WebClient::encodeQueryValue(barcode);
    // Barcode searches steer by country only; no format preference applies.
    co_return co_await searchFor(key, address, country, std::nullopt);
}

QList<qint64> DiscogsService::rankResults(const QJsonArray &results,
                                          const std::optional<QString> &preferredCountry,
                                          const std::optional<QString> &preferredFormat)
{
    struct Scored {
        qint64 id;
        int score;
    };
    QList<Scored> hits;
    for (const QJsonValue &value : results) {
        const QJsonObject hit = value.toObject();
        // Hits without a valid id are dropped entirely and do not appear in the ranking.
        const std::optional<qint64> id = hitId(hit);
        if (!id)
            continue;
        const QString formats =
            stringsOf(array(hit, QStringLiteral("format"))).join(QLatin1Char(' ')).toLower();
        // With "CD" and "UK" preferred, an official UK CD scores 25, and a bootleg CD from
        // elsewhere scores -5.
        int score = containsAny(formats, {"unofficial", "bootleg"}) ? -20 : 0;
        if (preferredFormat) {
            const QString wanted = preferredFormat->toLower();
            if (formats.contains(wanted))
                score += 15;
            else if (wanted == QLatin1String("sacd"))
                score -= 5;
        }
        if (preferredCountry) {
            const auto country = optionalText(hit, QStringLiteral("country"));
            // A hit without a string country never gains the country bonus.
            if (country && country->toLower() == preferredCountry->toLower())
                score += 10;
        }
        hits.append({*id, score});
    }
    // Sorting by descending score with stable_sort keeps Discogs' own order among equal scores.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Scored &a, const Scored &b) { return a.score > b.score; });
    QList<qint64> ids;
    for (const Scored &hit : hits)
        ids.append(hit.id);
    return ids;
}

DiscogsRelease DiscogsService::parseRelease(qint64 id, const QJsonObject &json)
{
    DiscogsRelease release;
    release.id = id;
    release.title = text(json, QStringLiteral("title"));
    // A missing or non-numeric year becomes 0, which toPressingInfo turns into an empty year.
    release.year = json.value(QStringLiteral("year")).toInt(0);
    release.country = text(json, QStringLiteral("country"));
    // Label and catalogue number are both taken from the first label entry only.
    const QJsonObject firstLabel = array(json, QStringLiteral("labels")).first().toObject();
    release.label = text(firstLabel, QStringLiteral("name"));
    release.catalogNumber = text(firstLabel, QStringLiteral("catno"));
    release.formats = formatsOf(array(json, QStringLiteral("formats")));
    release.genres = stringsOf(array(json, QStringLiteral("genres")));
    release.styles = stringsOf(array(json, QStringLiteral("styles")));
    release.notes = text(json, QStringLiteral("notes"));
    // imageURL stays none when the first image has no string uri.
    release.imageURL =
        optionalText(array(json, QStringLiteral("images")).first().toObject(), QStringLiteral("uri"));
    release.url = releasePage(json, id);
    for (const QJsonValue &value : array(json, QStringLiteral("tracklist"))) {
        const QJsonObject track = value.toObject();
        DiscogsRelease::TracklistEntry entry{text(track, QStringLiteral("position")),
                                             text(track, QStringLiteral("title")),
                                             text(track, QStringLiteral("duration"))};
        // Tracks without a title are dropped; position and duration may still be empty on the
        // tracks that are kept.
        if (!entry.title.isEmpty())
            release.tracklist.append(entry);
    }
    const QJsonValue price = json.value(QStringLiteral("lowest_price"));
    // Only a numeric price is used: 12.5 becomes "12.50", and a price given as a string leaves
    // lowestPrice none.
    if (price.isDouble())
        release.lowestPrice = QString::asprintf("%.2f", price.toDouble());
    // These helpers write the credit, company and matrix fields straight into the release.
    readEngineers(array(json, QStringLiteral("extraartists")), release);
    readCompanies(array(json, QStringLiteral("companies")), release);
    release.matrixRunout = matrixRunoutOf(array(json, QStringLiteral("identifiers")));
    return release;
}
