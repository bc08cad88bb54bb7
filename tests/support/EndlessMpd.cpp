/*
 * Accepts loopback connections, greets each like MPD, answers password lines with "OK", and on the
 * first other command starts writing the chunk without end, either refilled whenever bytes are
 * written or once per timer tick. It counts the bytes written and the connections that
 * disconnected.
 */
#include "support/EndlessMpd.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace test {

namespace {

// Bytes kept waiting in the socket's write buffer: enough to keep the connection busy, little enough that
// the count of bytes sent is close to what the client took.
constexpr qint64 kQueued = 256 * 1024;

} // namespace

EndlessMpd::EndlessMpd(QByteArray chunk, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_chunk(std::move(chunk)), m_interval(interval)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &EndlessMpd::accept);
}

void EndlessMpd::accept()
{
    // Drains every pending connection, since one newConnection signal can stand for several; each
    // socket is parented to this object, so it is deleted with it.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++m_hangUps;
            socket->deleteLater();
        });
        socket->write("OK MPD 0.23.5\n");
    }
}

void EndlessMpd::answer(QTcpSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        if (line.startsWith("password ")) {
            socket->write("OK\n");
            continue;
        }
        // With no interval, each bytesWritten signal refills the buffer, so the stream stops only
        // when the client stops reading or disconnects; the lines after this one are left unread.
        if (m_interval.count() == 0) {
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { stream(socket); });
            stream(socket);
            return;
        }
        // The timer is a child of the socket, so it goes when the socket is deleted after a
        // disconnect.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, this, [this, socket] { m_sent += socket->write(m_chunk); });
        timer->start(m_interval);
        return;
    }
}

void EndlessMpd::stream(QTcpSocket *socket)
{
    // Writing stops once kQueued bytes wait unsent, so m_sent stays within about 256 KiB of what
    // the client has read.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kQueued)
        m_sent += socket->write(m_chunk);
}

} // namespace test
