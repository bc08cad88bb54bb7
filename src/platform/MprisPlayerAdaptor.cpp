/*
 * Serves the MPRIS player interface by reading the status, metadata and position from the bridge.
 * Each playback call goes to the bridge's command callbacks or its seek methods.
 */
#include "platform/MprisPlayerAdaptor.h"

#include "platform/NowPlayingBridge.h"

#include <QDBusConnection>

// The bridge is the adaptor's parent, and its seeked signal is forwarded as the bus signal Seeked.
MprisPlayerAdaptor::MprisPlayerAdaptor(NowPlayingBridge *bridge)
    : QDBusAbstractAdaptor(bridge), m_bridge(bridge)
{
    connect(bridge, &NowPlayingBridge::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_bridge->playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_bridge->metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_bridge->position();
}

// A callback left empty in Commands makes the matching call do nothing, instead of throwing
// std::bad_function_call.
void MprisPlayerAdaptor::call(const std::function<void()> &command)
{
    if (command)
        command();
}

void MprisPlayerAdaptor::Play()
{
    call(m_bridge->commands().play);
}

void MprisPlayerAdaptor::Pause()
{
    call(m_bridge->commands().pause);
}

void MprisPlayerAdaptor::PlayPause()
{
    call(m_bridge->commands().playPause);
}

void MprisPlayerAdaptor::Next()
{
    call(m_bridge->commands().next);
}

void MprisPlayerAdaptor::Previous()
{
    call(m_bridge->commands().previous);
}

void MprisPlayerAdaptor::Stop()
{
    call(m_bridge->commands().stop);
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    m_bridge->seekBy(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    m_bridge->setPosition(TrackId.path(), Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &Uri, const QDBusMessage &message)
{
    Q_UNUSED(Uri);
    // Marking the reply delayed stops Qt D-Bus from sending an automatic empty reply, so the error
    // sent next is the only answer.
    message.setDelayedReply(true);
    QDBusConnection::sessionBus().send(
        message.createErrorReply(QDBusError::NotSupported, QStringLiteral("Quenlark does not open URIs")));
}
