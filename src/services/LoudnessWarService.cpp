/*
 * Searches the Loudness War DR database by reading its HTML pages. search builds the album-list
 * address from a cleaned title, and readPage fetches it as UTF-8. parseAlbumList then cuts the
 * page into rows and entryOfRow cuts each row into cells; a row with eight cells and whole-number
 * DR values becomes an entry. fetchDetail reads one album page and takes label, catalogue number
 * and country from it with extractField. fetchDetails runs up to maxDetailRequests detailWorker
 * coroutines over one shared DetailQueue, and all cell and field text passes through stripHTML.
 */
#include "services/LoudnessWarService.h"

#include "core/Text.h"
#include "services/Endpoints.h"
#include "services/WebClient.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr auto kTitleOptions =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;
constexpr auto kPageOptions =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption;

// The character of one of the five entities the site's pages use, by its name ("amp", "#039").
QChar entityText(QStringView name)
{
    // Any name other than the four checked gives an apostrophe, which stands for "#039";
    // stripHTML's pattern lets only these five names through.
    if (name == u"amp")
        return u'&';
    if (name == u"lt")
        return u'<';
    if (name == u"gt")
        return u'>';
    if (name == u"quot")
        return u'"';
    return u'\'';
}

QString removeFirst(const QString &text, const QRegularExpression &pattern)
{
    // Only the first match is removed, and from a copy; a text with no match comes back unchanged.
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    return QString(text).remove(match.capturedStart(), match.capturedLength());
}

// The page's text when the site answered with status 200 and UTF-8; none otherwise.
QCoro::Task<std::optional<QString>> readPage(QUrl url)
{
    if (!url.isValid())
        co_return std::nullopt;
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::musicPlayer();
    const WebReply reply = co_await WebClient::get(request);
    if (!reply.isOk())
        co_return std::nullopt;
    // Stateless decoding plus the error check turns a page with any invalid UTF-8 into none,
    // instead of text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString page = decoder.decode(reply.body);
    if (decoder.hasError())
        co_return std::nullopt;
    co_return page;
}

std::optional<int> drValue(const QString &cell)
{
    const std::optional<qint64> value = Text::toInt64(cell);
    // Example: "12" gives 12. Text that is not a whole number, or a value outside int's range,
    // gives none, and the row then counts as no entry.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// The entry of one table row, without its id; none when the row is no entry.
std::optional<LoudnessWarEntry> entryOfRow(const QString &row)
{
    // Non-greedy and matching across line breaks, so each cell stops at its own </td> even when
    // its content spans several lines.
    static thread_local const QRegularExpression cellPattern(QStringLiteral("<td[^>]*>(.*?)</td>"),
                                                             kPageOptions);
    QStringList cells;
    for (auto it = cellPattern.globalMatch(row); it.hasNext();)
        cells.append(LoudnessWarService::stripHTML(it.next().captured(1)));
    // Rows with fewer than eight <td> cells, such as rows made of <th> cells, are not entries;
    // cells past the eighth are ignored.
    if (cells.size() < 8)
        return std::nullopt;
    const std::optional<int> average = drValue(cells[3]);
    const std::optional<int> lowest = drValue(cells[4]);
    const std::optional<int> highest = drValue(cells[5]);
    if (!average || !lowest || !highest)
        return std::nullopt;
    LoudnessWarEntry entry;
    entry.artist = cells[0];
    entry.album = cells[1];
    entry.year = cells[2];
    entry.drAvg = *average;
    entry.drMin = *lowest;
    entry.drMax = *highest;
    entry.codec = cells[6];
    entry.source = cells[7];
    return entry;
}

bool isAlbumId(const QString &id)
{
    // Only ASCII digits count, so a "row-<n>" id never becomes a page address.
    return !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// One of the fetchDetails workers: takes the next entry not yet started until none is left.
struct DetailQueue {
    QList<LoudnessWarEntry> entries;
    // The index the next worker takes. Each worker reads and advances it before its await, so no
    // two workers take the same entry.
    qsizetype next = 0;
    // Asked before each entry is started and again before its result is delivered.
    std::function<bool()> wanted;
    std::function<void(qsizetype, const LoudnessWarEntry &)> deliver;
};

QCoro::Task<> detailWorker(std::shared_ptr<DetailQueue> queue)
{
    // Ends when the list is used up or wanted turns false. A request already running when wanted
    // turns false still finishes, but its result is dropped.
    while (queue->next < queue->entries.size() && queue->wanted()) {
        const qsizetype index = queue->next++;
        const LoudnessWarEntry detailed = co_await LoudnessWarService::fetchDetail(queue->entries.at(index));
        if (queue->wanted())
            queue->deliver(index, detailed);
    }
}

} // namespace

QUrl LoudnessWarService::albumListUrl(const QString &artist, const QString &album)
{
    return WebClient::webUrl(Endpoints::base(Endpoints::Service::DrDatabase) +
                             QStringLiteral("/album/list?artist=") + WebClient::encodeQueryValue(artist) +
                             QStringLiteral("&album=") + WebClient::encodeQueryValue(album));
}

QUrl LoudnessWarService::albumPageUrl(const QString &id)
{
    // An id that is not all digits gives an empty URL, which fetchDetail treats as an entry with
    // no page.
    if (!isAlbumId(id))
        return {};
    return WebClient::webUrl(Endpoints::base(Endpoints::Service::DrDatabase) +
                             QStringLiteral("/album/view/") + WebClient::encodePathSegment(id));
}

QString LoudnessWarService::siteName()
{
    return QUrl(Endpoints::base(Endpoints::Service::DrDatabase)).host();
}

QCoro::Task<QList<LoudnessWarEntry>> LoudnessWarService::search(QString artist, QString album)
{
    const QString title = cleanAlbumTitle(album);
    if (title.isEmpty())
        co_return QList<LoudnessWarEntry>();
    const std::optional<QString> page = co_await readPage(albumListUrl(artist, title));
    const QList<LoudnessWarEntry> entries = page ? parseAlbumList(*page) : QList<LoudnessWarEntry>();
    // The second search passes the original album, which is cleaned again. The new artist has no
    // "-" left, so there is at most one more search: "Jay-Z" is tried once more as "Jay/Z".
    if (entries.isEmpty() && artist.contains(QLatin1Char('-')))
        co_return co_await search(QString(artist).replace(QLatin1Char('-'), QLatin1Char('/')), album);
    co_return entries;
}

QCoro::Task<LoudnessWarEntry> LoudnessWarService::fetchDetail(LoudnessWarEntry entry)
{
    const QUrl url = albumPageUrl(entry.id);
    if (url.isEmpty())
        co_return entry;
    const std::optional<QString> page = co_await readPage(url);
    if (!page)
        co_return entry;
    // A field absent from the page leaves its member empty, replacing any earlier value.
    entry.label = extractField(*page, QStringLiteral("Label"));
    entry.catalogNumber = extractField(*page, QStringLiteral("Catalog number"));
    entry.country = extractField(*page, QStringLiteral("Country"));
    co_return entry;
}

QCoro::Task<>
LoudnessWarService::fetchDetails(QList<LoudnessWarEntry> entries, std::function<bool()> wanted,
                                 std::function<void(qsizetype, const LoudnessWarEntry &)> deliver)
{
    // The queue is shared by every worker, and each worker's copy of the pointer keeps it alive
    // until that worker ends.
    auto queue = std::make_shared<DetailQueue>(
        DetailQueue{std::move(entries), 0, std::move(wanted), std::move(deliver)});
    std::vector<QCoro::Task<>> workers;
    // Example: 10 entries start 4 workers that share the 10 indices, 2 entries start 2, and no
    // entries start none, so the task ends at once.
    const qsizetype count = std::min<qsizetype>(maxDetailRequests, queue->entries.size());
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(detailWorker(queue));
    // QCoro tasks start running when they are created, so every worker is already under way;
    // awaiting them in order only waits until all have ended.
    for (QCoro::Task<> &worker : workers)
        co_await worker;
}

QString LoudnessWarService::cleanAlbumTitle(const QString &title)
{
    static thread_local const QRegularExpression discTechnology(
        QStringLiteral("\\s+(SHM-CD|SHM-SACD|HDCD|MQA-CD|XRCD|K2HD|HQCD|Blu-spec CD|UHQCD).*$"),
        kTitleOptions);
    static thread_local const QRegularExpression edition(
        QStringLiteral("\\s+(Legacy|Anniversary|Collector|Limited|Special)\\s+(Collection|Edition).*$"),
        kTitleOptions);
    static thread_local const QRegularExpression versionSuffix(
        QStringLiteral("\\s*-\\s*(remaster|deluxe|bonus).*$"), kTitleOptions);
    static thread_local const QRegularExpression discSuffix(QStringLiteral("\\s*-\\s*(CD|Disc)\\s.*$"),
                                                            kTitleOptions);
    static thread_local const QRegularExpression trailingYear(QStringLiteral("\\s+\\d{4}\\s*$"),
                                                              QRegularExpression::UseUnicodePropertiesOption);

    // Each pattern removes at most its first match, in this order. For example, "Abbey Road -
    // Remastered 2009" loses " - Remastered 2009" to versionSuffix, leaving "Abbey Road", which
    // the trailing-year pattern then leaves alone.
    QString cleaned = Text::titleForSearch(title);
    for (const QRegularExpression *pattern :
         {&discTechnology, &edition, &versionSuffix, &discSuffix, &trailingYear})
        cleaned = removeFirst(cleaned, *pattern);
    return Text::trimmedSpaces(cleaned);
}

QList<LoudnessWarEntry> LoudnessWarService::parseAlbumList(const QString &html)
{
    // Only bare <tr> tags open a row; each row's full text, tags included, goes both to entryOfRow
    // and to the link search.
    static thread_local const QRegularExpression rowPattern(QStringLiteral("<tr>(.*?)</tr>"), kPageOptions);
    static thread_local const QRegularExpression viewLink(QStringLiteral("album/view/(\\d+)"), kPageOptions);
    QList<LoudnessWarEntry> entries;
    for (auto it = rowPattern.globalMatch(html); it.hasNext();) {
        const QString row = it.next().captured(0);
        std::optional<LoudnessWarEntry> entry = entryOfRow(row);
        if (!entry)
            continue;
        const QRegularExpressionMatch link = viewLink.match(row);
        // n counts the entries kept so far, not the rows, so the third kept entry without a link
        // becomes "row-2".
        entry->id =
            link.hasMatch() ? link.captured(1) : QStringLiteral("row-") + QString::number(entries.size());
        entries.append(*entry);
    }
    return entries;
}

QString LoudnessWarService::extractField(const QString &html, const QString &field)
{
    // The label is escaped so that a field name containing regex characters is matched literally;
    // because the patterns depend on it, they are compiled on each call.
    const QString label = QRegularExpression::escape(field);
    for (const QString &pattern :
         {QStringLiteral("<th[^>]*>\\s*") + label + QStringLiteral("\\s*</th>\\s*<td[^>]*>(.*?)</td>"),
          QStringLiteral("<dt[^>]*>\\s*") + label + QStringLiteral("\\s*</dt>\\s*<dd[^>]*>(.*?)</dd>")}) {
        // The <th>/<td> form is tried first, and the first match on the page wins.
        const QRegularExpressionMatch match = QRegularExpression(pattern, kPageOptions).match(html);
        if (match.hasMatch())
            return stripHTML(match.captured(1));
    }
    return {};
}

QString LoudnessWarService::stripHTML(const QString &html)
{
    static thread_local const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    // Entities are decoded in one pass over the text, so a decoded "&" never starts another entity:
    // "&amp;lt;" is the text "&lt;".
    static thread_local const QRegularExpression entity(QStringLiteral("&(#039|amp|lt|gt|quot);"));
    const QString text = QString(html).remove(tag);
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // copied marks the end of the last entity replaced, and the text between it and the next
        // match is copied unchanged. Example: "Rock &amp; Roll" gives "Rock & Roll".
        decoded += QStringView(text).mid(copied, match.capturedStart() - copied);
        decoded += entityText(match.capturedView(1));
        copied = match.capturedEnd();
    }
    // Appends the tail after the last entity, or the whole text when there was none.
    decoded += QStringView(text).mid(copied);
    return decoded.trimmed();
}
