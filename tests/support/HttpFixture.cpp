/*
 * Runs a small HTTP/1.x server on loopback that parses requests from each connection's buffer,
 * records them with their arrival time, and answers from routes matched by path and an optional
 * exact query. Each connection keeps an id, a byte buffer and a busy flag; processBuffer takes one
 * complete request at a time and stops while a delayed or never-answered reply holds the
 * connection, and the delay timer resumes it. answer writes the status line, the scripted headers,
 * a computed Content-Length when none is given, and closes the connection when either side wants
 * no keep-alive.
 */
#include "support/HttpFixture.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace test {

namespace {

// Only the listed codes get their usual phrase; any other status is sent with the word "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Header names are compared case-insensitively, as HTTP names are.
bool hasHeaderIn(const HttpFixture::Headers &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray HttpFixture::Request::header(const QByteArray &name) const
{
    // The first matching header wins; a missing one gives an empty array, which toLongLong turns
    // into 0 for Content-Length.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpFixture::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

HttpFixture::HttpFixture(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // A failure to listen aborts the test process instead of leaving a fixture on port 0.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("HttpFixture: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, &HttpFixture::accept);
    m_clock.start();
}

HttpFixture::~HttpFixture()
{
    // Iterates over a copy of the keys, since aborting may emit disconnected, whose handler
    // removes the socket from m_connections.
    for (QTcpSocket *socket : m_connections.keys())
        socket->abort();
}

quint16 HttpFixture::port() const
{
    return m_server->serverPort();
}

QString HttpFixture::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QUrl HttpFixture::url(const QString &pathAndQuery) const
{
    // StrictMode makes a malformed path or query give an invalid URL instead of a corrected one.
    return QUrl(baseUrl() + pathAndQuery, QUrl::StrictMode);
}

void HttpFixture::serve(const QByteArray &path, const Reply &reply)
{
    // Replaces only the path-only route for this path; routes with a query on the same path stay
    // and still win for their query.
    m_routes.removeIf([&](const Route &r) { return r.path == path && !r.query; });
    m_routes.append({path, std::nullopt, reply});
}

void HttpFixture::serve(const QByteArray &path, const QByteArray &query, const Reply &reply)
{
    // Replaces only the route with this exact path and query, so each pair has at most one route.
    m_routes.removeIf([&](const Route &r) { return r.path == path && r.query == query; });
    m_routes.append({path, query, reply});
}

void HttpFixture::serveJson(const QByteArray &path, const QByteArray &body)
{
    serve(path, Reply(200, body, {{"Content-Type", "application/json"}}));
}

void HttpFixture::serveJson(const QByteArray &path, const QByteArray &query, const QByteArray &body)
{
    serve(path, query, Reply(200, body, {{"Content-Type", "application/json"}}));
}

void HttpFixture::clearRoutes()
{
    m_routes.clear();
}

void HttpFixture::setKeepAlive(bool keepAlive)
{
    m_keepAlive = keepAlive;
}

QList<QByteArray> HttpFixture::targets() const
{
    QList<QByteArray> list;
    for (const Request &request : m_requests)
        list.append(request.target);
    return list;
}

int HttpFixture::requestCount(const QByteArray &path) const
{
    // Counts by path alone, so "/a?x=1" and "/a?x=2" both count for "/a".
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const Request &r) { return r.path == path; }));
}

QByteArray HttpFixture::readReplyFile(const QString &relativePath)
{
    // A missing file aborts the test run with its full path.
    QFile file(QStringLiteral(QUENLARK_SOURCE_DIR "/tests/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("HttpFixture: missing reply file %s", qPrintable(file.fileName()));
    return file.readAll();
}

void HttpFixture::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Connection ids start at 1 and count every connection accepted, so Request::connection
        // tells which requests shared one connection.
        m_connections.insert(socket, Connection{++m_connectionCount, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_connections[socket].buffer += socket->readAll();
            processBuffer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry goes at disconnect with any unread bytes; a delayed answer for it then
            // finds no entry and is dropped.
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

// Takes complete requests off the connection's buffer, one at a time: a request that waits for a
// delayed answer holds back the ones behind it, so answers keep the order of the requests.
void HttpFixture::processBuffer(QTcpSocket *socket)
{
    // The entry is looked up again each round, since a disconnect during an answer may already
    // have removed it.
    while (m_connections.contains(socket)) {
        Connection &connection = m_connections[socket];
        if (connection.busy)
            return;
        // Headers end at the first blank line; without one the request is incomplete and waits for
        // more bytes.
        const qsizetype end = connection.buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Splitting on '\n' leaves a '\r' at each line end, which trimmed() removes below.
        const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
        // "GET /a?b=1 HTTP/1.1" gives method GET, target "/a?b=1", path "/a" and query "b=1"; a
        // target with no '?' sets no query.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');

        Request request;
        request.connection = connection.id;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype mark = request.target.indexOf('?');
        request.path = mark < 0 ? request.target : request.target.left(mark);
        if (mark >= 0)
            request.query = request.target.mid(mark + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // colon > 0 skips lines with no name before a colon; repeated headers are all kept in
            // order.
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // A missing or non-numeric Content-Length reads as 0, so any body bytes would be parsed as
        // the start of the next request.
        const qsizetype bodyLength = request.header("Content-Length").toLongLong();
        // The request is taken only once its headers, the four-byte blank line and the whole body
        // are buffered: end 100 with Content-Length 20 needs 124 bytes; the body bytes are
        // consumed but not stored.
        if (connection.buffer.size() < end + 4 + bodyLength)
            return;
        connection.buffer.remove(0, end + 4 + bodyLength);

        const QByteArray connectionHeader = request.header("Connection").toLower();
        // HTTP/1.0 closes unless it asks for keep-alive, HTTP/1.1 only on "Connection: close", and
        // setKeepAlive(false) closes every connection after its answer.
        const bool http10 = requestLine.value(2) == "HTTP/1.0";
        const bool clientWantsClose =
            connectionHeader == "close" || (http10 && connectionHeader != "keep-alive");
        const bool close = clientWantsClose || !m_keepAlive;

        // The request is logged and signalled before routing, so a dropped or never-answered
        // request still shows in targets() and requestCount().
        request.receivedMs = m_clock.elapsed();
        m_requests.append(request);
        Q_EMIT requestReceived(request);

        // A request with no route gets a plain-text 404.
        const Reply reply =
            routeFor(request).value_or(Reply(404, "not found", {{"Content-Type", "text/plain"}}));
        switch (reply.behaviour) {
        case Behaviour::Answer:
            answer(socket, reply, close);
            break;
        case Behaviour::Never:
            // busy stays set for good, so no later request on this connection is answered; other
            // connections are unaffected.
            connection.busy = true;
            return;
        case Behaviour::Drop:
            // Drops the connection without writing anything and returns at once, since the entry
            // may be gone.
            socket->abort();
            return;
        case Behaviour::Delay: {
            connection.busy = true;
            // The QPointer and the contains check skip a socket deleted or disconnected during the
            // delay; after answering, processBuffer takes up the requests queued behind this one.
            QTimer::singleShot(reply.delayMs, this,
                               [this, socket = QPointer<QTcpSocket>(socket), reply, close] {
                                   if (!socket || !m_connections.contains(socket))
                                       return;
                                   m_connections[socket].busy = false;
                                   answer(socket, reply, close);
                                   processBuffer(socket);
                               });
            return;
        }
        }
    }
}

void HttpFixture::answer(QTcpSocket *socket, const Reply &reply, bool close)
{
    // The status line is always HTTP/1.1, whatever version the client used.
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // A scripted Content-Length is sent as given and not checked against the body.
    if (!hasHeaderIn(reply.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
    if (close)
        socket->disconnectFromHost(); // sends what is buffered first
}

// A route with a matching query wins over the path-only route whatever their order in m_routes;
// with no match for the path the caller falls back to a 404.
std::optional<HttpFixture::Reply> HttpFixture::routeFor(const Request &request) const
{
    const Route *pathOnly = nullptr;
    for (const Route &route : m_routes) {
        if (route.path != request.path)
            continue;
        if (!route.query)
            pathOnly = &route;
        else if (route.query == request.query)
            return route.reply;
    }
    if (pathOnly)
        return pathOnly->reply;
    return std::nullopt;
}

} // namespace test
