#include "core/LibraryReader.h"

#include "core/LibraryModel.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace LibraryReader {

namespace {

// One part of a page of the listing, parsed: its songs and how often each version key occurs among them.
struct ParsedPart {
    QList<LibraryModel::FolderRun> runs;
    VersionIndex keyCounts;
};

// Parses the part of a page's bytes from `start` to `end`.
ParsedPart parsePart(const QByteArray &bytes, qsizetype start, qsizetype end)
{
    ParsedPart part;
    part.runs = LibraryModel::readSongs(QByteArrayView(bytes).sliced(start, end - start));
    for (const LibraryModel::FolderRun &run : std::as_const(part.runs)) {
        for (const Track &track : run.album.tracks)
            ++part.keyCounts[TrackVersions::key(track.title, track.artist)];
    }
    return part;
}

// The songs of a page: its records with a "file", as the parsing counts them.
qint64 songsIn(QByteArrayView bytes)
{
    qint64 songs = 0;
    MPDClient::forEachField(bytes, [&songs](QByteArrayView key, QByteArrayView) { songs += key == "file"; });
    return songs;
}

// Starts the parsing of a page, cut at song boundaries into as many parts as the thread pool runs at once, so
// that the last page is parsed in a fraction of the time it takes one thread.
void startParsing(const QByteArray &bytes, QList<QFuture<ParsedPart>> &parsing)
{
    const qsizetype parts = qMax(1, QThreadPool::globalInstance()->maxThreadCount());
    qsizetype start = 0;
    for (qsizetype part = 1; part <= parts && start < bytes.size(); ++part) {
        qsizetype end = bytes.size();
        if (part < parts) {
            const qsizetype songStart = bytes.indexOf("\nfile:", qMax(start, bytes.size() * part / parts));
            end = songStart < 0 ? bytes.size() : songStart + 1;
        }
        parsing.append(QtConcurrent::run(&parsePart, bytes, start, end));
        start = end;
    }
}

// Runs on the thread pool after every part's parsing was started there, so the parts it waits for are
// taken by earlier workers. It takes the parts out of their futures, so what is left of them is freed here,
// not on the GUI thread.
Library groupLibrary(QList<QFuture<ParsedPart>> parsing, qint64 songCount)
{
    QList<QList<LibraryModel::FolderRun>> runs;
    QList<VersionIndex> keyCounts;
    for (QFuture<ParsedPart> &future : parsing) {
        ParsedPart part = future.takeResult();
        runs.append(std::move(part.runs));
        keyCounts.append(std::move(part.keyCounts));
    }
    parsing.clear();
    // The counts are summed while the albums are grouped.
    QFuture<VersionIndex> versionIndex = QtConcurrent::run(&TrackVersions::indexFromCounts, std::move(keyCounts));
    Library library;
    library.albums = LibraryModel::groupIntoAlbums(std::move(runs));
    library.versionIndex = versionIndex.takeResult();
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
    const auto requestPage = [&](qint64 index) { return mpd.sendRaw(pageCommand(index * pageSize, (index + 1) * pageSize)); };
    QList<QFuture<ParsedPart>> parsing;
    qint64 songCount = 0;
    // The next page is asked for before this one is read, so MPD writes it while this one is decoded here.
    QCoro::Task<MPDClient::RawReply> current = requestPage(0);
    for (qint64 index = 0;; ++index) {
        QCoro::Task<MPDClient::RawReply> next = requestPage(index + 1);
        MPDClient::RawReply page = co_await current;
        if (!page.ok())
            co_return std::nullopt;
        const qint64 songs = songsIn(page.bytes);
        songCount += songs;
        startParsing(page.bytes, parsing);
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
