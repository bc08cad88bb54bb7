/*
 * Decides after each finished poll whether the library must be loaded or read again. followPoll
 * counts connected polls and queues check on the event loop. check compares the stamp in the
 * "stats" reply that the poll passed in through takeReading, or else asks MPD itself in
 * compareStamp. stampWantedWithNextPoll runs the same due test one poll ahead, so that poll can
 * fetch "stats" too.
 */
#include "player/LibraryFreshness.h"

#include "player/LibraryStore.h"
#include "player/PlayerConnection.h"
#include "player/PlayerPoll.h"

#include <QCoroTask>
#include <QPointer>

#include <utility>

LibraryFreshness::LibraryFreshness(const PlayerConnection &connection, PlayerPoll &poll, LibraryStore &store)
    : m_connection(connection), m_poll(poll), m_store(store)
{
    connect(&poll, &PlayerPoll::refreshFinished, this, &LibraryFreshness::followPoll);
}

namespace {

const QString kStats = QStringLiteral("stats");

} // namespace

QStringList LibraryFreshness::stampWantedWithNextPoll() const
{
    if (!m_poll.isPolling() || !m_store.libraryLoaded() || m_store.libraryLoading() || m_checking)
        return {};
    // followPoll adds one before check runs, so the count is taken one ahead: with 4 polls since
    // the last check, the next poll makes 5 and is due. A poll while disconnected leads to a
    // reconnection check.
    if (!checkDue(m_pollsSinceCheck + 1, !m_connected))
        return {};
    return {kStats};
}

void LibraryFreshness::takeReading(const QHash<QString, QStringList> &alsoRead)
{
    const auto stats = alsoRead.constFind(kStats);
    m_statsRead = stats == alsoRead.cend() ? std::nullopt : std::optional(*stats);
}

void LibraryFreshness::followPoll()
{
    if (!m_poll.isPolling())
        return;
    if (!m_connection.connected()) {
        m_connected = false;
        // A reading from before the disconnection must not reach a later check.
        m_statsRead.reset();
        return;
    }
    if (!m_connected) {
        m_connected = true;
        m_justConnected = true;
    }
    ++m_pollsSinceCheck;
    // Most polls have nothing to check: they go by without a turn of the event loop of their own.
    if (m_store.libraryLoaded() && !checkDue(m_pollsSinceCheck, m_justConnected))
        return;
    QMetaObject::invokeMethod(this, &LibraryFreshness::check, Qt::QueuedConnection);
}

void LibraryFreshness::check()
{
    const bool justConnected = std::exchange(m_justConnected, false);
    // The reading is used up even when this check returns early, so a later check never compares
    // an older "stats" reply.
    const std::optional<QStringList> statsRead = std::exchange(m_statsRead, std::nullopt);
    if (!m_poll.isPolling() || !m_connection.connected() || m_store.libraryLoading() || m_checking)
        return;
    if (!m_store.libraryLoaded()) {
        if (justConnected)
            m_store.load();
        return;
    }
    if (!checkDue(m_pollsSinceCheck, justConnected))
        return;
    m_pollsSinceCheck = 0;
    if (statsRead) {
        compareWith(*statsRead);
        return;
    }
    compareStamp();
}

void LibraryFreshness::compareWith(const QStringList &statsLines)
{
    const std::optional<QString> stamp = LibraryStore::databaseStamp(statsLines);
    // No stamp in the reply, or the same stamp, leaves the library as it is.
    if (stamp && stamp != m_store.loadedStamp())
        m_store.reload();
}

void LibraryFreshness::compareStamp()
{
    m_checking = true;
    QPointer<LibraryFreshness> self(this);
    const MPDClient mpd = m_connection.readingClient().withReplyLimit(MPDClient::kShortReply);
    // The coroutine receives self and mpd by value, so its frame keeps its own copies. self
    // becomes null if this object is destroyed during the wait.
    [](QPointer<LibraryFreshness> self, MPDClient mpd) -> QCoro::Task<> {
        const MPDClient::Reply reply = co_await mpd.send(kStats);
        if (!self)
            co_return;
        // This is cleared even when the reply failed; otherwise checks would stay blocked.
        self->m_checking = false;
        if (reply.failed() || self->m_store.libraryLoading())
            co_return;
        self->compareWith(reply.lines);
    }(self, mpd);
}
