/*
 * Each accepted socket gets an index into parallel per-connection lists: received lines, raw
 * bytes, bytes not yet answered, a flag for a split reply in progress, and an open command list.
 * readyRead feeds bytes into answerLines, which answers complete lines one at a time; a line's
 * reply comes from the exact-line script, then the responder, then the default. Command lists are
 * gathered and answered at their end line as one combined reply built by replyToList. send writes
 * a reply whole or in two parts 50 ms apart, and while the second part is pending no further line
 * on that connection is answered.
 */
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

void FakeMpd::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The index stays fixed for the socket's life and is never reused, so connections() and
        // received() keep the data of closed connections.
        const int connection = int(m_lines.size());
        m_lines.append(QStringList());
        m_received.append(QByteArray());
        m_pending.append(QByteArray());
        m_sending.append(false);
        m_lists.append(std::nullopt);
        m_listOk.append(false);
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, connection] { readLines(socket, connection); });
        // Only the socket is deleted on disconnect; its per-connection entries stay.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        send(socket, connection, m_greeting);
    }
}

void FakeMpd::readLines(QTcpSocket *socket, int connection)
{
    const QByteArray bytes = socket->readAll();
    // m_received keeps every byte for received(), while m_pending loses each line once it is
    // answered.
    m_received[connection] += bytes;
    m_pending[connection] += bytes;
    answerLines(socket, connection);
}

void FakeMpd::answerLines(QTcpSocket *socket, int connection)
{
    QByteArray &pending = m_pending[connection];
    // The loop stops as soon as a split reply starts and leaves later lines in pending; the timer
    // in send calls answerLines again to resume them.
    for (qsizetype end = pending.indexOf('\n'); end >= 0 && !m_sending[connection];
         end = pending.indexOf('\n')) {
        const QString line = QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        m_lines[connection].append(line);
        m_arrivals.append(line);
        std::optional<QStringList> &list = m_lists[connection];
        // A begin line inside an open list starts it afresh and drops the commands gathered so
        // far.
        if (line == QLatin1String("command_list_begin") || line == QLatin1String("command_list_ok_begin")) {
            list = QStringList();
            m_listOk[connection] = line == QLatin1String("command_list_ok_begin");
        } else if (list && line == QLatin1String("command_list_end")) {
            const QStringList commands = *list;
            list.reset();
            send(socket, connection, replyToList(commands, m_listOk[connection]));
        } else if (list) {
            list->append(line);
        } else {
            send(socket, connection, replyTo(line));
        }
    }
}

FakeMpd::Reply FakeMpd::replyToList(const QStringList &commands, bool okAfterEach) const
{
    static const QRegularExpression ackIndex(QStringLiteral("^ACK \\[(\\d+)@\\d+\\]"));
    Reply list;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const Reply reply = replyTo(commands.at(i));
        // Only the first split in the list counts, moved by the bytes already gathered: a split at
        // 3 after 10 earlier bytes becomes 13.
        if (reply.splitAt && !list.splitAt)
            list.splitAt = list.bytes.size() + *reply.splitAt;
        if (reply.silent)
            return list; // sent as far as it goes; the end line never comes
        if (reply.closeAfter) {
            list.bytes += reply.bytes;
            list.closeAfter = true;
            return list;
        }
        // The reply's last line is its end line.
        const QByteArray body = reply.bytes.endsWith('\n') ? reply.bytes.chopped(1) : reply.bytes;
        // A one-line reply has no '\n' left, so endStart is 0 and the whole reply is its end line;
        // "a: 1\nOK\n" gives body "a: 1\nOK", endStart 5 and end line "OK".
        const qsizetype endStart = body.lastIndexOf('\n') + 1;
        const QByteArray endLine = body.mid(endStart);
        list.bytes += body.left(endStart);
        if (endLine.startsWith("ACK")) {
            // Keeps the error code and replaces the second number in the bracket with the
            // command's index, e.g. "ACK [2@0]" from the command at index 1 becomes "ACK [2@1]";
            // the rest of the line is unchanged.
            const QString indexed =
                QString::fromUtf8(endLine).replace(ackIndex, QStringLiteral("ACK [\\1@%1]").arg(i));
            list.bytes += indexed.toUtf8() + '\n';
            return list;
        }
        if (endLine != "OK") {
            list.bytes += endLine + '\n'; // no end line: the client waits, as it would for this command alone
            return list;
        }
        // In a plain list the command's OK is simply dropped.
        if (okAfterEach)
            list.bytes += "list_OK\n";
    }
    // Reached only when every command's reply ended in "OK".
    list.bytes += "OK\n";
    return list;
}

FakeMpd::Reply FakeMpd::replyTo(const QString &line) const
{
    // An exact scripted line is used even when the responder would also answer it.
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
    // A silent reply writes nothing and sets no flag, so later lines on the connection are still
    // answered.
    if (reply.silent)
        return;
    // Captures the reply by value so the delayed second part can still run it after send returns;
    // the flush pushes the bytes out before the disconnect.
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
    // Set after the first part is written, so answerLines stops before the next line; the timer
    // clears it even when the socket is gone.
    m_sending[connection] = true;
    // The QPointer lets the timer skip a socket deleted after a disconnect during the 50 ms.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(50, this, [this, guard, connection, reply, finish] {
        m_sending[connection] = false;
        if (!guard)
            return;
        guard->write(reply.bytes.mid(*reply.splitAt));
        finish();
        // Answers the lines that arrived or were left waiting while the reply was split.
        answerLines(guard, connection);
    });
}

} // namespace test
