/*
 * Checks the local HTTP test server by sending it real requests through QNetworkAccessManager.
 * get() runs each request in a QCoro coroutine and blocks in waitFor until it finishes, so the
 * tests read replies in straight-line code. Redirects are left to the test, so status codes and
 * headers come back as the server set them. The tests cover routing by path and query, the record
 * of raw requests, keep-alive connection counts, and delayed, silent and dropped replies.
 */
#include "support/HttpFixture.h"
#include "support/TestEnvironment.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

using test::HttpFixture;

namespace {

// The coroutine resumes inside the reply's finished signal: the reply is deleted later, not there.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

// status stays 0 when no HTTP status arrived, as on a timeout or a dropped connection.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

Answer get(QNetworkAccessManager &network, const QUrl &url, int timeoutMs = 5000)
{
    // The lambda captures by reference; waitFor runs it to its end before get returns, so the
    // captured values outlive it.
    auto task = [&]() -> QCoro::Task<Answer> {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "FixtureTest/1");
        // The transfer timeout is what ends a request the server never answers; the "/never" check
        // lowers it to 200 ms.
        request.setTransferTimeout(timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        ReplyPointer reply(network.get(request));
        co_await reply.get();
        // The body is read only from an open reply and is otherwise left empty.
        co_return Answer{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         reply->isOpen() ? reply->readAll() : QByteArray(), reply->rawHeader("Content-Type")};
    };
    return QCoro::waitFor(task());
}

} // namespace

class HttpFixtureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void servesRouteAndRecordsRawTargetAndHeaders()
    {
        HttpFixture server;
        server.serveJson("/ws/2/artist/", R"({"artists":[]})");
        QNetworkAccessManager network;

        // The query holds an encoded ':', '/', space and '+', which the server must record byte
        // for byte, not decoded.
        const Answer answer =
            get(network, server.url(QStringLiteral("/ws/2/artist/?query=artist%3AAC%2FDC%20%2B&fmt=json")));

        QCOMPARE(answer.error, QNetworkReply::NoError);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, QByteArray(R"({"artists":[]})"));
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QCOMPARE(server.requests().size(), 1);
        const HttpFixture::Request request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/ws/2/artist/?query=artist%3AAC%2FDC%20%2B&fmt=json"));
        QCOMPARE(request.query, QByteArray("query=artist%3AAC%2FDC%20%2B&fmt=json"));
        // The header was sent as "User-Agent" and is looked up here by its lowercase name.
        QCOMPARE(request.header("user-agent"), QByteArray("FixtureTest/1"));
    }

    void queryRouteWinsOverPathRouteAndUnknownPathIs404()
    {
        HttpFixture server;
        server.serve("/page", HttpFixture::Reply(200, "any"));
        // The same path with a query: this route answers id=2 with 503, while the path route
        // answers any other query.
        server.serve("/page", "id=2", HttpFixture::Reply(503, "busy"));
        QNetworkAccessManager network;

        QCOMPARE(get(network, server.url(QStringLiteral("/page?id=1"))).body, QByteArray("any"));
        QCOMPARE(get(network, server.url(QStringLiteral("/page?id=2"))).status, 503);
        QCOMPARE(get(network, server.url(QStringLiteral("/elsewhere"))).status, 404);
    }

    void redirectCarriesLocation()
    {
        HttpFixture server;
        // With manual redirects the reply carries the relative Location unchanged.
        server.serve("/front", HttpFixture::Reply(307, {}, {{"Location", "/image.jpg"}}));
        QNetworkAccessManager network;
        auto task = [&]() -> QCoro::Task<QByteArray> {
            QNetworkRequest request(server.url(QStringLiteral("/front")));
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            ReplyPointer reply(network.get(request));
            co_await reply.get();
            co_return reply->rawHeader("Location");
        };
        QCOMPARE(QCoro::waitFor(task()), QByteArray("/image.jpg"));
    }

    void keepsConnectionAliveOrClosesIt()
    {
        HttpFixture server;
        server.serve("/a", HttpFixture::Reply(200, "a"));
        QNetworkAccessManager network;
        get(network, server.url(QStringLiteral("/a")));
        get(network, server.url(QStringLiteral("/a")));
        // Two requests from one manager share one connection while keep-alive is on.
        QCOMPARE(server.connectionCount(), 1);

        server.setKeepAlive(false);
        get(network, server.url(QStringLiteral("/a")));
        QCOMPARE(get(network, server.url(QStringLiteral("/a"))).body, QByteArray("a"));
        // With keep-alive off, two more requests bring the count to two connections, while all
        // four requests are recorded.
        QCOMPARE(server.connectionCount(), 2);
        QCOMPARE(server.requests().size(), 4);
    }

    void delayedAnswerArrivesAndSilenceTimesOut()
    {
        HttpFixture server;
        server.serve("/slow", HttpFixture::Reply(200, "late").delayed(100));
        server.serve("/never", HttpFixture::Reply().never());
        server.serve("/drop", HttpFixture::Reply().dropped());
        QNetworkAccessManager network;

        QCOMPARE(get(network, server.url(QStringLiteral("/slow"))).body, QByteArray("late"));
        // A 200 ms transfer timeout ends the wait on the route that never answers.
        QVERIFY(get(network, server.url(QStringLiteral("/never")), 200).error != QNetworkReply::NoError);
        // A dropped reply ends in a network error rather than in a status.
        QVERIFY(get(network, server.url(QStringLiteral("/drop"))).error != QNetworkReply::NoError);
        QCOMPARE(server.requestCount("/never"), 1); // recorded although never answered
    }
};

QUENLARK_TEST_MAIN(HttpFixtureTest)
#include "tst_httpfixture.moc"
