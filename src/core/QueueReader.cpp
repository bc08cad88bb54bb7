#include "core/QueueReader.h"
#include "core/WorkPool.h"

#include "core/LibraryModel.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace QueueReader {

namespace {

// How often a queue that changed while its windows were read is read again.
constexpr int kAttempts = 3;

bool droppedByMpd(const MPDClient::Reply &reply)
{
    return reply.failure && reply.failure->kind == MPDClient::Failure::Kind::Closed;
}

QCoro::Task<QList<Track>> tracksOf(QStringList lines)
{
    QFuture<QList<Track>> parsing = QtConcurrent::run(workPool(), [lines = std::move(lines)] {
        return LibraryModel::parseTracks(MPDClient::parsePlaylist(lines));
    });
    co_return co_await parsing;
}

// The entries of the reply's lines ("file" opens each) and the characters they take with their line feeds.
std::pair<qint64, qint64> entriesAndSize(const QStringList &lines)
{
    qint64 entries = 0;
    qint64 size = 0;
    for (const QString &line : lines) {
        entries += line.startsWith(QLatin1String("file:"));
        size += line.size() + 1;
    }
    return {entries, size};
}

// One reading of the queue's windows from its start; none in `queue` when the version changed between two
// windows.
QCoro::Task<std::optional<Reading>> readWindows(MPDClient mpd, Paging paging)
{
    ListingPages pages(paging.firstSongs, paging.pageBytes);
    // Each window is made into tracks as it comes, so a long queue's reply lines are held one window at a
    // time.
    QList<Track> tracks;
    std::optional<QString> version;
    for (;;) {
        const ListingPages::Window window = pages.next();
        const QStringList commands{QStringLiteral("status"), windowCommand(window.start, window.end)};
        const QList<MPDClient::Reply> replies = co_await mpd.sendList(commands);
        const MPDClient::Reply &status = replies.at(0);
        const MPDClient::Reply &entries = replies.at(1);
        if (droppedByMpd(entries) && pages.closed(window))
            continue;
        if (entries.failed())
            co_return Reading{std::nullopt, true};
        const MPDRecord state = MPDClient::parseResponse(status.lines);
        const QString windowVersion = state.value(QStringLiteral("playlist"));
        if (version && *version != windowVersion)
            co_return std::nullopt;
        version = windowVersion;
        // A refused window (the queue shrank below its start, or no permission) ends the queue there.
        if (entries.refused())
            break;
        const auto [count, size] = entriesAndSize(entries.lines);
        tracks += co_await tracksOf(entries.lines);
        const bool lastPage = pages.read(window, count, size);
        const std::optional<qint64> length = Text::toInt64(state.value(QStringLiteral("playlistlength")));
        if (lastPage || (length && window.end >= *length))
            break;
    }
    co_return Reading{Queue{std::move(tracks), version.value_or(QString())}, false};
}

} // namespace

QString windowCommand(qint64 start, qint64 end)
{
    return QStringLiteral("playlistinfo %1:%2").arg(start).arg(end);
}

QCoro::Task<Reading> read(MPDClient mpd, qint64 expectedLength, Paging paging)
{
    if (expectedLength <= paging.firstSongs) {
        const QString command = QStringLiteral("playlistinfo");
        const MPDClient::Reply reply = co_await mpd.send(command);
        if (!droppedByMpd(reply)) {
            if (reply.failed())
                co_return Reading{std::nullopt, true};
            // A refused read (no lines) is an empty queue.
            QList<Track> tracks = co_await tracksOf(reply.lines);
            co_return Reading{Queue{std::move(tracks), QString()}, false};
        }
        // The queue grew past what one reply holds.
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (std::optional<Reading> reading = co_await readWindows(mpd, paging))
            co_return std::move(*reading);
    }
    co_return Reading{};
}

} // namespace QueueReader
