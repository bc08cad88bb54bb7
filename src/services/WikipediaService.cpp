/*
 * Fetches Wikipedia page summaries through WebClient and keeps what it learns in MetadataCache.
 * fetchSummary walks the languages through fetchFromWiki, which decodes a slug and hands the
 * summary address to fetchSummaryFromURL. search and searchArtist go through searchIn, which tries
 * the query as a title first and then the first hit of searchTitle. Each step returns an Outcome
 * whose passingFailure flag travels up to searchIn, so that the "none" marker is stored only when
 * every request involved was really answered.
 */
#include "services/WikipediaService.h"

#include "core/JsonFields.h"
#include "services/Endpoints.h"
#include "services/MetadataCache.h"
#include "services/WebClient.h"

#include <QJsonArray>
#include <QStringDecoder>

#include <cctype>

using namespace JsonFields;

namespace {

// What a step of a look-up gave, and whether it failed for a passing reason (so that its absence
// must not be remembered).
template <typename T> struct Outcome {
    std::optional<T> value;
    bool passingFailure = false;
};

const QString kNone = QLatin1String(MetadataCache::kNone);
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("es")};

// Every Wikipedia request uses the plain user agent and WebRequest's defaults: up to 5 redirects
// and the metadata body bound.
QCoro::Task<WebReply> request(QUrl url)
{
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::plain();
    co_return co_await WebClient::get(request);
}

// The slug with its percent-escapes decoded; the slug itself when an escape is malformed or the
// decoded bytes are not UTF-8.
QString decodedSlug(const QString &slug)
{
    const QByteArray bytes = slug.toUtf8();
    // Each '%' must be followed by two hex digits. For "100%" (4 bytes, i = 3), i + 2 = 5 ≥ 4, so
    // the slug comes back undecoded.
    for (qsizetype i = bytes.indexOf('%'); i >= 0; i = bytes.indexOf('%', i + 1)) {
        if (i + 2 >= bytes.size() || !isxdigit(uchar(bytes[i + 1])) || !isxdigit(uchar(bytes[i + 2])))
            return slug;
    }
    // A stateless decoder flags invalid UTF-8 (a lone "%FF", say), and then the undecoded slug is
    // kept.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArray::fromPercentEncoding(bytes));
    return decoder.hasError() ? slug : decoded;
}

QCoro::Task<Outcome<WikiSummary>> fetchSummaryFromURL(QString address, QString lang)
{
    // The key holds the full summary address, so the same title reached through a different
    // encoding is cached separately.
    const QString key = QStringLiteral("wiki_") + lang + QLatin1Char('_') + address;
    if (const auto cached = MetadataCache::getObject(key))
        co_return {WikipediaService::parseSummary(*cached, lang)};
    const QUrl url = WebClient::webUrl(address);
    // An address that fails to parse gives no value and no passing failure, so searchIn may store
    // "none" for it.
    if (!url.isValid())
        co_return {};
    const WebReply reply = co_await request(url);
    // A 404 for a missing page is not a passing failure, so the miss may be remembered; a 5xx or a
    // timeout is.
    if (!reply.isOk())
        co_return {std::nullopt, reply.isPassingFailure()};
    const std::optional<QJsonObject> json = parseObject(reply.body);
    std::optional<WikiSummary> summary = json ? WikipediaService::parseSummary(*json, lang) : std::nullopt;
    // Only bodies that yield a summary are cached, so disambiguation pages and empty extracts are
    // asked for again.
    if (summary)
        MetadataCache::set(key, reply.body);
    co_return {summary};
}

QCoro::Task<Outcome<WikiSummary>> fetchFromWiki(QString lang, QString slug)
{
    // "Daft%20Punk" becomes "Daft Punk", then "Daft_Punk". Path-segment encoding then turns a "/"
    // into "%2F", so "AC/DC" stays one segment.
    const QString title = decodedSlug(slug).replace(QLatin1Char(' '), QLatin1Char('_'));
    co_return co_await fetchSummaryFromURL(Endpoints::wikipedia(lang) +
                                               QStringLiteral("/api/rest_v1/page/summary/") +
                                               WebClient::encodePathSegment(title),
                                           lang);
}

QCoro::Task<Outcome<QString>> searchTitle(QString query, QString lang)
{
    const QString key = QStringLiteral("wiki_title_") + lang + QLatin1Char('_') + query.toLower();
    // A cached "none" marker gives no value without a passing failure, so the miss is taken as
    // real.
    if (const auto cached = MetadataCache::getText(key))
        co_return {*cached == kNone ? std::nullopt : cached};
    const QUrl url = WebClient::webUrl(
        Endpoints::wikipedia(lang) + QStringLiteral("/w/api.php?action=query&list=search&srsearch=") +
        WebClient::encodeQueryValue(query) + QStringLiteral("&format=json&srlimit=1"));
    if (!url.isValid())
        co_return {};
    const WebReply reply = co_await request(url);
    // A passing failure returns before anything is cached. Any other answer, even a non-200 one,
    // caches a title or "none".
    if (reply.isPassingFailure())
        co_return {std::nullopt, true};
    // This digs out query.search[0]. srlimit=1 asks for a single hit, so only the first result
    // matters.
    const QJsonObject hit =
        array(object(parseObject(reply.body).value_or(QJsonObject()), QStringLiteral("query")),
              QStringLiteral("search"))
            .first()
            .toObject();
    const std::optional<QString> title =
        reply.isOk() ? optionalText(hit, QStringLiteral("title")) : std::nullopt;
    MetadataCache::setText(key, title.value_or(kNone));
    co_return {title};
}

QCoro::Task<Outcome<WikiSummary>> searchIn(QString query, QString lang)
{
    const QString key = QStringLiteral("wiki_search_") + lang + QLatin1Char('_') + query.toLower();
    if (const auto cached = MetadataCache::getText(key)) {
        if (*cached == kNone)
            co_return {};
        co_return co_await fetchFromWiki(lang, *cached);
    }
    // The query taken as a title ("Daft Punk" becomes "Daft_Punk") avoids a search request
    // whenever a page of that exact name exists.
    const QString direct = QString(query).replace(QLatin1Char(' '), QLatin1Char('_'));
    const Outcome<WikiSummary> directly = co_await fetchFromWiki(lang, direct);
    if (directly.value) {
        MetadataCache::setText(key, direct);
        co_return directly;
    }
    const Outcome<QString> title = co_await searchTitle(query, lang);
    // A passing failure in any step keeps "none" out of the cache, so the search is tried again
    // next time.
    bool passingFailure = directly.passingFailure || title.passingFailure;
    if (title.value) {
        const QString slug = QString(*title.value).replace(QLatin1Char(' '), QLatin1Char('_'));
        const Outcome<WikiSummary> found = co_await fetchFromWiki(lang, slug);
        if (found.value) {
            MetadataCache::setText(key, slug);
            co_return found;
        }
        passingFailure = passingFailure || found.passingFailure;
    }
    if (!passingFailure)
        MetadataCache::setText(key, kNone);
    co_return {std::nullopt, passingFailure};
}

} // namespace

QCoro::Task<std::optional<WikiSummary>> WikipediaService::fetchSummary(QString slug)
{
    for (const QString &lang : kLanguages) {
        // A passing failure in English does not stop the Spanish attempt. The flag is dropped here
        // because this path caches no misses.
        if (const Outcome<WikiSummary> found = co_await fetchFromWiki(lang, slug); found.value)
            co_return found.value;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WikiSummary>> WikipediaService::search(QString query, QString lang)
{
    co_return (co_await searchIn(query, lang)).value;
}

QCoro::Task<std::optional<WikiSummary>> WikipediaService::searchArtist(QString name)
{
    const QStringList variants = artistSearchQueries(name);
    for (const QString &lang : kLanguages) {
        for (const QString &variant : variants) {
            // Languages form the outer loop. For "A & B" the order is en "A & B", en "A", es "A &
            // B", es "A".
            if (const Outcome<WikiSummary> found = co_await searchIn(variant, lang); found.value)
                co_return found.value;
        }
    }
    co_return std::nullopt;
}

QStringList WikipediaService::artistSearchQueries(const QString &name)
{
    static const QStringList separators{
        QStringLiteral(" & "),     QStringLiteral(" and "),  QStringLiteral(" with "),
        QStringLiteral(" feat. "), QStringLiteral(" feat "), QStringLiteral(" ft. "),
        QStringLiteral(" ft "),    QStringLiteral(" + "),    QStringLiteral(" y "),
    };
    QStringList queries{name};
    for (const QString &separator : separators) {
        // Separators are checked in list order, not by position in the name. "X feat. Y & Z"
        // matches " & " first and yields "X feat. Y".
        const qsizetype at = name.indexOf(separator, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // Only spaces and tabs are trimmed: a line break is kept as part of the name.
        QString before = name.left(at);
        while (!before.isEmpty() &&
               (before.front() == QLatin1Char(' ') || before.front() == QLatin1Char('\t')))
            before.remove(0, 1);
        while (!before.isEmpty() && (before.back() == QLatin1Char(' ') || before.back() == QLatin1Char('\t')))
            before.chop(1);
        if (!before.isEmpty())
            queries.append(before);
        // Only the first separator found adds a variant.
        break;
    }
    // "AC/DC" also yields "AC DC", even when a separator variant was already added.
    if (name.contains(QLatin1Char('/')))
        queries.append(QString(name).replace(QLatin1Char('/'), QLatin1Char(' ')));
    return queries;
}

std::optional<WikiSummary> WikipediaService::parseSummary(const QJsonObject &json, const QString &lang)
{
    const QString extract = text(json, QStringLiteral("extract"));
    // A disambiguation page gives none even when its extract is not empty.
    if (text(json, QStringLiteral("type")) == QLatin1String("disambiguation") || extract.isEmpty())
        return std::nullopt;
    WikiSummary summary;
    summary.title = text(json, QStringLiteral("title"));
    summary.extract = extract;
    summary.thumbnailURL = optionalText(object(json, QStringLiteral("thumbnail")), QStringLiteral("source"));
    summary.originalImageURL =
        optionalText(object(json, QStringLiteral("originalimage")), QStringLiteral("source"));
    summary.pageURL = text(object(object(json, QStringLiteral("content_urls")), QStringLiteral("desktop")),
                           QStringLiteral("page"));
    summary.language = lang;
    return summary;
}
