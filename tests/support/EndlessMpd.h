#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include <chrono>

class QTcpSocket;

namespace test {

// A hostile stand-in for an MPD server on 127.0.0.1: it greets like MPD, answers a login with "OK", and
// answers every other command with a reply that never ends: `chunk` sent again and again, either as fast as
// the connection takes it or one chunk every `interval`. It counts what it sent and the connections the
// client dropped, so a test can show that the client stopped reading and hung up. Lives on the thread that
// made it; the client under test must let the event loop run.
class EndlessMpd : public QObject {
    Q_OBJECT
public:
    explicit EndlessMpd(QByteArray chunk, std::chrono::milliseconds interval = std::chrono::milliseconds(0),
                        QObject *parent = nullptr);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_server.serverPort(); }

    // Bytes of endless replies written to the connections so far.
    qint64 bytesSent() const { return m_sent; }
    // Connections the client closed.
    int hangUps() const { return m_hangUps; }

private:
    void accept();
    void answer(QTcpSocket *socket);
    void stream(QTcpSocket *socket);

    QTcpServer m_server;
    QByteArray m_chunk;
    std::chrono::milliseconds m_interval;
    qint64 m_sent = 0;
    int m_hangUps = 0;
};

} // namespace test
