#include "services/ArtworkListener.h"
#include "services/ArtworkServer.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray kNotFound = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");

// The request target's path, percent-decoded, when the head is a GET request; else empty.
QString requestedPath(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf('\n');
    const QByteArray line = head.left(lineEnd).trimmed();
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace || line.left(firstSpace) != "GET"
        || !line.mid(lastSpace + 1).startsWith("HTTP/"))
        return {};
    // A name sent with its spaces unencoded still counts: the target is everything between the
    // method and the version.
    QByteArray target = line.mid(firstSpace + 1, lastSpace - firstSpace - 1);
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(target));
}

} // namespace

void ArtworkListener::Picture::set(const QString &path, const QString &fileName)
{
    QMutexLocker lock(&m_mutex);
    m_path = path;
    m_fileName = fileName;
}

std::pair<QString, QString> ArtworkListener::Picture::get() const
{
    QMutexLocker lock(&m_mutex);
    return {m_path, m_fileName};
}

ArtworkListener::ArtworkListener(std::shared_ptr<const Picture> picture) : m_picture(std::move(picture)) {}

QString ArtworkListener::listen(quint16 port)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &ArtworkListener::accept);
    }
    if (m_server->isListening() || m_server->listen(QHostAddress::LocalHost, port))
        return {};
    return m_server->errorString();
}

quint16 ArtworkListener::port() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

bool ArtworkListener::isListening() const
{
    return m_server && m_server->isListening();
}

QByteArray ArtworkListener::answer(const QByteArray &head, const QString &path, const QString &fileName)
{
    if (path.isEmpty() || fileName.isEmpty() || requestedPath(head) != QLatin1Char('/') + fileName)
        return kNotFound;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPictureSize)
        return kNotFound;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        return kNotFound;
    return "HTTP/1.1 200 OK\r\nContent-Type: " + ArtworkServer::contentType(path).toUtf8()
           + "\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes;
}

void ArtworkListener::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kHeadTimeLimitMs, socket, [socket] {
            if (!socket->property("answered").toBool())
                socket->abort();
        });
        QTimer::singleShot(kConnectionTimeLimitMs, socket, [socket] { socket->abort(); });
    }
}

void ArtworkListener::readRequest(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll(); // nothing more is read from a connection once it is answered
        return;
    }
    QByteArray head = socket->property("head").toByteArray();
    head += socket->read(kMaxRequestHead + 1 - head.size());
    const bool complete = head.contains("\r\n\r\n") || head.contains("\n\n");
    if (!complete && head.size() <= kMaxRequestHead) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("answered", true);
    socket->setProperty("head", QVariant());
    const auto [path, fileName] = m_picture->get();
    socket->write(complete ? answer(head, path, fileName) : kNotFound);
    socket->disconnectFromHost(); // after the answer has been written
}
