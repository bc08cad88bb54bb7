#include "core/LibraryReader.h"

#include "core/LibraryModel.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace LibraryReader {

namespace {

qint64 songsIn(const QStringList &lines)
{
    return std::count_if(lines.cbegin(), lines.cend(),
                         [](const QString &line) { return line.startsWith(QLatin1String("file:")); });
}

Library groupLibrary(const QList<QList<MPDRecord>> &pages, qint64 songCount)
{
    QList<MPDRecord> records;
    records.reserve(songCount);
    for (const QList<MPDRecord> &page : pages)
        records.append(page);
    Library library;
    library.albums = LibraryModel::groupIntoAlbums(records);
    library.versionIndex = TrackVersions::indexOf(library.albums);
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
    QList<QFuture<QList<MPDRecord>>> parsing;
    qint64 songCount = 0;
    for (qint64 start = 0;; start += pageSize) {
        const MPDClient::Reply page = co_await mpd.send(pageCommand(start, start + pageSize));
        if (!page.ok())
            co_return std::nullopt;
        parsing.append(QtConcurrent::run(&MPDClient::parsePlaylist, page.lines));
        const qint64 songs = songsIn(page.lines);
        songCount += songs;
        if (songs < pageSize)
            break;
    }
    QList<QList<MPDRecord>> pages;
    pages.reserve(parsing.size());
    for (const QFuture<QList<MPDRecord>> &future : std::as_const(parsing))
        pages.append(co_await future);
    const QFuture<Library> grouping = QtConcurrent::run(&groupLibrary, pages, songCount);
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
