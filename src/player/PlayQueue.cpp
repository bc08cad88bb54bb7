/*
 * Sends MPD the commands that change the queue or playback, and afterwards reads back either the
 * queue or the whole player state, so the published playlist follows MPD rather than guesses. Each
 * command takes a client from the connection, awaits MPD, and then uses a QPointer to check that
 * this object still exists before going on. Queue reads draw a ticket from the poll, and
 * setPlaylist drops any read older than one already shown. Every add of files goes through
 * addFiles, which batches adds into command lists and reports the songs that did not go in as
 * queueError. Fills that clear, add and play hold a PlayerPoll::QueueFill only while their
 * commands run.
 */
#include "player/PlayQueue.h"

#include "player/NowPlaying.h"
#include "player/PlayerConnection.h"

#include "core/ChangeNotice.h"
#include "core/QueueReader.h"
#include "core/Text.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// MPD's refusals of a command's argument: a malformed one (2) or one that names nothing (50).
bool refusesOnlyItsArgument(const MPDClient::Ack &ack)
{
    return ack.code == 2 || ack.code == 50;
}

// Why MPD did not do a command: its refusal or the connection's failure; empty when it did.
QString reasonOf(const MPDClient::Outcome &outcome)
{
    if (outcome.failed())
        return outcome.failure->message;
    return outcome.refused() ? outcome.ack->message : QString();
}

// The commands cut into consecutive lists of at most `maxCommands` commands and `maxBytes` bytes of
// command lines each (a single longer command forms a list of its own), in order.
QList<QStringList> commandListBatches(const QStringList &commands, qsizetype maxCommands, qsizetype maxBytes)
{
    QList<QStringList> batches;
    QStringList batch;
    qsizetype bytes = 0;
    for (const QString &command : commands) {
        // The extra byte is the newline that ends each command line, so `add "a"` counts 7 + 1 = 8
        // bytes.
        const qsizetype size = command.toUtf8().size() + 1;
        // The non-empty check lets a command longer than maxBytes start a list of its own instead
        // of leaving an empty list behind. With maxCommands 2, the commands a, b, c give [a, b]
        // and [c].
        if (!batch.isEmpty() && (batch.size() >= maxCommands || bytes + size > maxBytes)) {
            batches.append(batch);
            batch.clear();
            bytes = 0;
        }
        batch.append(command);
        bytes += size;
    }
    if (!batch.isEmpty())
        batches.append(batch);
    return batches;
}

// The song id of an "addid" reply: the first line that begins with "Id:", cut at its colons, the last
// piece trimmed. Only a decimal number is an id; anything else is not sent back to MPD.
std::optional<QString> songIdOf(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Id:")))
            continue;
        // "Id: 42" splits into "Id" and " 42", and the last piece trims to "42". A bare "Id:"
        // leaves only "Id", which is not digits, so no id is returned.
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString id = pieces.isEmpty() ? QString() : Text::trimmedSpaces(pieces.last());
        const bool digits = !id.isEmpty() && std::all_of(id.cbegin(), id.cend(),
                                                         [](QChar c) { return c >= u'0' && c <= u'9'; });
        // Only the first "Id:" line is looked at: if it is malformed, later lines are not tried.
        if (!digits)
            return std::nullopt;
        return id;
    }
    return std::nullopt;
}

// The command that acts on one queue entry: "<verb>id <song id>" where MPD gave the entry an id, else
// "<verb> <position>".
QString queueEntryCommand(const QString &verb, const Track &entry)
{
    if (entry.songId)
        return verb + QStringLiteral("id ") + QString::number(*entry.songId);
    return verb + QLatin1Char(' ') + QString::number(entry.pos);
}

} // namespace

PlayQueue::PlayQueue(PlayerConnection &connection, PlayerPoll &poll, const NowPlaying &nowPlaying)
    : m_connection(connection), m_poll(poll), m_nowPlaying(nowPlaying)
{
}

void PlayQueue::setPlaylist(const QList<Track> &playlist)
{
    setPlaylist(playlist, m_poll.beginQueueRead());
}

void PlayQueue::setPlaylist(const QList<Track> &playlist, quint64 readTicket)
{
    // An equal ticket still publishes, and the overload without a ticket draws a fresh one, so it
    // wins over every read begun before it.
    if (readTicket < m_newestTicketShown)
        return;
    m_newestTicketShown = readTicket;
    assignAndNotify(this, m_playlist, playlist, &PlayQueue::playlistChanged);
}

void PlayQueue::setQueueError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_queueError, error, &PlayQueue::queueErrorChanged);
}

QCoro::Task<> PlayQueue::refreshPlaylist()
{
    // The coroutine may resume after this object is destroyed, so every step after an await checks
    // `self` first.
    QPointer<PlayQueue> self(this);
    const MPDClient mpd = m_connection.client();
    // The ticket is drawn before the read starts. A read that began later but finished sooner has
    // already raised m_newestTicketShown, so this older result is dropped.
    const quint64 ticket = m_poll.beginQueueRead();
    QueueReader::Reading reading = co_await QueueReader::read(mpd, m_poll.queueLengthSeen());
    // A failed read has no queue, and the playlist last shown stays.
    if (!self || !reading.queue)
        co_return;
    setPlaylist(reading.queue->tracks, ticket);
}

QCoro::Task<> PlayQueue::rereadQueueAndState()
{
    QPointer<PlayQueue> self(this);
    co_await refreshPlaylist();
    if (self)
        co_await m_poll.refresh();
}

QCoro::Task<> PlayQueue::sendIgnoringErrors(QString command)
{
    const MPDClient mpd = m_connection.client();
    co_await mpd.send(command);
}

QCoro::Task<> PlayQueue::sendAndReread(QString command, Reread reread)
{
    QPointer<PlayQueue> self(this);
    co_await sendIgnoringErrors(command);
    if (!self)
        co_return;
    if (reread == Reread::State)
        co_await m_poll.refresh();
    else
        co_await refreshPlaylist();
}

QCoro::Task<> PlayQueue::addAlbum(Album album)
{
    if (!album.folder.isEmpty()) {
        QPointer<PlayQueue> self(this);
        const MPDClient mpd = m_connection.client();
        const MPDClient::Reply reply =
            co_await mpd.send(QStringLiteral("add ") + MPDClient::quoteArgument(album.folder));
        if (!self)
            co_return;
        const QString reason = reasonOf(reply);
        // Adding the folder is a single command, so either all of the album's songs are missed or
        // none are. The minimum of 1 makes an album with no listed tracks report as one song,
        // which gives the singular message.
        const qsizetype songs = std::max<qsizetype>(album.tracks.size(), 1);
        reportQueueAdds(reply.ok() ? 0 : songs, songs, reason);
        co_return;
    }
    QStringList files;
    files.reserve(album.tracks.size());
    for (const Track &track : std::as_const(album.tracks))
        files.append(track.file);
    co_await addFiles(std::move(files));
}

QCoro::Task<> PlayQueue::playAlbum(Album album)
{
    QPointer<PlayQueue> self(this);
    {
        // The fill guard is scoped to this block, so it is released before the reread at the end.
        const PlayerPoll::QueueFill fill(m_poll);
        co_await sendIgnoringErrors(QStringLiteral("clear"));
        if (!self)
            co_return;
        co_await addAlbum(album);
        if (!self)
            co_return;
        co_await sendIgnoringErrors(QStringLiteral("play"));
        if (!self)
            co_return;
    }
    co_await rereadQueueAndState();
}

QCoro::Task<> PlayQueue::enqueueAlbum(Album album)
{
    QPointer<PlayQueue> self(this);
    co_await addAlbum(album);
    if (self)
        co_await refreshPlaylist();
}

QCoro::Task<> PlayQueue::enqueueTrack(QString file)
{
    const QString command = QStringLiteral("add ") + MPDClient::quoteArgument(file);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayQueue::enqueueAndPlay(QString file)
{
    QPointer<PlayQueue> self(this);
    {
        const PlayerPoll::QueueFill fill(m_poll);
        const MPDClient mpd = m_connection.client();
        const MPDClient::Reply added =
            co_await mpd.send(QStringLiteral("addid ") + MPDClient::quoteArgument(file));
        if (!self)
            co_return;
        reportQueueAdds(added.ok() ? 0 : 1, 1, reasonOf(added));
        // A refused add has no "Id:" line, so nothing is played, and the error was already
        // reported above.
        if (const std::optional<QString> id = songIdOf(added.lines)) {
            co_await sendIgnoringErrors(QStringLiteral("playid ") + *id);
            if (!self)
                co_return;
        }
    }
    co_await rereadQueueAndState();
}

QCoro::Task<> PlayQueue::removeFromQueue(qint64 pos)
{
    const QString command = QStringLiteral("delete ") + QString::number(pos);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayQueue::clearQueue()
{
    const QString command = QStringLiteral("clear");
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayQueue::playQueueEntry(Track entry)
{
    const QString command = queueEntryCommand(QStringLiteral("play"), entry);
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::removeQueueEntry(Track entry)
{
    const QString command = queueEntryCommand(QStringLiteral("delete"), entry);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayQueue::enqueueAndPlayAll(QStringList files)
{
    // Returns the task of addAndPlay directly instead of awaiting it in a coroutine of its own.
    return addAndPlay(std::move(files), QueueStart::Cleared);
}

QCoro::Task<> PlayQueue::enqueueFiles(QStringList files)
{
    QPointer<PlayQueue> self(this);
    co_await addFiles(std::move(files));
    if (self)
        co_await refreshPlaylist();
}

QCoro::Task<> PlayQueue::addAndPlay(QStringList files, QueueStart start)
{
    QPointer<PlayQueue> self(this);
    {
        const PlayerPoll::QueueFill fill(m_poll);
        if (start == QueueStart::Cleared) {
            co_await sendIgnoringErrors(QStringLiteral("clear"));
            if (!self)
                co_return;
        }
        co_await addFiles(std::move(files));
        if (!self)
            co_return;
        co_await sendIgnoringErrors(QStringLiteral("play"));
        if (!self)
            co_return;
    }
    co_await refreshPlaylist();
}

QCoro::Task<> PlayQueue::addFiles(QStringList files)
{
    QPointer<PlayQueue> self(this);
    QStringList adds;
    adds.reserve(files.size());
    for (const QString &file : std::as_const(files))
        adds.append(QStringLiteral("add ") + MPDClient::quoteArgument(file));
    const MPDClient mpd = m_connection.client();
    qsizetype added = 0;
    QString reason;
    bool stopped = false;
    const QList<QStringList> lists = commandListBatches(adds, kAddListCommands, kAddListBytes);
    // Each list is taken by value because it is cut down to the adds after a refusal and sent
    // again.
    for (QStringList list : lists) {
        while (!list.isEmpty() && !stopped) {
            const QList<MPDClient::Reply> replies = co_await mpd.sendList(list);
            if (!self)
                co_return;
            // MPD stops a list at the first add it refuses. A refusal of that one file (not in the
            // database, a bad path) costs only that file: the adds after it are sent again. Any other
            // refusal (permission, password) would refuse them too, and after a lost connection it is
            // not known which adds MPD ran: the adds stop there.
            const auto failed = std::find_if(replies.cbegin(), replies.cend(),
                                             [](const MPDClient::Reply &reply) { return !reply.ok(); });
            // The replies before the first failure are the adds MPD ran. For a list of 5 whose
            // third add is refused with code 50, 2 are counted and the last 2 are sent again.
            added += failed - replies.cbegin();
            if (failed == replies.cend())
                break;
            reason = reasonOf(*failed);
            // A connection failure has no ack, so `*failed->ack` is only read for a refusal.
            stopped = failed->failed() || !refusesOnlyItsArgument(*failed->ack);
            list = list.mid(failed - replies.cbegin() + 1);
        }
        // A stop ends the outer loop too, so no later list is sent after a gap.
        if (stopped)
            break;
    }
    // The adds that were never sent count as missed. For 10 files stopped after 4 went in, the
    // message reads "6 of 10 songs".
    reportQueueAdds(files.size() - added, files.size(), reason);
}

void PlayQueue::reportQueueAdds(qsizetype missed, qsizetype total, const QString &reason)
{
    // An empty request gives missed 0 and total 0, so it clears any earlier error.
    if (missed <= 0) {
        setQueueError(std::nullopt);
        return;
    }
    // A single song gets its own wording with the reason, and several songs get the missed and
    // total counts with it.
    const QString text = total == 1 ? QStringLiteral("The song was not added to the queue: %1").arg(reason)
                                    : QStringLiteral("%1 of %2 songs were not added to the queue: %3")
                                          .arg(missed)
                                          .arg(total)
                                          .arg(reason);
    setQueueError(text);
}

// --- playback through the queue ---

QCoro::Task<> PlayQueue::togglePlayPause()
{
    // Hands back the task of whichever command is chosen, based on the playing state read now.
    return m_nowPlaying.isPlaying() ? pause() : play();
}

QCoro::Task<> PlayQueue::play()
{
    // The user's stop is cleared before "play" or "pause 0" is sent.
    m_poll.clearUserStop();
    // "play" starts a stopped queue; "pause 0" resumes and leaves a playing song alone.
    const bool stopped = m_nowPlaying.isStopped() && !m_playlist.isEmpty();
    const QString command = stopped ? QStringLiteral("play") : QStringLiteral("pause 0");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::pause()
{
    const QString command = QStringLiteral("pause 1");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::seek(double position)
{
    if (!std::isfinite(position))
        co_return;
    // Negative positions become 0. A duration of 0 or less means the length is unknown, and no
    // upper bound is applied.
    position = std::max(position, 0.0);
    if (m_nowPlaying.duration() > 0)
        position = std::min(position, m_nowPlaying.duration());
    // Whole seconds must fit a signed 64-bit number (a song of unknown length has no upper bound).
    if (position >= 9.2e18)
        co_return;
    // The cast truncates toward zero, so 12.9 seconds seeks to 12.
    const QString command = QStringLiteral("seekcur ") + QString::number(qint64(position));
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::next()
{
    const QString command = QStringLiteral("next");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::prev()
{
    const QString command = QStringLiteral("previous");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayQueue::playTrack(qint64 pos)
{
    // This addresses the entry by position, unlike playQueueEntry, so a queue changed since it was
    // last read can make it play another song.
    const QString command = QStringLiteral("play ") + QString::number(pos);
    co_await sendAndReread(command, Reread::State);
}
