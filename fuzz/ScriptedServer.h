#pragma once

// What the targets that read MPD over a connection share: a local server that plays MPD, and a way to run
// a client's task to its end.

#include <QByteArray>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

namespace fuzz {

// Greets each connection as MPD does, reads the command's first line and answers it with what `answer`
// gives for that line (without its line break), then closes the connection.
class ScriptedServer : public QTcpServer {
public:
    explicit ScriptedServer(std::function<QByteArray(const QByteArray &command)> answer)
        : m_answer(std::move(answer))
    {
        if (!listen(QHostAddress::LocalHost))
            abort();
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    socket->write(m_answer(socket->readLine().chopped(1)));
                    socket->disconnectFromHost();
                });
                socket->write("OK MPD 0.23.5\n");
            }
        });
    }

private:
    std::function<QByteArray(const QByteArray &)> m_answer;
};

// The task's result, once the event loop has run it to its end.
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

// A task without a result, run to its end.
inline void await(QCoro::Task<> task)
{
    await([](QCoro::Task<> running) -> QCoro::Task<bool> {
        co_await std::move(running);
        co_return true;
    }(std::move(task)));
}

} // namespace fuzz
