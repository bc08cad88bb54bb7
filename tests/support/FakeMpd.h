#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace test {

// A scripted stand-in for an MPD server on 127.0.0.1, for checking the exact lines a client writes and how it
// copes with awkward replies. Each connection is greeted (by default "OK MPD 0.23.5\n"), then every command
// line it sends is recorded and answered with the reply scripted for that exact line, or the default reply
// ("OK\n"). Replies are raw bytes, sent as given, so a test can also script ACK lines or invalid UTF-8.
// Command lists ("command_list_begin" or "command_list_ok_begin" … "command_list_end") are answered as MPD
// answers them: every line is recorded, and at the end line each listed command gets its own scripted reply,
// its "OK" turned into "list_OK" (or dropped in a plain list) and a final "OK" after the last; an ACK reply
// ends the list there with the command's index in the list; a reply that closes the connection or keeps
// silent does so at that point.
// Lives on the thread that made it; the client under test must let the event loop run (co_await,
// QTest::qWait).
class FakeMpd : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray bytes;
        // Sends bytes[0, splitAt), then the rest 50 ms later (e.g. inside a multi-byte character).
        std::optional<qsizetype> splitAt;
        bool closeAfter = false; // closes the connection once the bytes are sent
        bool silent = false;     // sends nothing and keeps the connection open

        static Reply text(const QByteArray &bytes) { return {bytes, std::nullopt, false, false}; }
        static Reply split(const QByteArray &bytes, qsizetype at) { return {bytes, at, false, false}; }
        static Reply thenClose(const QByteArray &bytes) { return {bytes, std::nullopt, true, false}; }
        static Reply silence() { return {{}, std::nullopt, false, true}; }
    };

    explicit FakeMpd(QObject *parent = nullptr);

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_server.serverPort(); }

    // What a new connection receives first; Reply::silence() makes a server that never greets.
    void setGreeting(const Reply &greeting) { m_greeting = greeting; }
    // The reply to every later arrival of exactly this command line (without its line feed).
    void setReply(const QString &commandLine, const Reply &reply) { m_replies.insert(commandLine, reply); }
    void setReply(const QString &commandLine, const QByteArray &bytes)
    {
        setReply(commandLine, Reply::text(bytes));
    }
    void setDefaultReply(const Reply &reply) { m_defaultReply = reply; }
    // Answers the lines that have no reply of their own when it gives one, before the default reply: for
    // replies that depend on the line's arguments.
    using Responder = std::function<std::optional<Reply>(const QString &commandLine)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    // The command lines received, one list per connection in the order the connections were accepted.
    QList<QStringList> connections() const { return m_lines; }
    // Every command line of every connection, in the order they arrived (a connection kept open for several
    // calls gets lines between those of others).
    QStringList allLines() const { return m_arrivals; }
    // The raw bytes received on one connection.
    QByteArray received(int connection) const { return m_received.value(connection); }

private:
    void accept();
    void readLines(QTcpSocket *socket, int connection);
    void answerLines(QTcpSocket *socket, int connection);
    Reply replyTo(const QString &line) const;
    // The one reply MPD sends for a command list.
    Reply replyToList(const QStringList &commands, bool okAfterEach) const;
    void send(QTcpSocket *socket, int connection, const Reply &reply);

    QTcpServer m_server;
    Reply m_greeting = Reply::text(QByteArrayLiteral("OK MPD 0.23.5\n"));
    Reply m_defaultReply = Reply::text(QByteArrayLiteral("OK\n"));
    QHash<QString, Reply> m_replies;
    Responder m_responder;
    QList<QStringList> m_lines;
    QStringList m_arrivals;
    QList<QByteArray> m_received;
    QList<QByteArray> m_pending; // bytes of lines not yet answered
    QList<bool> m_sending;       // a split reply is still going out; later lines wait for it, as with MPD
    QList<std::optional<QStringList>> m_lists; // the commands of a command list still being received
    QList<bool> m_listOk;                      // that list was begun with "command_list_ok_begin"
};

} // namespace test
