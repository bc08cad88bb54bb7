// MPD's replies as they come over the connection: a local server answers every connection with the
// input after a greeting, and the client reads it as the answer to a command, a command list, a raw
// listing and sticker look-ups.

#include "FuzzTarget.h"

#include "core/MPDClient.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

QUENLARK_FUZZ_SET_UP

namespace {

// Answers each connection with the greeting, then `reply`, then closes it.
class ScriptedServer : public QTcpServer {
public:
    ScriptedServer()
    {
        if (!listen(QHostAddress::LocalHost))
            abort();
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write("OK MPD 0.23.5\n" + reply);
                socket->disconnectFromHost();
            }
        });
    }
    QByteArray reply;
};

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        loop.quit();
    };
    QCoro::Task<> running = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScriptedServer server;
    server.reply = fuzz::bytes(data, size);
    MPDClient::Timeouts timeouts;
    timeouts.connect = std::chrono::seconds(5);
    timeouts.read = std::chrono::seconds(5);
    timeouts.call = std::chrono::seconds(10);
    const MPDClient client(QStringLiteral("127.0.0.1"), server.serverPort(), timeouts);
    await(client.send(QStringLiteral("status")));
    await(
        client.sendList({QStringLiteral("status"), QStringLiteral("currentsong"), QStringLiteral("stats")}));
    await(client.sendRaw(QStringLiteral("listallinfo")));
    await(client.getSticker(QStringLiteral("a/One.flac"), QStringLiteral("playCount")));
    await(client.findSticker(QStringLiteral("playCount"), QStringLiteral("a")));
    return 0;
}
