#include "core/LibraryReader.h"
#include "core/WorkPool.h"

#include "core/LibraryModel.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// One page of the listing, parsed: its songs and how often each version key occurs among them.
struct ParsedPage {
    QList<LibraryModel::FolderRun> runs;
    VersionIndex keyCounts;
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
            ++page.keyCounts[TrackVersions::key(track.title, track.artist)];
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

// Runs on the thread pool after every page's parsing was started there, so the pages it waits for are
// taken by earlier workers. It takes the pages out of their futures, so what is left of them is freed here,
// not on the GUI thread.
Library groupLibrary(QList<QFuture<ParsedPage>> parsing, qint64 songCount)
{
    QList<QList<LibraryModel::FolderRun>> runs;
    QList<VersionIndex> keyCounts;
    for (QFuture<ParsedPage> &future : parsing) {
        ParsedPage page = future.takeResult();
        runs.append(std::move(page.runs));
        keyCounts.append(std::move(page.keyCounts));
    }
    parsing.clear();
    // The counts are summed while the albums are grouped.
    QFuture<VersionIndex> versionIndex =
        QtConcurrent::run(workPool(), &TrackVersions::indexFromCounts, std::move(keyCounts));
    Library library;
    library.albums = LibraryModel::groupIntoAlbums(std::move(runs));
    library.versionIndex = versionIndex.takeResult();
    library.songCount = songCount;
#ifdef __GLIBC__
    // The pages and the parsing's scratch leave free memory scattered through the heap, as much as a third of
    // what the library holds: it goes back to the system rather than staying with the process.
    malloc_trim(0);
#endif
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

    Filter filter = Filter::Pattern;
    ListingPages pages(paging.firstSongs, paging.pageBytes);
    const auto request = [&mpd, &filter](const ListingPages::Window &window) {
        return mpd.sendRaw(pageCommand(window.start, window.end, filter));
    };
    QList<QFuture<ParsedPage>> parsing;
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
            // The texts the songs of a piece share are made once.
            qsizetype from = 0;
            for (const qsizetype to : pieceEnds(page.bytes)) {
                parsing.append(QtConcurrent::run(workPool(), &parsePage, page.bytes, from, to));
                from = to;
            }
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
    const QFuture<Library> grouping =
        QtConcurrent::run(workPool(), &groupLibrary, std::move(parsing), songCount);
    Library library = co_await grouping;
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
    const QDeadlineTimer deadline(wait.limit);
    for (;;) {
        const MPDClient::Reply status = co_await mpd.send(QStringLiteral("status"));
        if (!status.ok() || !MPDClient::parseResponse(status.lines).contains(QStringLiteral("updating_db")))
            co_return;
        if (deadline.hasExpired())
            co_return;
        co_await QCoro::sleepFor(
            qMin(wait.interval, std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0))));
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
