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

void LibraryFreshness::followPoll()
{
    if (!m_poll.isPolling())
        return;
    if (!m_connection.connected()) {
        m_connected = false;
        return;
    }
    if (!m_connected) {
        m_connected = true;
        m_justConnected = true;
    }
    ++m_pollsSinceCheck;
    // Most polls have nothing to check: they go by without a turn of the event loop of their own.
    if (!m_justConnected && m_store.libraryLoaded() && m_pollsSinceCheck < checkInterval())
        return;
    QMetaObject::invokeMethod(this, &LibraryFreshness::check, Qt::QueuedConnection);
}

void LibraryFreshness::check()
{
    const bool justConnected = std::exchange(m_justConnected, false);
    if (!m_poll.isPolling() || !m_connection.connected() || m_store.libraryLoading() || m_checking)
        return;
    if (!m_store.libraryLoaded()) {
        if (justConnected)
            m_store.load();
        return;
    }
    if (!justConnected && m_pollsSinceCheck < checkInterval())
        return;
    m_pollsSinceCheck = 0;
    compareStamp();
}

void LibraryFreshness::compareStamp()
{
    m_checking = true;
    QPointer<LibraryFreshness> self(this);
    const MPDClient mpd = m_connection.readingClient();
    [](QPointer<LibraryFreshness> self, MPDClient mpd) -> QCoro::Task<> {
        const QString command = QStringLiteral("stats");
        const MPDClient::Reply reply = co_await mpd.send(command);
        if (!self)
            co_return;
        self->m_checking = false;
        if (reply.failed() || self->m_store.libraryLoading())
            co_return;
        const std::optional<QString> stamp = LibraryStore::databaseStamp(reply.lines);
        if (stamp && stamp != self->m_store.loadedStamp())
            self->m_store.reload();
    }(self, mpd);
}
