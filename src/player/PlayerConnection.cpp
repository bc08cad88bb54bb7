/*
 * Keeps MPD's connection state and outputs, each setter going through assignAndNotify;
 * refreshOutputs reads "outputs" on the kept reading connection and hands its lines to
 * takeOutputs, which parses and publishes them.
 */
#include "player/PlayerConnection.h"

#include "core/ChangeNotice.h"

#include <QPointer>

PlayerConnection::PlayerConnection(MPDClient client, QObject *parent)
    : QObject(parent), m_client(std::move(client))
{
}

void PlayerConnection::setConnected(bool connected)
{
    assignAndNotify(this, m_connected, connected, &PlayerConnection::connectedChanged);
}

void PlayerConnection::setError(const std::optional<QString> &error)
{
    assignAndNotify(this, m_error, error, &PlayerConnection::errorChanged);
}

QCoro::Task<> PlayerConnection::refreshOutputs()
{
    // Checked after the await, because this object may be destroyed while MPD answers.
    QPointer<PlayerConnection> self(this);
    // The short-reply limit fails an oversized answer instead of decoding it.
    const MPDClient mpd = readingClient().withReplyLimit(MPDClient::kShortReply);
    const MPDClient::Reply reply = co_await mpd.send(QStringLiteral("outputs"));
    if (!self || reply.failed())
        co_return;
    takeOutputs(reply.lines);
}

void PlayerConnection::takeOutputs(const QStringList &outputsLines)
{
    assignAndNotify(this, m_audioOutputs, MPDClient::parseOutputs(outputsLines),
                    &PlayerConnection::audioOutputsChanged);
}
