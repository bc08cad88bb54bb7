#include "support/FakeMpd.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace test {

FakeMpd::FakeMpd(QObject *parent) : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeMpd::accept);
}

QStringList FakeMpd::allLines() const
{
    QStringList all;
    for (const QStringList &lines : m_lines)
        all += lines;
    return all;
}

void FakeMpd::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const int connection = int(m_lines.size());
        m_lines.append(QStringList());
        m_received.append(QByteArray());
        m_pending.append(QByteArray());
        m_sending.append(false);
        m_lists.append(std::nullopt);
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] { readLines(socket, connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        send(socket, connection, m_greeting);
    }
}

void FakeMpd::readLines(QTcpSocket *socket, int connection)
{
    const QByteArray bytes = socket->readAll();
    m_received[connection] += bytes;
    m_pending[connection] += bytes;
    answerLines(socket, connection);
}

void FakeMpd::answerLines(QTcpSocket *socket, int connection)
{
    QByteArray &pending = m_pending[connection];
    for (qsizetype end = pending.indexOf('\n'); end >= 0 && !m_sending[connection]; end = pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        m_lines[connection].append(line);
        if (std::optional<Reply> reply = listReplyTo(line, connection))
            send(socket, connection, *reply);
    }
}

std::optional<FakeMpd::Reply> FakeMpd::listReplyTo(const QString &line, int connection)
{
    std::optional<CommandList> &list = m_lists[connection];
    if (!list) {
        if (line == QLatin1String("command_list_begin") || line == QLatin1String("command_list_ok_begin")) {
            list = CommandList{line == QLatin1String("command_list_ok_begin"), {}};
            return std::nullopt;
        }
        return replyTo(line);
    }
    if (line != QLatin1String("command_list_end")) {
        list->commands.append(line);
        return std::nullopt;
    }
    const CommandList ended = *list;
    list.reset();
    return joinedReply(ended);
}

// As MPD answers a list: each command's reply without its "OK", followed by "list_OK" in the ok form, then
// one "OK"; a command whose reply ends in an ACK line ends the list there, the ACK carrying its position.
FakeMpd::Reply FakeMpd::joinedReply(const CommandList &list) const
{
    static const QRegularExpression ackIndex(QStringLiteral("^ACK \\[(\\d+)@\\d+\\]"), QRegularExpression::MultilineOption);
    Reply joined = Reply::text({});
    for (qsizetype i = 0; i < list.commands.size(); ++i) {
        Reply reply = replyTo(list.commands.at(i));
        QString text = QString::fromUtf8(reply.bytes);
        if (text.contains(ackIndex)) {
            text.replace(ackIndex, QStringLiteral("ACK [\\1@%1]").arg(i));
            joined.bytes += text.toUtf8();
            return joined;
        }
        if (reply.silent || reply.closeAfter) {
            joined.silent = reply.silent;
            joined.closeAfter = reply.closeAfter;
            joined.bytes += reply.bytes;
            return joined;
        }
        if (reply.splitAt && !joined.splitAt)
            joined.splitAt = joined.bytes.size() + *reply.splitAt;
        if (reply.bytes.endsWith("OK\n"))
            reply.bytes.chop(3);
        joined.bytes += reply.bytes;
        if (list.ok)
            joined.bytes += "list_OK\n";
    }
    joined.bytes += "OK\n";
    return joined;
}

FakeMpd::Reply FakeMpd::replyTo(const QString &line) const
{
    const auto scripted = m_replies.constFind(line);
    if (scripted != m_replies.cend())
        return scripted.value();
    if (m_responder) {
        if (std::optional<Reply> reply = m_responder(line))
            return *reply;
    }
    return m_defaultReply;
}

void FakeMpd::send(QTcpSocket *socket, int connection, const Reply &reply)
{
    if (reply.silent)
        return;
    const auto finish = [socket, reply] {
        if (reply.closeAfter) {
            socket->flush();
            socket->disconnectFromHost();
        }
    };
    if (!reply.splitAt) {
        socket->write(reply.bytes);
        finish();
        return;
    }
    socket->write(reply.bytes.left(*reply.splitAt));
    socket->flush();
    m_sending[connection] = true;
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(50, this, [this, guard, connection, reply, finish] {
        m_sending[connection] = false;
        if (!guard)
            return;
        guard->write(reply.bytes.mid(*reply.splitAt));
        finish();
        answerLines(guard, connection);
    });
}

} // namespace test
