// Reading a large MPD reply: the time must grow linearly with the reply's size. Serves a library listing of
// N and of 4N songs from a loopback server and prints the ratio of the two read times against the limit 6
// (4 for linear work, with room for noise); a reader that re-scanned its buffer would show about 16.
#include "core/MPDClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray listing(int songs)
{
    QByteArray reply;
    for (int i = 0; i < songs; ++i) {
        reply += "file: Artist " + QByteArray::number(i % 500) + "/Album/" + QByteArray::number(i) +
                 " Café.flac\n";
        reply += "Last-Modified: 2024-01-01T00:00:00Z\nFormat: 44100:16:2\nTitle: Été " +
                 QByteArray::number(i) +
                 "\nArtist: Björk\nAlbum: Album\nTrack: 1\nTime: 240\nduration: 240.000\n";
    }
    return reply + "OK\n";
}

double secondsToRead(QTcpServer &server, const QByteArray &payload)
{
    QObject::disconnect(&server, nullptr, nullptr, nullptr);
    QObject::connect(&server, &QTcpServer::newConnection, [&server, payload] {
        QTcpSocket *socket = server.nextPendingConnection();
        socket->write("OK MPD 0.23.5\n");
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, payload] {
            socket->readAll();
            socket->write(payload);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
    const MPDClient client(QStringLiteral("127.0.0.1"), server.serverPort());
    QElapsedTimer timer;
    timer.start();
    const MPDClient::Reply reply = QCoro::waitFor(client.send(QStringLiteral("listallinfo")));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!reply.ok())
        std::fprintf(stderr, "the reply failed\n");
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int songs = 20000;
    const QByteArray small = listing(songs);
    const QByteArray large = listing(4 * songs);
    // Best of three runs each, so that one disturbed run does not decide.
    double smallTime = 1e9, largeTime = 1e9;
    for (int run = 0; run < 3; ++run) {
        smallTime = std::min(smallTime, secondsToRead(server, small));
        largeTime = std::min(largeTime, secondsToRead(server, large));
    }
    const double ratio = largeTime / smallTime;
    std::printf(
        "mpd_reply: %d songs (%.1f MB) %.3f s, %d songs (%.1f MB) %.3f s; ratio %.2f, limit 6.00 -> %s\n",
        songs, small.size() / 1e6, smallTime, 4 * songs, large.size() / 1e6, largeTime, ratio,
        ratio <= 6.0 ? "ok" : "TOO SLOW");
    return ratio <= 6.0 ? 0 : 1;
}
