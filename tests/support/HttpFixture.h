#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace test {

// A small HTTP/1.1 server on 127.0.0.1 (a free port) that stands in for a web service in tests.
//
// Routes map a request path, exactly as it arrives on the wire (percent-encoding untouched), and
// optionally an exact raw query, to a scripted answer: status, headers, body, and a behaviour (answer
// now, answer after a delay, never answer, or drop the connection). A route with a matching query wins
// over a path-only route; an unknown path gets 404. Every request is recorded with its raw target
// (path + "?" + query as received) and its headers, before it is answered, so a request that is never
// answered is still seen.
//
// Connections are kept alive (HTTP/1.1 default) unless the client or the fixture says "close".
// Everything runs on the thread that created the fixture; the client must let the event loop run.
class HttpFixture : public QObject {
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    enum class Behaviour { Answer, Delay, Never, Drop };

    struct Reply {
        Reply(int status = 200, QByteArray body = {}, Headers headers = {})
            : status(status), body(std::move(body)), headers(std::move(headers))
        {
        }
        // The same answer sent after `ms` milliseconds, never sent, or replaced by a dropped connection.
        Reply delayed(int ms) const
        {
            Reply r = *this;
            r.behaviour = Behaviour::Delay;
            r.delayMs = ms;
            return r;
        }
        Reply never() const
        {
            Reply r = *this;
            r.behaviour = Behaviour::Never;
            return r;
        }
        Reply dropped() const
        {
            Reply r = *this;
            r.behaviour = Behaviour::Drop;
            return r;
        }

        int status;
        QByteArray body;
        Headers headers; // e.g. {"Content-Type", "application/json"}, {"Location", "…"}
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query exactly as received
        QByteArray path;
        std::optional<QByteArray> query; // without the "?"; none when the target has no "?"
        Headers headers;                 // in arrival order, names as sent
        int connection = 0;              // which connection carried it, counting from 1
        qint64 receivedMs = 0;           // when it was complete, in ms since the fixture started

        // The value of the first header of that name (compared case-insensitively), or empty.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    explicit HttpFixture(QObject *parent = nullptr);
    ~HttpFixture() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;
    QUrl url(const QString &pathAndQuery) const;

    // Answers requests for `path` (and, when given, exactly `query`) with `reply`. Replaces an earlier
    // route for the same path and query.
    void serve(const QByteArray &path, const Reply &reply);
    void serve(const QByteArray &path, const QByteArray &query, const Reply &reply);
    // Shorthand: status 200 with a JSON body.
    void serveJson(const QByteArray &path, const QByteArray &body);
    void serveJson(const QByteArray &path, const QByteArray &query, const QByteArray &body);
    void clearRoutes();

    // Close each connection after its answer ("Connection: close") instead of keeping it alive.
    void setKeepAlive(bool keepAlive);

    QList<Request> requests() const { return m_requests; }
    // The raw targets (path and query) of the requests, in arrival order.
    QList<QByteArray> targets() const;
    void clearRequests() { m_requests.clear(); }
    // Requests whose path is `path`.
    int requestCount(const QByteArray &path) const;
    int connectionCount() const { return m_connectionCount; }

    // A reply file under tests/<relativePath> of the source tree (e.g. "services/replies/x.json").
    static QByteArray readReplyFile(const QString &relativePath);

Q_SIGNALS:
    void requestReceived(const test::HttpFixture::Request &request);

private:
    struct Route {
        QByteArray path;
        std::optional<QByteArray> query;
        Reply reply;
    };
    struct Connection {
        int id = 0;
        QByteArray buffer;
        bool busy = false; // a request is waiting for its (delayed) answer
    };

    void accept();
    void processBuffer(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply, bool close);
    std::optional<Reply> routeFor(const Request &request) const;

    QTcpServer *m_server;
    QElapsedTimer m_clock;
    QHash<QTcpSocket *, Connection> m_connections;
    QList<Route> m_routes;
    QList<Request> m_requests;
    bool m_keepAlive = true;
    int m_connectionCount = 0;
};

} // namespace test
