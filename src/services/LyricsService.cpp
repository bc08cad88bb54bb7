/*
 * Looks up a track's lyrics from the LRCLIB API and turns their LRC text into timed lines.
 * fetchLyrics first claims the look-up's key in the shared table of running look-ups. An asker
 * whose key is already claimed awaits that look-up's answer. The asker that claimed it runs
 * fetchExact and, only when that gives none, searchLyrics, then hands its result to the askers
 * that joined. Both requests build their address with apiUrl and go out through request.
 * parseLyricsJSON turns an answer object into a LyricsResult, and parseSyncedLyrics reads each
 * line's tags through readTags, which relies on parseTime.
 */
#include "services/LyricsService.h"

#include "core/JsonFields.h"
#include "core/Text.h"
#include "services/Endpoints.h"
#include "services/WebClient.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace JsonFields;

namespace {

// No song lasts a day: a time tag beyond that is a typing slip, not a time.
constexpr double kLongestTime = 24 * 3600;

// The whole seconds a duration is sent as; none for a duration that is no signature.
std::optional<int> signatureSeconds(double duration)
{
    // The upper bound keeps the int conversion below defined, since a double at or past the
    // largest int would overflow it. NaN, infinities and negative lengths give none.
    if (!std::isfinite(duration) || duration < 0 || duration >= double(std::numeric_limits<int>::max()))
        return std::nullopt;
    // Truncates toward zero: 215.9 becomes 215, so lengths that differ only in their fraction
    // share a signature.
    return int(duration);
}

// What a look-up sends, each field led by its length so that no two songs share a key.
QString lookUpKey(const QString &artist, const QString &title, const QString &album, double duration)
{
    const std::optional<int> seconds = signatureSeconds(duration);
    QString key;
    // Example: artist "ab", title "c", no album, 215 seconds gives "2:ab1:c0:3:215"; without the
    // prefixes ("ab", "c") and ("a", "bc") would both join to "abc". A duration that is no
    // signature adds "0:", which differs from 0 seconds ("1:0").
    for (const QString &field : {artist, title, album, seconds ? QString::number(*seconds) : QString()})
        key += QString::number(field.size()) + QLatin1Char(':') + field;
    return key;
}

// The address of an API path with its query items, names and values encoded alike.
QUrl apiUrl(const QString &path, const QList<QPair<QString, QString>> &items)
{
    QStringList query;
    // Names and values go through the same encoder, so a "&" or "=" inside a title cannot split
    // the query.
    for (const auto &[name, value] : items)
        query.append(WebClient::encodeQueryValue(name) + QLatin1Char('=') +
                     WebClient::encodeQueryValue(value));
    return WebClient::webUrl(Endpoints::base(Endpoints::Service::Lrclib) + path + QLatin1Char('?') +
                             query.join(QLatin1Char('&')));
}

QCoro::Task<WebReply> request(QUrl url)
{
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::lrclib();
    co_return co_await WebClient::get(request);
}

// A line's leading time tags, and the words after them.
struct TaggedLine {
    QList<double> times;
    QString words;
};

TaggedLine readTags(const QString &line)
{
    TaggedLine tagged;
    QString rest = Text::trimmedSpaces(line);
    // Each pass strips one bracketed tag and the spaces after it. The loop stops at an unclosed
    // bracket or a tag that is no time, and whatever is left, bracket included, becomes the words.
    // Example: "[00:12.00][00:45.50] Hello" gives times {12, 45.5} and words "Hello"; "[ar:Name]"
    // gives no times.
    while (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        // The text between the brackets, without them.
        const std::optional<double> time = LyricsService::parseTime(rest.mid(1, close - 1));
        if (!time)
            break;
        tagged.times.append(*time);
        rest = Text::trimmedSpaces(rest.mid(close + 1));
    }
    tagged.words = rest;
    return tagged;
}

} // namespace

QCoro::Task<std::optional<LyricsResult>>
LyricsService::fetchLyrics(LookUps lookUps, QString artist, QString title, QString album, double duration)
{
    // The lyrics views of every window ask for the playing song when it changes.
    LookUps::Turn lookUp = lookUps.take(lookUpKey(artist, title, album, duration));
    // Another asker holds this key: wait for its answer instead of sending requests.
    if (lookUp.joined()) {
        const std::optional<LyricsResult> joined = co_await lookUp.answer(std::nullopt);
        co_return joined;
    }
    // The search runs only when the exact match gives none; an exact answer without lyrics still
    // ends the look-up.
    std::optional<LyricsResult> found = co_await fetchExact(artist, title, album, duration);
    if (!found)
        found = co_await searchLyrics(artist, title);
    // The result, none included, goes to every asker that joined while this look-up ran.
    lookUp.finish(found);
    co_return found;
}

QCoro::Task<std::optional<LyricsResult>> LyricsService::fetchExact(QString artist, QString title,
                                                                   QString album, double duration)
{
    const std::optional<int> seconds = signatureSeconds(duration);
    // No signature means no request at all.
    if (!seconds)
        co_return std::nullopt;
    const QUrl url =
        apiUrl(QStringLiteral("/api/get"), {{QStringLiteral("artist_name"), artist},
                                            {QStringLiteral("track_name"), title},
                                            {QStringLiteral("album_name"), album},
                                            {QStringLiteral("duration"), QString::number(*seconds)}});
    if (!url.isValid())
        co_return std::nullopt;
    const WebReply reply = co_await request(url);
    // A failed reply and a body whose root is not a JSON object are treated alike, as no exact
    // match, which sends fetchLyrics on to the search.
    const std::optional<QJsonObject> json = reply.isOk() ? parseObject(reply.body) : std::nullopt;
    if (!json)
        co_return std::nullopt;
    co_return parseLyricsJSON(*json);
}

QCoro::Task<std::optional<LyricsResult>> LyricsService::searchLyrics(QString artist, QString title)
{
    const QUrl url = apiUrl(QStringLiteral("/api/search"),
                            {{QStringLiteral("track_name"), title}, {QStringLiteral("artist_name"), artist}});
    if (!url.isValid())
        co_return std::nullopt;
    const WebReply reply = co_await request(url);
    const std::optional<QJsonArray> hits = reply.isOk() ? parseArray(reply.body) : std::nullopt;
    // One hit that is not an object rejects the whole answer, even when the first hit is one; only
    // the first hit is ever read.
    if (!hits || hits->isEmpty() ||
        !std::all_of(hits->begin(), hits->end(), [](const QJsonValue &hit) { return hit.isObject(); }))
        co_return std::nullopt;
    co_return parseLyricsJSON(hits->first().toObject());
}

LyricsResult LyricsService::parseLyricsJSON(const QJsonObject &json)
{
    // An "instrumental" that is missing or not a boolean reads as false.
    return {optionalText(json, QStringLiteral("plainLyrics")),
            optionalText(json, QStringLiteral("syncedLyrics")),
            json.value(QStringLiteral("instrumental")).toBool(false)};
}

QList<SyncedLine> LyricsService::parseSyncedLyrics(const QString &lrc)
{
    const QStringList lines = lrc.split(QLatin1Char('\n'));
    const int count = int(lines.size());
    QList<SyncedLine> synced;
    bool repeated = false;
    for (int number = 0; number < count; ++number) {
        const TaggedLine tagged = readTags(lines[number]);
        for (int k = 0; k < tagged.times.size(); ++k)
            synced.append({number + k * count, tagged.times[k], tagged.words});
        repeated = repeated || tagged.times.size() > 1;
    }
    // Sorting only when some line repeats leaves single-tag lyrics in text order even when their
    // times run out of order. Being stable, the sort keeps equal times in append order, which is
    // line order and then tag order.
    if (repeated) {
        std::stable_sort(synced.begin(), synced.end(),
                         [](const SyncedLine &a, const SyncedLine &b) { return a.time < b.time; });
    }
    return synced;
}

std::optional<double> LyricsService::parseTime(const QString &tag)
{
    // Example: "01:23.45" splits into "01" and "23.45"; minutes 1, whole seconds 23 and fraction
    // "0.45" give 83.45. "1:02" has no fraction and gives 62.
    const QStringList pieces = tag.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<double> minutes = Text::toFiniteDouble(pieces[0]);
    const QStringList seconds = pieces[1].split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (!minutes || seconds.isEmpty())
        return std::nullopt;
    const std::optional<double> whole = Text::toFiniteDouble(seconds[0]);
    if (!whole)
        return std::nullopt;
    double time = *minutes * 60 + *whole;
    if (seconds.size() > 1)
        time += Text::toFiniteDouble(QStringLiteral("0.") + seconds[1]).value_or(0);
    // Minutes are not checked on their own, so a negative total such as "-1:30" (−30) is caught
    // only here.
    if (!std::isfinite(time) || time < 0 || time > kLongestTime)
        return std::nullopt;
    return time;
}
