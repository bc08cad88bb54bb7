/*
 * Decides at startup whether this process listens on a local socket or forwards its arguments to
 * the process that does. On the listening side, it turns each incoming connection into a
 * messageReceived signal. start tries forward first and listens only when nothing took the
 * connection. It forwards again if listening lost a race, and takes over a leftover socket file as
 * a last step. The sending side blocks on QLocalSocket waits. The receiving side is event-driven:
 * accept hooks each connection's readyRead to readMessage, which keeps partial input in the
 * socket's "message" property until the blank line arrives.
 */
#include "platform/SingleInstance.h"

#include "core/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kGreeting = QByteArrayLiteral("quenlark-forward 1\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");
constexpr int kConnectTimeLimitMs = 1'000;

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
    // SO_PEERCRED gives the uid of the process at the other end. A negative descriptor or a failed
    // query counts as another user.
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Empty arguments and ones holding CR or LF are dropped, because an empty line would end the
// message early. Example: arguments a, (empty), b give the greeting, then the lines a and b, then
// an empty line. With no arguments left, the greeting's newline and the final one already make the
// closing blank line.
QByteArray message(const QStringList &arguments)
{
    QByteArray bytes = kGreeting;
    for (const QString &argument : arguments) {
        if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r')) ||
            argument.isEmpty())
            continue;
        bytes += argument.toUtf8() + '\n';
    }
    return bytes + '\n';
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/quenlark.socket");
    return QDir::tempPath() + QStringLiteral("/quenlark-%1.socket").arg(::getuid());
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default; // the server removes its socket file as it closes

SingleInstance::Role SingleInstance::start(const QStringList &arguments)
{
    Delivery delivery = forward(arguments);
    if (delivery == Delivery::NoListener && listen())
        return Role::Primary;
    // Another process may have started listening between our two tries.
    if (delivery == Delivery::NoListener)
        delivery = forward(arguments);
    switch (delivery) {
    case Delivery::Delivered:
        return Role::Forwarded;
    case Delivery::TooLong:
        Diagnostics::write(
            QStringLiteral("[Instance] Quenlark already runs, and these arguments are longer than the "
                           "%1 KiB it takes from another launch: not handed over")
                .arg(kMaxMessage / 1024));
        return Role::Refused;
    case Delivery::NoAnswer:
        Diagnostics::write(
            QStringLiteral("[Instance] Quenlark already runs (%1) but did not take the arguments in "
                           "time: not handed over")
                .arg(m_socketPath));
        return Role::Refused;
    case Delivery::NoListener:
    case Delivery::OtherUser:
        break;
    }
    // Nobody listens on the socket: a process that ended without removing it left it behind.
    if (delivery == Delivery::NoListener && !QFileInfo(m_socketPath).isSymLink() &&
        QLocalServer::removeServer(m_socketPath) && listen())
        return Role::Primary;
    // Reached for OtherUser, or for a leftover socket that could not be removed or listened on
    // again. The process then runs as primary without taking hand-overs.
    Diagnostics::write(
        QStringLiteral("[Instance] Could not take over %1: running without the hand-over of links")
            .arg(m_socketPath));
    return Role::Primary;
}

SingleInstance::Delivery SingleInstance::forward(const QStringList &arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // Failing to connect within 1 s counts as nobody listening, whether or not a socket file
    // exists.
    if (!socket.waitForConnected(kConnectTimeLimitMs))
        return Delivery::NoListener;
    if (!peerIsThisUser(socket.socketDescriptor())) {
        Diagnostics::write(
            QStringLiteral("[Instance] %1 belongs to another user; not forwarding").arg(m_socketPath));
        return Delivery::OtherUser;
    }
    const QByteArray bytes = message(arguments);
    if (bytes.size() > kMaxMessage)
        return Delivery::TooLong;
    socket.write(bytes);
    if (!socket.waitForBytesWritten(kMessageTimeLimitMs))
        return Delivery::NoAnswer;
    QByteArray answer;
    // Reads until the answer's length has arrived or 5 s pass with no data. Anything other than
    // exactly OK and a newline counts as no answer.
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kMessageTimeLimitMs))
        answer += socket.readAll();
    return answer == kAnswer ? Delivery::Delivered : Delivery::NoAnswer;
}

bool SingleInstance::listen()
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    }
    return m_server->listen(m_socketPath);
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // This is connected before the credential check, so every socket, rejected ones included,
        // is deleted once it disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        // Every accepted connection is aborted 5 s after acceptance if still open. The socket is
        // the timer's context, so the timer does nothing once the socket is gone.
        QTimer::singleShot(kMessageTimeLimitMs, socket, [socket] { socket->abort(); });
        // Data can already be buffered before readyRead was connected, so it is read once here.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    QByteArray bytes = socket->property("message").toByteArray();
    // In total, at most one byte beyond kMaxMessage is read, which tells an over-long message from
    // one exactly at the limit. Example: with 65536 bytes kept, read asks for 1 more; if it
    // arrives, the size is 65537 and the socket is aborted.
    bytes += socket->read(kMaxMessage + 1 - bytes.size());
    if (bytes.size() > kMaxMessage) {
        socket->abort();
        return;
    }
    // The message is not yet closed by a blank line, so the partial bytes are kept on the socket
    // until the next readyRead.
    if (!bytes.endsWith("\n\n")) {
        socket->setProperty("message", bytes);
        return;
    }
    socket->setProperty("message", QVariant());
    if (!bytes.startsWith(kGreeting)) {
        socket->abort();
        return;
    }
    QStringList arguments;
    // Everything after the greeting is split on LF. The empty pieces, including those from the
    // closing blank line, are skipped.
    const QList<QByteArray> lines = bytes.mid(kGreeting.size()).split('\n');
    for (const QByteArray &line : lines) {
        if (!line.isEmpty())
            arguments << QString::fromUtf8(line);
    }
    socket->write(kAnswer);
    socket->disconnectFromServer();
    Q_EMIT messageReceived(arguments);
}
