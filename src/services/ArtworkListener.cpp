#include "services/ArtworkListener.h"
#include "services/ArtworkServer.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace {

const QByteArray kNotFound = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");

// The request target's path, percent-decoded, when the head is a GET request; else empty.
QString requestedPath(const QByteArray &head)
{
    const qsizetype lineEnd = head.indexOf('\n');
    const QByteArray line = head.left(lineEnd).trimmed();
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace || line.left(firstSpace) != "GET" ||
        !line.mid(lastSpace + 1).startsWith("HTTP/"))
        return {};
    // A name sent with its spaces unencoded still counts: the target is everything between the
    // method and the version.
    QByteArray target = line.mid(firstSpace + 1, lastSpace - firstSpace - 1);
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(target));
}

// Whether the head's Host header names the loopback address and port the server listens on.
bool addressedHere(const QByteArray &head, quint16 port)
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "host")
            continue;
        const QByteArray host = line.mid(colon + 1).trimmed().toLower();
        const QByteArray suffix = ':' + QByteArray::number(port);
        return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
    }
    return false;
}

// The bytes of the handed-over picture, if the path still leads to that very regular file, of at most
// `limit` bytes, and it can be read whole.
std::optional<QByteArray> readHandedFile(const ArtworkListener::Handed &picture, qint64 limit)
{
    if (!picture.identity)
        return std::nullopt;
    // Non-blocking, so that opening a pipe never waits for a writer; a link in the picture's place is
    // not followed. Only the regular file of the hand-off is then read.
    const int fd =
        ::open(QFile::encodeName(picture.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit ||
        std::pair<quint64, quint64>(status.st_dev, status.st_ino) != *picture.identity ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() != status.st_size)
        return std::nullopt;
    return bytes;
}

} // namespace

void ArtworkListener::Picture::set(const QString &path, const QString &fileName)
{
    Handed handed{path, fileName, std::nullopt};
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        handed.identity = std::pair<quint64, quint64>(status.st_dev, status.st_ino);
    QMutexLocker lock(&m_mutex);
    m_handed = std::move(handed);
}

ArtworkListener::Handed ArtworkListener::Picture::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_handed;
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

QByteArray ArtworkListener::answer(const QByteArray &head, const Handed &picture, quint16 port)
{
    if (picture.path.isEmpty() || picture.fileName.isEmpty() ||
        requestedPath(head) != QLatin1Char('/') + picture.fileName || !addressedHere(head, port))
        return kNotFound;
    const std::optional<QByteArray> bytes = readHandedFile(picture, kMaxPictureSize);
    if (!bytes)
        return kNotFound;
    return "HTTP/1.1 200 OK\r\nContent-Type: " + ArtworkServer::contentType(picture.path).toUtf8() +
           "\r\nContent-Length: " + QByteArray::number(bytes->size()) + "\r\n\r\n" + *bytes;
}

void ArtworkListener::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_open.size() >= kMaxConnections) {
            const auto waiting = std::find_if(m_open.cbegin(), m_open.cend(), [](QTcpSocket *open) {
                return !open->property("answered").toBool();
            });
            if (waiting == m_open.cend()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QTcpSocket *oldest = *waiting;
            m_open.removeOne(oldest);
            oldest->abort();
            oldest->deleteLater();
        }
        m_open.append(socket);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_open.removeOne(socket); });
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
    socket->write(complete ? answer(head, m_picture->get(), m_server->serverPort()) : kNotFound);
    socket->disconnectFromHost(); // after the answer has been written
}
