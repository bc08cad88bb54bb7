#include "core/LibraryReader.h"

#include "core/FreedMemory.h"
#include "core/SerialWork.h"
#include "core/WorkPool.h"

#include "core/LibraryModel.h"
#include "core/PackedTexts.h"
#include "core/Teardown.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace LibraryReader {

namespace {

Q_LOGGING_CATEGORY(lcLibrary, "quenlark.library", QtInfoMsg)

// The most songs a listing may hold when "stats" said `announced` a moment before: a tenth more, and at least
// a first page more, for songs that a rescan started elsewhere adds meanwhile.
qint64 allowedSongs(std::optional<qint64> announced)
{
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    if (!announced || *announced > kMost / 2)
        return kMost;
    return std::max<qint64>(*announced, 0) + std::max(*announced / 10, ListingPages::kFirstSongs);
}

// The song count of MPD's "stats"; none when it does not say, or has no valid count.
std::optional<qint64> announcedSongs(const MPDClient::Reply &stats)
{
    return Text::toInt64(MPDClient::parseResponse(stats.lines).value(QStringLiteral("songs")));
}

// The version keys of the songs of a piece of the listing, packed: their characters one after another in one
// text, with each key's hash and where it ends there. They are kept until the whole library is counted, and a
// block of its own for each song's key would leave as many small gaps among the library's blocks once freed,
// which the next blocks made there fill, so that the pages of a library let go of stay pinned.
struct VersionKeys {
    struct Key {
        size_t hash;
        qsizetype end;
    };
    QString text;
    std::vector<Key> keys;

    void add(const QString &key)
    {
        text.append(key);
        keys.push_back({qHash(key), text.size()});
    }
    QStringView at(size_t n) const
    {
        const qsizetype start = n == 0 ? 0 : keys[n - 1].end;
        return QStringView(text).sliced(start, keys[n].end - start);
    }
};

// The characters of a block of the version index's keys.
constexpr qsizetype kIndexKeyBlock = 8192;

// The version index of a library whose songs' keys are `parts`: each key that occurs more than once, with
// the count of its other occurrences.
VersionIndex versionIndexOf(const std::vector<VersionKeys> &parts)
{
    struct Place {
        size_t hash;
        quint32 part;
        quint32 key;
    };
    std::vector<Place> places;
    size_t total = 0;
    for (const VersionKeys &part : parts)
        total += part.keys.size();
    places.reserve(total);
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t k = 0; k < parts[p].keys.size(); ++k)
            places.push_back({parts[p].keys[k].hash, quint32(p), quint32(k)});
    }
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) { return a.hash < b.hash; });
    VersionIndex index;
    // The keys go with the index: their characters packed, not each in a block of its own.
    PackedTexts keys(kIndexKeyBlock);
    for (auto first = places.cbegin(); first != places.cend();) {
        const auto last =
            std::find_if(first, places.cend(), [&](const Place &p) { return p.hash != first->hash; });
        if (last - first > 1) {
            // Keys of one hash, most often all equal; counted by their text.
            QHash<QStringView, qint64> counts;
            for (auto it = first; it != last; ++it)
                ++counts[parts[it->part].at(it->key)];
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > 1)
                    index.insert(keys.add(it.key()), it.value() - 1);
            }
        }
        first = last;
    }
    return index;
}

// One piece of the listing, parsed: its songs and their version keys.
struct ParsedPage {
    QList<LibraryModel::FolderRun> runs;
    VersionKeys keys;
};

// A page is parsed in pieces of about this many bytes, cut where a song begins, so that the last page, which
// the grouping waits for, is parsed on several threads.
constexpr qsizetype kPieceBytes = 256 * 1024;

// Where the pieces of a page end, in order; the last one at the page's end.
QList<qsizetype> pieceEnds(const QByteArray &bytes)
{
    QList<qsizetype> ends;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype song =
            from + kPieceBytes < bytes.size() ? bytes.indexOf("\nfile: ", from + kPieceBytes) : -1;
        from = song < 0 ? bytes.size() : song + 1;
        ends.append(from);
    }
    return ends;
}

// Parses the bytes of a page from `from` to `to`.
ParsedPage parsePage(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    ParsedPage page;
    page.runs = LibraryModel::readSongs(QByteArrayView(bytes).sliced(from, to - from));
    for (const LibraryModel::FolderRun &run : std::as_const(page.runs)) {
        for (const Track &track : run.album.tracks)
            page.keys.add(TrackVersions::key(track.title, track.artist));
    }
    return page;
}

// The songs of a page: its records with a "file", as the parsing counts them.
qint64 songsIn(QByteArrayView bytes)
{
    qint64 songs = 0;
    MPDClient::forEachField(bytes, [&songs](QByteArrayView key, QByteArrayView) { songs += key == "file"; });
    return songs;
}

// The library as far as its pages have been grouped, and the version keys of their songs.
struct Grouped {
    LibraryModel::AlbumGrouping albums;
    std::vector<VersionKeys> keys;
};

// Groups the pieces of the next page, in order, once they are parsed. Runs on the thread pool after the page
// before, after the pieces' parsing was started there, so the pieces it waits for are taken by earlier
// workers; what is left of them is freed here, not on the GUI thread.
void groupPage(Grouped &grouped, QList<QFuture<ParsedPage>> &pieces)
{
    for (QFuture<ParsedPage> &piece : pieces) {
        ParsedPage page = piece.takeResult();
        grouped.albums.add(std::move(page.runs));
        grouped.keys.push_back(std::move(page.keys));
    }
    pieces.clear();
}

// The library once every page is grouped: what is left is joining folders the listing split and sorting.
Library finishLibrary(Grouped &grouped, qint64 songCount)
{
    Library library;
    library.albums = grouped.albums.take();
    library.versionIndex = versionIndexOf(std::exchange(grouped.keys, {}));
    library.songCount = songCount;
    // The pages and the parsing's scratch leave free memory scattered through the heap, as much as a third of
    // what the library holds: it goes back to the system rather than staying with the process.
    FreedMemory::giveBack();
    return library;
}

} // namespace

QString pageCommand(qint64 start, qint64 end, Filter filter)
{
    // Every song's path matches the empty pattern, and no song's path is empty. The filter goes through the
    // protocol's quoting once more, as every argument does.
    const QString expression =
        filter == Filter::Pattern ? QStringLiteral("(file =~ \"\")") : QStringLiteral("(file != \"\")");
    return QStringLiteral("find ") + MPDClient::quoteArgument(expression) +
           QStringLiteral(" window %1:%2").arg(start).arg(end);
}

QCoro::Task<std::optional<Library>> read(MPDClient mpd, Paging paging)
{
    // What the server says it holds bounds what the reader keeps: a server that ignores the windows, or
    // lists without end, ends the load instead of growing it.
    const MPDClient::Reply stats = co_await mpd.send(QStringLiteral("stats"));
    if (stats.failed())
        co_return std::nullopt;
    const std::optional<qint64> announced = announcedSongs(stats);
    const qint64 mostSongs = allowedSongs(announced);

    // A heap's free end goes back to the system once the library it held is let go of.
    FreedMemory::keepHeapsTrimmed();
    QThreadPool *const pool = workPool();
    Filter filter = Filter::Pattern;
    ListingPages pages(paging.firstSongs, paging.pageBytes);
    const auto request = [&mpd, &filter](const ListingPages::Window &window) {
        return mpd.sendRaw(pageCommand(window.start, window.end, filter));
    };
    // Each page is parsed on the pool in pieces and grouped there, page after page, as soon as its pieces
    // are parsed.
    const auto grouped = std::make_shared<Grouped>();
    SerialWork grouping(pool);
    qint64 songCount = 0;
    // Each page is asked for before the one before it is read, so MPD writes it while that one is decoded
    // here. A request that is no longer wanted (after the last page, or when the pages start again) is left
    // to finish by itself.
    ListingPages::Window window = pages.next();
    QCoro::Task<MPDClient::RawReply> current = request(window);
    ListingPages::Window nextWindow = pages.next();
    QCoro::Task<MPDClient::RawReply> next = request(nextWindow);
    for (;;) {
        MPDClient::RawReply page = co_await current;
        const bool overflowed = page.failure && page.failure->kind == MPDClient::Failure::Kind::Closed;
        if (page.refused() && filter == Filter::Pattern && window.start == 0) {
            filter = Filter::Plain;
            pages = ListingPages(paging.firstSongs, paging.pageBytes);
        } else if (overflowed) {
            if (!pages.closed(window))
                co_return std::nullopt;
        } else if (!page.ok()) {
            co_return std::nullopt;
        } else {
            const qint64 songs = songsIn(page.bytes);
            songCount += songs;
            if (songs > window.size()) {
                qCWarning(lcLibrary).noquote()
                    << QStringLiteral("MPD answered the listing's page of songs %1 to %2 "
                                      "with %3 songs; the library was not loaded.")
                           .arg(window.start)
                           .arg(window.end)
                           .arg(songs);
                co_return std::nullopt;
            }
            if (songCount > mostSongs) {
                qCWarning(lcLibrary).noquote()
                    << QStringLiteral("MPD listed more than %1 songs after its "
                                      "statistics said %2; the library was not loaded.")
                           .arg(mostSongs)
                           .arg(announced.value_or(0));
                co_return std::nullopt;
            }
            QList<QFuture<ParsedPage>> pieces;
            qsizetype from = 0;
            for (const qsizetype to : pieceEnds(page.bytes)) {
                pieces.append(QtConcurrent::run(pool, &parsePage, page.bytes, from, to));
                from = to;
            }
            grouping.add([grouped, pieces]() mutable { groupPage(*grouped, pieces); });
            if (pages.read(window, songs, page.bytes.size()))
                break;
            window = nextWindow;
            current = std::move(next);
            nextWindow = pages.next();
            next = request(nextWindow);
            continue;
        }
        window = pages.next();
        current = request(window);
        nextWindow = pages.next();
        next = request(nextWindow);
    }
    const auto finishing = std::make_shared<QPromise<Library>>();
    finishing->start();
    const QFuture<Library> finished = finishing->future();
    grouping.add([grouped, songCount, finishing] {
        finishing->addResult(finishLibrary(*grouped, songCount));
        finishing->finish();
    });
    Library library = co_await Teardown::FutureWait(finished);
    library.statsLines = stats.lines;
    co_return library;
}

QCoro::Task<MPDClient::Reply> requestUpdate(MPDClient mpd, std::optional<QString> path)
{
    const QString command =
        path ? QStringLiteral("update ") + MPDClient::quoteArgument(*path) : QStringLiteral("update");
    co_return co_await mpd.send(command);
}

QCoro::Task<> waitForUpdate(MPDClient mpd, UpdateWait wait)
{
    // A rescan that ends in the moment between a look and the start of the wait for MPD's news is seen at
    // the look after this.
    constexpr std::chrono::seconds kLookAgainAfter{5};
    const QDeadlineTimer deadline(wait.limit);
    bool reportsChanges = true;
    for (;;) {
        const MPDClient::Reply status = co_await mpd.send(QStringLiteral("status"));
        if (!status.ok() || !MPDClient::parseResponse(status.lines).contains(QStringLiteral("updating_db")))
            co_return;
        if (deadline.hasExpired())
            co_return;
        const std::chrono::milliseconds remaining(qMax<qint64>(deadline.remainingTime(), 0));
        if (reportsChanges) {
            // Built outside the co_await: g++ 12 destroys temporaries of a co_await expression twice.
            QCoro::Task<MPDClient::Reply> waiting =
                mpd.waitForChange(qMin<std::chrono::milliseconds>(kLookAgainAfter, remaining));
            const MPDClient::Reply news = co_await waiting;
            reportsChanges = MPDClient::reportsChanges(news);
            if (reportsChanges)
                continue;
        }
        if (!co_await Teardown::sleepFor(qMin(wait.interval, remaining)))
            co_return;
    }
}

QCoro::Task<> update(MPDClient mpd, std::optional<QString> path, UpdateWait wait)
{
    QCoro::Task<MPDClient::Reply> requesting = requestUpdate(mpd, path);
    const MPDClient::Reply started = co_await requesting;
    if (started.ok())
        co_await waitForUpdate(mpd, wait);
}

} // namespace LibraryReader
