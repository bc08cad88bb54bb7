#include "core/MPDClient.h"
#include "core/AppSettings.h"
#include "core/Teardown.h"
#include "core/WorkPool.h"

#include "core/Text.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <coroutine>
#include <limits>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcMpd, "quenlark.mpd", QtInfoMsg)

using Reply = MPDClient::Reply;
using Failure = MPDClient::Failure;
using std::chrono::milliseconds;

// Suspends the calling coroutine until the socket has news: bytes to read, a change of state, an error, or
// the time limit. It resumes exactly once, from the event loop rather than from inside the socket's own
// signal, so the coroutine may end (and destroy the socket) right away. Yields false when time ran out.
class SocketNews {
public:
    SocketNews(QTcpSocket &socket, milliseconds limit) : m_socket(socket), m_limit(limit) {}

    bool await_ready() const noexcept { return Teardown::started(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        const auto news = [this] { wake(false); };
        m_connections = {
            QObject::connect(&m_socket, &QTcpSocket::readyRead, news),
            QObject::connect(&m_socket, &QTcpSocket::stateChanged, news),
            QObject::connect(&m_socket, &QTcpSocket::errorOccurred, news),
            QObject::connect(m_timer.get(), &QTimer::timeout, [this] { wake(true); }),
        };
        // The teardown resumes at once: no event loop would run the deferred resume.
        m_teardown = Teardown::whenStarted(m_timer.get(), [this] { resume(); });
        m_timer->setSingleShot(true);
        m_timer->start(m_limit);
    }
    bool await_resume() const noexcept { return !m_timedOut; }

private:
    // Resumed from the event loop, not from inside the socket's signal.
    void wake(bool timedOut)
    {
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        m_timedOut = timedOut;
        m_connections[0] = QObject::connect(m_timer.get(), &QTimer::timeout, [this] { resume(); });
        m_timer->start(0);
    }
    void resume()
    {
        for (const auto &connection : m_connections)
            QObject::disconnect(connection);
        QObject::disconnect(m_teardown);
        m_timer->stop();
        m_handle.resume();
    }

    QTcpSocket &m_socket;
    milliseconds m_limit;
    std::unique_ptr<QTimer> m_timer = std::make_unique<QTimer>();
    std::array<QMetaObject::Connection, 4> m_connections;
    QMetaObject::Connection m_teardown;
    std::coroutine_handle<> m_handle;
    bool m_timedOut = false;
};

Reply failed(Failure::Kind kind, const QString &message)
{
    // A server that breaks the protocol is worth a line in the log; lost connections are everyday events.
    if (kind == Failure::Kind::Protocol)
        qCWarning(lcMpd).noquote() << message;
    else
        qCDebug(lcMpd) << "failed:" << message;
    Reply reply;
    reply.failure = Failure{kind, message};
    return reply;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// "ACK [code@index] {command} message"; an ACK line of another shape keeps its text as the message.
MPDClient::Ack parseAck(const QString &line)
{
    static const QRegularExpression shape(QStringLiteral("^ACK \\[(\\d+)@(\\d+)\\] \\{([^}]*)\\} ?(.*)$"));
    const QRegularExpressionMatch match = shape.match(line);
    if (!match.hasMatch())
        return MPDClient::Ack{0, 0, QString(), line.mid(3).trimmed()};
    return MPDClient::Ack{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3),
                          match.captured(4)};
}

bool isOkLine(QByteArrayView line)
{
    return line.startsWith("OK") && (line.size() == 2 || line.at(2) == ' ');
}

// A line that ends a reply: "OK" (or the greeting "OK MPD …") or MPD's refusal.
bool isEndLine(QByteArrayView line)
{
    return isOkLine(line) || line.startsWith("ACK");
}

// The refusal an end line carries, if it is one.
std::optional<MPDClient::Ack> refusalIn(QByteArrayView endLine)
{
    if (isOkLine(endLine))
        return std::nullopt;
    return parseAck(QString::fromUtf8(endLine));
}

// Where the end line of a reply starts, when the bytes read so far end with it: MPD sends nothing after
// its end line, so only the last line can be one.
std::optional<qsizetype> endLineStart(QByteArrayView bytes)
{
    if (!bytes.endsWith('\n'))
        return std::nullopt;
    const QByteArrayView lines = bytes.first(bytes.size() - 1);
    const qsizetype start = lines.lastIndexOf('\n') + 1;
    const QByteArrayView line = lines.sliced(start);
    if (isEndLine(line))
        return start;
    return std::nullopt;
}

// What one call may take: the wait for the next bytes of a reply, and the call's own deadline.
struct CallLimits {
    milliseconds read;
    milliseconds call;
    QDeadlineTimer deadline;
    qsizetype largestReply = MPDClient::kLargestReply;
};

Failure callOutlasted(const CallLimits &limits)
{
    return Failure{
        Failure::Kind::TimedOut,
        QStringLiteral("MPD did not complete its reply within %1 s").arg(limits.call.count() / 1000.0)};
}

Failure closing()
{
    return Failure{Failure::Kind::Closed, QStringLiteral("The program is closing")};
}

// Counts the bytes of one reply as they arrive and fails it once a line or the whole reply outgrows the
// client's bounds. No byte is looked at twice, so the count stays linear in the reply's size.
class ReplyBounds {
public:
    explicit ReplyBounds(qsizetype largestReply) : m_largest(largestReply) {}

    std::optional<Failure> take(QByteArrayView bytes)
    {
        m_total += bytes.size();
        if (m_total > m_largest)
            return tooLarge(QStringLiteral("a reply larger than %1").arg(sizeText(m_largest)));
        // A line wholly inside bytes no longer than the limit keeps to it: only the line running on from
        // before and the one running on after need measuring then.
        if (bytes.size() <= MPDClient::kLongestLine) {
            const qsizetype first = bytes.indexOf('\n');
            if (first >= 0) {
                if (m_line + first > MPDClient::kLongestLine)
                    return lineTooLong();
                m_line = 0;
                bytes = bytes.sliced(bytes.lastIndexOf('\n') + 1);
            }
        }
        for (qsizetype feed = bytes.indexOf('\n'); feed >= 0; feed = bytes.indexOf('\n')) {
            if (m_line + feed > MPDClient::kLongestLine)
                return lineTooLong();
            m_line = 0;
            bytes = bytes.sliced(feed + 1);
        }
        m_line += bytes.size();
        if (m_line > MPDClient::kLongestLine)
            return lineTooLong();
        return std::nullopt;
    }

private:
    static Failure lineTooLong()
    {
        return tooLarge(QStringLiteral("a line longer than %1").arg(sizeText(MPDClient::kLongestLine)));
    }
    static QString sizeText(qsizetype bytes)
    {
        if (bytes % (1 << 20) == 0)
            return QStringLiteral("%1 MiB").arg(bytes >> 20);
        if (bytes % (1 << 10) == 0)
            return QStringLiteral("%1 KiB").arg(bytes >> 10);
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    static Failure tooLarge(const QString &what)
    {
        return Failure{Failure::Kind::Protocol,
                       QStringLiteral("MPD sent %1; the connection was dropped").arg(what)};
    }

    qsizetype m_largest;
    qsizetype m_total = 0;
    qsizetype m_line = 0; // bytes of the line not yet ended
};

// Reads what has arrived, within the reply's bounds.
std::optional<Failure> readBounded(QTcpSocket &socket, ReplyBounds &bounds, QByteArray &into)
{
    // The socket's bytes are read straight into the reply, whose room doubles when it runs out: a large
    // reply is copied once from the socket, not through a list of its own and again on each growth.
    const qsizetype before = into.size();
    const qint64 available = socket.bytesAvailable();
    if (available > 0) {
        if (into.capacity() - before < available)
            into.reserve(qMax(before + qsizetype(available), 2 * into.capacity()));
        into.resize(before + qsizetype(available));
        const qint64 read = socket.read(into.data() + before, available);
        into.truncate(before + qsizetype(qMax<qint64>(read, 0)));
    }
    return bounds.take(QByteArrayView(into).sliced(before));
}

// Waits for more of a reply; the failure when the connection closed, MPD fell silent or the call ran out of
// time.
QCoro::Task<std::optional<Failure>> awaitMore(QTcpSocket &socket, const CallLimits &limits)
{
    if (limits.deadline.hasExpired())
        co_return callOutlasted(limits);
    if (Teardown::started())
        co_return closing();
    if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
        co_return Failure{Failure::Kind::Closed,
                          QStringLiteral("MPD closed the connection before the end of its reply")};
    const milliseconds wait =
        std::min(limits.read, milliseconds(std::max<qint64>(1, limits.deadline.remainingTime())));
    const bool news = co_await SocketNews(socket, wait);
    if (news || socket.bytesAvailable() > 0)
        co_return std::nullopt;
    // The timer may fire a little early: the wait it ended tells which limit ran out.
    if (wait < limits.read || limits.deadline.hasExpired())
        co_return callOutlasted(limits);
    co_return Failure{Failure::Kind::TimedOut,
                      QStringLiteral("MPD did not answer within %1 s").arg(limits.read.count() / 1000.0)};
}

// Reads one reply up to its end line. Bytes are split at line feeds as they arrive and each complete line is
// decoded once, so the work stays linear in the reply's size.
QCoro::Task<Reply> readReply(QTcpSocket &socket, const CallLimits &limits)
{
    Reply reply;
    ReplyBounds bounds(limits.largestReply);
    QByteArray pending; // the start of a line whose line feed has not arrived yet
    for (;;) {
        const qsizetype searched = pending.size(); // holds no line feed
        if (const std::optional<Failure> failure = readBounded(socket, bounds, pending))
            co_return failed(failure->kind, failure->message);
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n', searched); end >= 0; end = pending.indexOf('\n', start)) {
            const QByteArrayView line(pending.constData() + start, end - start);
            start = end + 1;
            if (isEndLine(line)) {
                reply.ack = refusalIn(line);
                co_return reply;
            }
            if (!line.isEmpty())
                reply.lines.append(QString::fromUtf8(line));
        }
        pending.remove(0, start);
        const std::optional<Failure> failure = co_await awaitMore(socket, limits);
        if (failure)
            co_return failed(failure->kind, failure->message);
    }
}

// Reads one reply up to its end line and keeps the lines before it as they came, each with its line feed.
// Only the end of the bytes is looked at as they arrive, so a large listing costs the GUI thread no more
// than the copying of its bytes.
QCoro::Task<Reply> readRawReply(QTcpSocket &socket, const CallLimits &limits, QByteArray &kept)
{
    Reply reply;
    ReplyBounds bounds(limits.largestReply);
    QByteArray bytes;
    for (;;) {
        if (const std::optional<Failure> failure = readBounded(socket, bounds, bytes))
            co_return failed(failure->kind, failure->message);
        if (const std::optional<qsizetype> endLine = endLineStart(bytes)) {
            reply.ack = refusalIn(QByteArrayView(bytes).sliced(*endLine).chopped(1));
            bytes.truncate(*endLine);
            kept = std::move(bytes);
            co_return reply;
        }
        const std::optional<Failure> failure = co_await awaitMore(socket, limits);
        if (failure)
            co_return failed(failure->kind, failure->message);
    }
}

// Starts the connection and waits until it is made or has failed. Awaiting QCoro's connectToHost would wait
// out the whole time limit on a refused port; watching the state ends such a call at once.
QCoro::Task<std::optional<Failure>> connectSocket(QTcpSocket &socket, QString host, quint16 port,
                                                  milliseconds limit)
{
    socket.connectToHost(host, port);
    const QDeadlineTimer deadline(limit);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (Teardown::started())
            co_return closing();
        if (socket.state() == QAbstractSocket::UnconnectedState)
            co_return Failure{Failure::Kind::Unreachable, socket.errorString()};
        if (deadline.hasExpired())
            co_return Failure{Failure::Kind::Unreachable, QStringLiteral("No connection to %1:%2 within %3 s")
                                                              .arg(host)
                                                              .arg(port)
                                                              .arg(limit.count() / 1000.0)};
        co_await SocketNews(socket, milliseconds(qMax<qint64>(1, deadline.remainingTime())));
    }
    co_return std::nullopt;
}

// Writes one line and hands it to the system at once, rather than from the event loop's next turn.
void writeLine(QTcpSocket &socket, const QByteArray &line)
{
    socket.write(line + '\n');
    socket.flush();
}

// Connects, reads MPD's greeting and logs in when there is a password. The failure, if any; MPD's refusal of
// the password goes to `refusal`.
QCoro::Task<std::optional<Reply>> openSession(QTcpSocket &socket, QString host, quint16 port,
                                              QString password, milliseconds connectLimit,
                                              const CallLimits &limits,
                                              std::optional<MPDClient::Ack> &refusal)
{
    const milliseconds remaining(std::max<qint64>(1, limits.deadline.remainingTime()));
    if (const std::optional<Failure> failure =
            co_await connectSocket(socket, host, port, std::min(connectLimit, remaining))) {
        co_return failed(failure->kind, failure->message);
    }
    const Reply greeting = co_await readReply(socket, limits);
    if (greeting.failed())
        co_return greeting;
    if (!password.isEmpty()) {
        writeLine(socket, QByteArrayLiteral("password ") + MPDClient::quoteArgument(password).toUtf8());
        const Reply login = co_await readReply(socket, limits);
        if (login.failed())
            co_return login;
        refusal = login.ack;
    }
    co_return std::nullopt;
}

// Writes the command (its lines joined) on an open connection and reads its reply; with `raw`, the reply's
// bytes are kept there (see readRawReply) instead of in its lines.
QCoro::Task<Reply> runCommand(QTcpSocket &socket, const QString &command, const CallLimits &limits,
                              QByteArray *raw)
{
    writeLine(socket, command.toUtf8());
    if (raw)
        co_return co_await readRawReply(socket, limits, *raw);
    co_return co_await readReply(socket, limits);
}

// The reply as the caller gets it: a refused password is reported even when the command succeeded.
Reply withLogin(Reply reply, const std::optional<MPDClient::Ack> &passwordRefusal)
{
    if (passwordRefusal && !reply.failed())
        reply.ack = passwordRefusal;
    if (reply.ack)
        qCDebug(lcMpd) << "refused:" << reply.ack->command << reply.ack->message;
    return reply;
}

} // namespace

// A connection left open between the calls of the clients that keep it, and what it was opened with.
struct MPDClient::KeptConnection {
    std::unique_ptr<QTcpSocket> socket;
    QString host;
    quint16 port = 0;
    QString password;
    bool busy = false; // a call is using it

    // Still open to that server, logged in with that password, with nothing unread. The socket is asked
    // without waiting whether MPD closed it meanwhile (MPD closes a connection left idle past its
    // connection_timeout), which the event loop may not have been told yet.
    bool openFor(const QString &toHost, quint16 toPort, const QString &withPassword) const
    {
        if (!socket || host != toHost || port != toPort || password != withPassword)
            return false;
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            socket->waitForReadyRead(0);
        return socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0;
    }
};

namespace {

// Marks a kept connection busy for as long as it lives.
class KeptInUse {
public:
    explicit KeptInUse(MPDClient::KeptConnection &kept) : m_kept(kept) { m_kept.busy = true; }
    ~KeptInUse() { m_kept.busy = false; }
    KeptInUse(const KeptInUse &) = delete;
    KeptInUse &operator=(const KeptInUse &) = delete;

private:
    MPDClient::KeptConnection &m_kept;
};

// One command on the kept connection, opening it first when it is not open to this server with this
// password.
QCoro::Task<Reply> exchangeKept(std::shared_ptr<MPDClient::KeptConnection> kept, QString host, quint16 port,
                                milliseconds connectLimit, QString password, QString command,
                                CallLimits limits)
{
    const KeptInUse inUse(*kept);
    std::optional<MPDClient::Ack> passwordRefusal;
    if (!kept->openFor(host, port, password)) {
        kept->socket = std::make_unique<QTcpSocket>();
        kept->host = host;
        kept->port = port;
        kept->password = password;
        if (std::optional<Reply> failure = co_await openSession(*kept->socket, host, port, password,
                                                                connectLimit, limits, passwordRefusal)) {
            kept->socket.reset();
            co_return *failure;
        }
    }
    const Reply reply = co_await runCommand(*kept->socket, command, limits, nullptr);
    // A failed call may leave part of a reply unread; a refused login is tried again by the next call.
    if (reply.failed() || passwordRefusal)
        kept->socket.reset();
    co_return withLogin(reply, passwordRefusal);
}

// One command (or a command list, given as its lines) on a connection of its own, or on `kept` when it is
// given and free. With `raw`, the command's reply is kept there as bytes (see readRawReply) instead of in the
// reply's lines.
QCoro::Task<Reply> exchange(QString host, quint16 port, MPDClient::Timeouts timeouts, qsizetype replyLimit,
                            QString password, QStringList commandLines, QByteArray *raw = nullptr,
                            std::shared_ptr<MPDClient::KeptConnection> kept = {})
{
    if (std::any_of(commandLines.cbegin(), commandLines.cend(), holdsLineBreak))
        co_return failed(Failure::Kind::InvalidCommand, QStringLiteral("The command holds a line break"));
    const QString command = commandLines.join(QLatin1Char('\n'));
    if (holdsLineBreak(password))
        co_return failed(Failure::Kind::InvalidCommand,
                         QStringLiteral("The MPD password holds a line break"));

    qCDebug(lcMpd) << "->" << host << port << command;
    const CallLimits limits{timeouts.read, timeouts.call, QDeadlineTimer(timeouts.call), replyLimit};
    if (kept && !kept->busy && !raw) {
        co_return co_await exchangeKept(std::move(kept), std::move(host), port, timeouts.connect,
                                        std::move(password), command, limits);
    }
    QTcpSocket socket;
    std::optional<MPDClient::Ack> passwordRefusal;
    if (std::optional<Reply> failure =
            co_await openSession(socket, host, port, password, timeouts.connect, limits, passwordRefusal))
        co_return *failure;
    const Reply reply = co_await runCommand(socket, command, limits, raw);
    socket.abort();
    co_return withLogin(reply, passwordRefusal);
}

QCoro::Task<MPDClient::RawReply> exchangeRaw(QString host, quint16 port, MPDClient::Timeouts timeouts,
                                             qsizetype replyLimit, QString password, QString command)
{
    MPDClient::RawReply raw;
    QStringList commandLines(std::move(command));
    const Reply reply = co_await exchange(std::move(host), port, timeouts, replyLimit, std::move(password),
                                          std::move(commandLines), &raw.bytes);
    raw.ack = reply.ack;
    raw.failure = reply.failure;
    co_return raw;
}

// The replies of a command list's commands, cut from the list's one reply at MPD's "list_OK" lines (see
// MPDClient::sendList).
QList<Reply> splitListReply(const Reply &whole, qsizetype commands)
{
    QList<Reply> replies(commands);
    if (whole.failed()) {
        for (Reply &reply : replies)
            reply.failure = whole.failure;
        return replies;
    }
    qsizetype current = 0;
    for (const QString &line : whole.lines) {
        if (line == QLatin1String("list_OK")) {
            ++current;
            continue;
        }
        if (current < commands)
            replies[current].lines.append(line);
    }
    if (!whole.ack)
        return replies;
    // A refused password is every command's; a command's refusal is its own and that of the ones MPD
    // did not run after it.
    const bool passwordRefused = whole.ack->command == QLatin1String("password");
    for (qsizetype i = passwordRefused ? 0 : current; i < commands; ++i)
        replies[i].ack = whole.ack;
    return replies;
}

QCoro::Task<QList<Reply>> exchangeList(QString host, quint16 port, MPDClient::Timeouts timeouts,
                                       qsizetype replyLimit, QString password, QStringList commands,
                                       std::shared_ptr<MPDClient::KeptConnection> kept)
{
    const qsizetype count = commands.size();
    if (count == 0)
        co_return QList<Reply>();
    QStringList commandLines = commands;
    commandLines.prepend(QStringLiteral("command_list_ok_begin"));
    commandLines.append(QStringLiteral("command_list_end"));
    const Reply whole = co_await exchange(std::move(host), port, timeouts, replyLimit, std::move(password),
                                          std::move(commandLines), nullptr, std::move(kept));
    co_return splitListReply(whole, count);
}

// "name=value" where the name is the first run of characters that are not "="; none unless both are
// non-empty.
std::optional<std::pair<QString, QString>> splitAttribute(const QString &text)
{
    qsizetype nameStart = 0;
    while (nameStart < text.size() && text.at(nameStart) == QLatin1Char('='))
        ++nameStart;
    const qsizetype equals = text.indexOf(QLatin1Char('='), nameStart);
    if (nameStart >= text.size() || equals < 0 || equals + 1 >= text.size())
        return std::nullopt;
    return std::pair{text.mid(nameStart, equals - nameStart), text.mid(equals + 1)};
}

// The value of a sticker line ("sticker: name=value"), split as an output attribute is.
std::optional<QString> stickerValue(const QString &line)
{
    if (!line.startsWith(QLatin1String("sticker:")))
        return std::nullopt;
    if (const auto attribute = splitAttribute(line))
        return attribute->second;
    return std::nullopt;
}

// "sticker <verb> song" and the quoted arguments.
QString stickerCommand(const char *verb, const QStringList &arguments)
{
    QString line = QStringLiteral("sticker ") + QLatin1String(verb) + QStringLiteral(" song");
    for (const QString &argument : arguments)
        line += QLatin1Char(' ') + MPDClient::quoteArgument(argument);
    return line;
}

template <typename T> MPDClient::Result<T> resultOf(const MPDClient::Outcome &reply)
{
    MPDClient::Result<T> result;
    result.ack = reply.ack;
    result.failure = reply.failure;
    return result;
}

QCoro::Task<MPDClient::Result<std::optional<QString>>> getStickerOf(MPDClient client, QString uri,
                                                                    QString name)
{
    const QString command = stickerCommand("get", QStringList() << uri << name);
    const Reply reply = co_await client.send(command);
    auto result = resultOf<std::optional<QString>>(reply);
    for (const QString &line : reply.lines) {
        if ((result.value = stickerValue(line)))
            break;
    }
    co_return result;
}

// The values of a sticker search's reply by file, from its lines as they came.
QMap<QString, QString> stickerValuesByFile(const QByteArray &lines)
{
    QMap<QString, QString> values;
    QString file;
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        const QString line = QString::fromUtf8(lines.constData() + start, end - start);
        start = end + 1;
        if (line.startsWith(QLatin1String("file:")))
            file = line.mid(6);
        else if (const std::optional<QString> value = stickerValue(line))
            values.insert(file, *value);
    }
    return values;
}

QCoro::Task<MPDClient::Result<QMap<QString, QString>>> findStickerOf(MPDClient client, QString name,
                                                                     QString folder)
{
    const QString command = stickerCommand("find", QStringList() << folder << name);
    MPDClient::RawReply reply = co_await client.sendRaw(command);
    auto result = resultOf<QMap<QString, QString>>(reply);
    // A search over a large library answers with tens of thousands of lines: they are decoded on the pool.
    QFuture<QMap<QString, QString>> decoding =
        QtConcurrent::run(workPool(), &stickerValuesByFile, std::move(reply.bytes));
    result.value = co_await Teardown::FutureWait(std::move(decoding));
    co_return result;
}

QCoro::Task<MPDClient::Result<std::optional<qint64>>> incrementStickerOf(MPDClient client, QString uri,
                                                                         QString name)
{
    const auto read = co_await getStickerOf(client, uri, name);
    if (read.failed()) {
        // The stored count is unknown: writing 1 over it would lose it. MPD's "no such sticker"
        // is a refusal, not a failure, and counts as 0 below.
        MPDClient::Result<std::optional<qint64>> unknown;
        unknown.failure = read.failure;
        co_return unknown;
    }
    const qint64 count = read.value ? Text::toInt64(*read.value).value_or(0) : 0;
    const qint64 next = count == std::numeric_limits<qint64>::max() ? count : count + 1;
    const QString command = stickerCommand("set", QStringList() << uri << name << QString::number(next));
    const Reply written = co_await client.send(command);
    auto result = resultOf<std::optional<qint64>>(written);
    if (!written.failure || written.failure->kind != MPDClient::Failure::Kind::Unreachable)
        result.value = next;
    co_return result;
}

// Splits "key: value" at the first colon, trimming spaces and tabs from both; none without a colon.
std::optional<std::pair<QString, QString>> splitLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const auto trimmed = [](QStringView text) {
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (!text.isEmpty() && blank(text.front()))
            text = text.mid(1);
        while (!text.isEmpty() && blank(text.back()))
            text.chop(1);
        return text.toString();
    };
    return std::pair{trimmed(QStringView(line).left(colon)), trimmed(QStringView(line).mid(colon + 1))};
}

} // namespace

MPDClient::MPDClient(const QString &host, quint16 port) : MPDClient(host, port, Timeouts()) {}

MPDClient MPDClient::fromSettings()
{
    const AppSettings *settings = AppSettings::shared();
    const QString host = settings->mpdHost();
    // The settings keep the port within 1 to 65535.
    const auto port = quint16(settings->mpdPort());
    return MPDClient(host, port, [host, port] { return AppSettings::shared()->mpdPasswordFor(host, port); });
}

MPDClient::MPDClient(const QString &host, quint16 port, Timeouts timeouts)
    : MPDClient(host, port, {}, timeouts)
{
}

MPDClient::MPDClient(const QString &host, quint16 port, PasswordSource password)
    : MPDClient(host, port, std::move(password), Timeouts())
{
}

MPDClient::MPDClient(const QString &host, quint16 port, PasswordSource password, Timeouts timeouts)
    : m_host(host), m_port(port), m_password(std::move(password)), m_timeouts(timeouts)
{
}

MPDClient MPDClient::withCallLimit(std::chrono::milliseconds limit) const
{
    MPDClient limited = *this;
    limited.m_timeouts.call = std::min(m_timeouts.call, limit);
    return limited;
}

MPDClient MPDClient::withReplyLimit(qsizetype bytes) const
{
    MPDClient limited = *this;
    limited.m_replyLimit = std::clamp<qsizetype>(bytes, 0, m_replyLimit);
    return limited;
}

std::shared_ptr<MPDClient::KeptConnection> MPDClient::keptConnection()
{
    return std::make_shared<KeptConnection>();
}

MPDClient MPDClient::keeping(std::shared_ptr<KeptConnection> kept) const
{
    MPDClient keeping = *this;
    keeping.m_kept = std::move(kept);
    return keeping;
}

QCoro::Task<MPDClient::Reply> MPDClient::send(const QString &command) const
{
    QStringList commandLines(command);
    return exchange(m_host, m_port, m_timeouts, m_replyLimit, password(), std::move(commandLines), nullptr,
                    m_kept);
}

QCoro::Task<MPDClient::Reply> MPDClient::waitForChange(std::chrono::milliseconds limit) const
{
    Timeouts waiting = m_timeouts;
    waiting.read = limit;
    waiting.call = limit;
    QStringList commandLines(QStringLiteral("idle"));
    return exchange(m_host, m_port, waiting, m_replyLimit, password(), std::move(commandLines));
}

QStringList MPDClient::changedParts(const Reply &reply)
{
    const QLatin1String changed("changed: ");
    QStringList parts;
    for (const QString &line : reply.lines) {
        if (line.startsWith(changed))
            parts.append(line.mid(changed.size()));
    }
    return parts;
}

bool MPDClient::reportsChanges(const Reply &reply)
{
    if (reply.failure)
        return reply.failure->kind == Failure::Kind::TimedOut;
    return !reply.ack && !changedParts(reply).isEmpty();
}

QCoro::Task<QList<MPDClient::Reply>> MPDClient::sendList(const QStringList &commands) const
{
    return exchangeList(m_host, m_port, m_timeouts, m_replyLimit, password(), commands, m_kept);
}

QCoro::Task<MPDClient::RawReply> MPDClient::sendRaw(const QString &command) const
{
    return exchangeRaw(m_host, m_port, m_timeouts, m_replyLimit, password(), command);
}

QCoro::Task<MPDClient::Result<std::optional<QString>>> MPDClient::getSticker(const QString &uri,
                                                                             const QString &name) const
{
    return getStickerOf(*this, uri, name);
}

QCoro::Task<MPDClient::Reply> MPDClient::setSticker(const QString &uri, const QString &name,
                                                    const QString &value) const
{
    return send(stickerCommand("set", {uri, name, value}));
}

QCoro::Task<MPDClient::Result<QMap<QString, QString>>> MPDClient::findSticker(const QString &name,
                                                                              const QString &folder) const
{
    return findStickerOf(*this, name, folder);
}

QCoro::Task<MPDClient::Result<std::optional<qint64>>> MPDClient::incrementSticker(const QString &uri,
                                                                                  const QString &name) const
{
    return incrementStickerOf(*this, uri, name);
}

QString MPDClient::quoteArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

MPDRecord MPDClient::parseResponse(const QStringList &lines)
{
    MPDRecord record;
    for (const QString &line : lines) {
        if (const auto pair = splitLine(line))
            record.insert(pair->first, pair->second);
    }
    return record;
}

QList<MPDRecord> MPDClient::parsePlaylist(const QStringList &lines)
{
    QList<MPDRecord> records;
    MPDRecord current;
    for (const QString &line : lines) {
        const auto pair = splitLine(line);
        if (!pair)
            continue;
        if (pair->first == QLatin1String("file") && !current.isEmpty()) {
            records.append(current);
            current.clear();
        }
        current.insert(pair->first, pair->second);
    }
    if (!current.isEmpty())
        records.append(current);
    return records;
}

QList<MPDClient::AudioOutput> MPDClient::parseOutputs(const QStringList &lines)
{
    QList<AudioOutput> outputs;
    std::optional<AudioOutput> current;
    for (const QString &line : lines) {
        const auto pair = splitLine(line);
        if (!pair)
            continue;
        const auto &[key, value] = *pair;
        if (key == QLatin1String("outputid")) {
            if (current)
                outputs.append(*current);
            current.reset();
            if (const std::optional<qint64> id = Text::toInt64(value))
                current = AudioOutput{*id, {}, {}, false, {}};
        } else if (!current) {
            continue;
        } else if (key == QLatin1String("outputname")) {
            current->name = value;
        } else if (key == QLatin1String("plugin")) {
            current->plugin = value;
        } else if (key == QLatin1String("outputenabled")) {
            current->enabled = value == QLatin1String("1");
        } else if (key == QLatin1String("attribute")) {
            if (const auto attribute = splitAttribute(value))
                current->attributes.insert(attribute->first, attribute->second);
        }
    }
    if (current)
        outputs.append(*current);
    return outputs;
}
