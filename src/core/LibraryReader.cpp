#include "core/LibraryReader.h"

#include "core/LibraryModel.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace LibraryReader {

namespace {

// One page of the listing, parsed: its records and how often each version key occurs among its songs.
struct Page {
    QList<MPDRecord> records;
    VersionIndex keyCounts;
};

Page parsePage(const QStringList &lines)
{
    Page page;
    page.records = MPDClient::parsePlaylist(lines);
    for (const MPDRecord &record : std::as_const(page.records)) {
        if (record.contains(QStringLiteral("file"))) // a record without one takes no part in the grouping
            ++page.keyCounts[TrackVersions::key(LibraryModel::trackTitle(record), record.value(QStringLiteral("Artist")))];
    }
    return page;
}

qint64 songsIn(const QStringList &lines)
{
    return std::count_if(lines.cbegin(), lines.cend(),
                         [](const QString &line) { return line.startsWith(QLatin1String("file:")); });
}

// Runs on the thread pool after every page's parsing was started there, so the pages it waits for are
// taken by earlier workers. It takes the pages out of their futures, so the records of a large library are
// freed here, not on the GUI thread.
Library groupLibrary(QList<QFuture<Page>> parsing, qint64 songCount)
{
    QList<MPDRecord> records;
    records.reserve(songCount);
    QList<VersionIndex> keyCounts;
    for (QFuture<Page> &future : parsing) {
        Page page = future.takeResult();
        records.append(std::move(page.records));
        keyCounts.append(std::move(page.keyCounts));
    }
    parsing.clear();
    Library library;
    library.albums = LibraryModel::groupIntoAlbums(records);
    library.versionIndex = TrackVersions::indexFromCounts(keyCounts);
    library.songCount = songCount;
    return library;
}

} // namespace

QString pageCommand(qint64 start, qint64 end)
{
    // Every song's path matches the empty pattern. The filter goes through the protocol's quoting once
    // more, as every argument does.
    return QStringLiteral("find ") + MPDClient::quoteArgument(QStringLiteral("(file =~ \"\")"))
        + QStringLiteral(" window %1:%2").arg(start).arg(end);
}

QCoro::Task<std::optional<Library>> read(MPDClient mpd, qint64 pageSize)
{
    pageSize = qMax<qint64>(pageSize, 1);
    const auto requestPage = [&](qint64 index) { return mpd.send(pageCommand(index * pageSize, (index + 1) * pageSize)); };
    QList<QFuture<Page>> parsing;
    qint64 songCount = 0;
    // The next page is asked for before this one is read, so MPD writes it while this one is decoded here.
    QCoro::Task<MPDClient::Reply> current = requestPage(0);
    for (qint64 index = 0;; ++index) {
        QCoro::Task<MPDClient::Reply> next = requestPage(index + 1);
        MPDClient::Reply page = co_await current;
        if (!page.ok())
            co_return std::nullopt;
        const qint64 songs = songsIn(page.lines);
        songCount += songs;
        parsing.append(QtConcurrent::run(&parsePage, std::move(page.lines)));
        if (songs < pageSize)
            break; // the request for the page after the end is left to finish by itself
        current = std::move(next);
    }
    const QFuture<Library> grouping = QtConcurrent::run(&groupLibrary, std::move(parsing), songCount);
    co_return co_await grouping;
}

QCoro::Task<> update(MPDClient mpd, std::optional<QString> path, UpdateWait wait)
{
    const QString command =
        path ? QStringLiteral("update ") + MPDClient::quoteArgument(*path) : QStringLiteral("update");
    const MPDClient::Reply started = co_await mpd.send(command);
    if (!started.ok())
        co_return;
    const QDeadlineTimer deadline(wait.limit);
    for (;;) {
        const MPDClient::Reply status = co_await mpd.send(QStringLiteral("status"));
        if (!status.ok() || !MPDClient::parseResponse(status.lines).contains(QStringLiteral("updating_db")))
            co_return;
        if (deadline.hasExpired())
            co_return;
        co_await QCoro::sleepFor(qMin(wait.interval, std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0))));
    }
}

} // namespace LibraryReader
