/*
 * Checks the web client through requests to local HttpFixture servers, run to their end by getNow.
 * It covers how query values and path segments are percent-encoded, how each status or missing
 * answer is sorted into ok, definite answer or a failure that may pass, the body bound, which
 * addresses may be requested, headers, redirects and where credentials may go, hiding secrets in
 * logged addresses, the network manager per thread, and the order in which RequestSpacing hands
 * out turns. Some state is process-wide and has to be put back after use: the transfer timeout,
 * the passing-failure counter (read as a difference) and the endpoint overrides. The environment
 * variable set in initTestCase must be in place before anything first uses the endpoint table.
 */
#include "services/Endpoints.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"
#include "support/HttpFixture.h"
#include "support/TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <atomic>

using test::HttpFixture;
// Lets a fixture reply be a data column in statusRules_data.
Q_DECLARE_METATYPE(test::HttpFixture::Reply)
using namespace std::chrono_literals;

namespace {

// Blocks the test until the request's task ends, by running QCoro::waitFor's event loop. The
// default of five redirects is the bound that followsRedirectsWithinBound counts against.
WebReply getNow(const QUrl &url, QByteArray userAgent = {}, QList<QPair<QByteArray, QByteArray>> headers = {},
                int maxRedirects = 5)
{
    WebRequest request;
    request.url = url;
    request.userAgent = std::move(userAgent);
    request.headers = std::move(headers);
    request.maxRedirects = maxRedirects;
    return QCoro::waitFor(WebClient::get(request));
}

// A request that may carry credentials: its query, its headers and whether its address holds a user
// name and password.
struct CredentialRow {
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool userInfo = false;
};

} // namespace

// Registers the row type so credentialsNeverFollowARedirectToAnotherServer_data can use it as a
// column.
Q_DECLARE_METATYPE(CredentialRow)

class WebClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Read once, on the first use of the endpoint table, which no test has made yet.
    void initTestCase() { qputenv("QUENLARK_ENDPOINTS", "lrclib=http://127.0.0.1:9/lrclib/"); }

    // Only the unreserved letters, digits and -._~ stay as they are. Every other character becomes
    // %XX of its UTF-8 bytes, in upper-case hex. For example, ó is the bytes C3 B3, so it becomes
    // %C3%B3, and % itself becomes %25.
    void queryValuesAreEncodedWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("space") << "Blue Hour"
                               << "Blue%20Hour";
        QTest::newRow("query syntax") << "a&b=c+d#e?f/g"
                                      << "a%26b%3Dc%2Bd%23e%3Ff%2Fg";
        QTest::newRow("apostrophe") << "Guns N' Roses"
                                    << "Guns%20N%27%20Roses";
        QTest::newRow("unreserved kept") << "Az09-._~"
                                         << "Az09-._~";
        QTest::newRow("UTF-8 bytes, upper-case hex") << QString::fromUtf8("Sigur Rós") << "Sigur%20R%C3%B3s";
        QTest::newRow("percent") << "100%"
                                 << "100%25";
    }
    void queryValuesAreEncodedWhole()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(WebClient::encodeQueryValue(value), encoded);

        // ... and arrive at the server exactly so, as one value.
        HttpFixture server;
        // The encoded value is put straight into the query, so webUrl must neither decode it nor
        // encode it again for the raw query at the server to match byte for byte. /q is never
        // served, and the status the test expects for it is 404.
        const WebReply reply = getNow(WebClient::webUrl(server.baseUrl() + "/q?v=" + encoded + "&fmt=json"));
        QCOMPARE(reply.status, 404);
        QCOMPARE(server.requests().first().query, ("v=" + encoded + "&fmt=json").toLatin1());
    }

    void pathSegmentKeepsSubDelimitersOnly()
    {
        // Inside a segment, / would split the path and ? or # would end it, so these are encoded
        // along with space, % and non-ASCII. The sub-delimiters and : @ stay as they are.
        QCOMPARE(WebClient::encodePathSegment(QString::fromUtf8("AC/DC (band)!$&'*+,;=:@ é?#%")),
                 QStringLiteral("AC%2FDC%20(band)!$&'*+,;=:@%20%C3%A9%3F%23%25"));
    }

    // answered means a whole response arrived. ok holds for 200 alone, so 203 does not count.
    // passing marks the failures that may pass: 5xx, 429, 401, 403, and anything with no answer.
    // 400 and 404 are definite answers.
    void statusRules_data()
    {
        QTest::addColumn<HttpFixture::Reply>("reply");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("passing");
        QTest::newRow("200") << HttpFixture::Reply(200, "{}") << true << 200 << true << false;
        QTest::newRow("203 is not ok") << HttpFixture::Reply(203, "{}") << true << 203 << false << false;
        QTest::newRow("404 is a definite answer")
            << HttpFixture::Reply(404, "{}") << true << 404 << false << false;
        QTest::newRow("400") << HttpFixture::Reply(400, "{}") << true << 400 << false << false;
        QTest::newRow("503 passes") << HttpFixture::Reply(503, "busy") << true << 503 << false << true;
        QTest::newRow("500 passes") << HttpFixture::Reply(500) << true << 500 << false << true;
        QTest::newRow("429 passes") << HttpFixture::Reply(429) << true << 429 << false << true;
        QTest::newRow("401: refused key passes") << HttpFixture::Reply(401) << true << 401 << false << true;
        QTest::newRow("403: refused access passes")
            << HttpFixture::Reply(403) << true << 403 << false << true;
        QTest::newRow("silence times out") << HttpFixture::Reply().never() << false << 0 << false << true;
        QTest::newRow("dropped connection") << HttpFixture::Reply().dropped() << false << 0 << false << true;
        // The header announces 100 bytes but the body is two, so the transfer ends short and is
        // treated as no answer.
        QTest::newRow("cut-off body") << HttpFixture::Reply(200, "{}", {{"Content-Length", "100"}}).delayed(0)
                                      << false << 0 << false << true;
    }
    void statusRules()
    {
        QFETCH(HttpFixture::Reply, reply);
        QFETCH(bool, answered);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(bool, passing);
        HttpFixture server;
        server.serve("/x", reply);
        // The timeout is process-wide. It is set short so the silent row ends within 300ms, and it
        // is put back at once so later tests keep the long limit.
        WebClient::setTransferTimeout(300ms);
        const WebReply result = getNow(server.url("/x"));
        WebClient::setTransferTimeout(60s);
        QCOMPARE(result.answered, answered);
        QCOMPARE(result.status, status);
        QCOMPARE(result.isOk(), ok);
        QCOMPARE(result.isPassingFailure(), passing);
        // A reply without an answer carries no body, so the body is compared only when the reply
        // was answered.
        if (answered)
            QCOMPARE(result.body, reply.body);
    }

    void refusedConnectionIsPassingFailure()
    {
        quint16 port;
        {
            // The fixture is destroyed as soon as its port has been read, so the request goes to a
            // port nothing listens on any more.
            HttpFixture closed;
            port = closed.port();
        }
        const WebReply reply = getNow(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
        QVERIFY(!reply.answered);
        QVERIFY(reply.isPassingFailure());
    }

    void bodyBeyondTheBoundIsCutOff_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("answered");
        // The bound is inclusive: 4096 bytes pass, 4097 do not.
        QTest::newRow("at the bound") << qsizetype(4096) << true;
        QTest::newRow("one byte over") << qsizetype(4097) << false;
        QTest::newRow("far over") << qsizetype(4 * 1024 * 1024) << false;
    }
    void bodyBeyondTheBoundIsCutOff()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, answered);
        HttpFixture server;
        server.serve("/big", HttpFixture::Reply(200, QByteArray(size, 'x')));
        WebRequest request;
        request.url = server.url("/big");
        request.maxBodyBytes = 4096;
        // The counter is shared by the whole process, so only its growth during this request is
        // checked.
        const quint64 failuresBefore = WebClient::passingFailureCount();
        const WebReply reply = QCoro::waitFor(WebClient::get(request));
        QCOMPARE(reply.answered, answered);
        // A cut-off body comes back empty rather than shortened to the bound.
        QCOMPARE(reply.body.size(), answered ? size : 0);
        // A cut-off transfer counts among the failures that may pass.
        QCOMPARE(WebClient::passingFailureCount() - failuresBefore, answered ? 0u : 1u);
    }

    // A file or ftp scheme, an empty host, or text that is no address at all each make webUrl
    // invalid, and get returns unanswered for them.
    void onlyWebAddressesAreRequested_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x";
        QTest::newRow("no host") << "http:///x";
        QTest::newRow("not an address") << "not a url";
    }
    void onlyWebAddressesAreRequested()
    {
        QFETCH(QString, address);
        QVERIFY(!WebClient::webUrl(address).isValid());
        const WebReply reply = getNow(QUrl(address));
        QVERIFY(!reply.answered);
    }

    void sendsUserAgentAndHeaders()
    {
        HttpFixture server;
        // The first request carries the program's user agent and an Accept header. The second
        // carries neither, so its agent must not be the program's own.
        getNow(server.url("/x"), UserAgent::musicBrainz(), {{"Accept", "application/json"}});
        getNow(server.url("/x"));
        const auto requests = server.requests();
        QCOMPARE(requests[0].header("User-Agent"),
                 QByteArray("Quenlark/1.0 (https://github.com/quenlark/quenlark)"));
        QCOMPARE(requests[0].header("Accept"), QByteArray("application/json"));
        QVERIFY(!requests[1].header("User-Agent").startsWith("Quenlark"));
    }

    void followsRedirectsWithinBound()
    {
        HttpFixture server;
        server.serve("/moved", HttpFixture::Reply(302, {}, {{"Location", "/final"}}));
        server.serve("/final", HttpFixture::Reply(200, "here"));
        server.serve("/loop", HttpFixture::Reply(302, {}, {{"Location", "/loop"}}));

        QCOMPARE(getNow(server.url("/moved")).body, QByteArray("here"));

        // With no redirects allowed, the 302 comes back itself. Its Location header can then be
        // read by a lower-case name.
        const WebReply manual = getNow(server.url("/moved"), {}, {}, 0);
        QCOMPARE(manual.status, 302);
        QCOMPARE(manual.header("location"), QByteArray("/final"));

        // Empties the request log, so that only the loop's chain is in it when the count is read.
        server.clearRequests();
        QVERIFY(!getNow(server.url("/loop")).isOk());
        // The request and five redirects; Qt may send a hop a second time when it moves the chain to a
        // fresh connection, but the chain ends.
        QVERIFY(server.requestCount("/loop") >= 6);
        // Twelve allows each of the six hops to be sent twice.
        QVERIFY(server.requestCount("/loop") <= 12);
    }

    // A request with credentials follows a redirect on its own server only: another server (here another
    // port of the loopback address) never sees the request, even when the redirect copies the query.
    // Without credentials, and on the same server, redirects are followed as before.
    void credentialsNeverFollowARedirectToAnotherServer_data()
    {
        QTest::addColumn<CredentialRow>("row");
        QTest::addColumn<bool>("credentials");
        // The first three rows carry credentials in an Authorization header, an api_key query
        // value, and user info in the address. The last row carries only an Accept header.
        QTest::newRow("Discogs key and secret in the header")
            << CredentialRow{"q=x", {{"Authorization", "Discogs key=K1, secret=S2"}}} << true;
        QTest::newRow("Last.fm key in the query")
            << CredentialRow{"method=artist.getinfo&api_key=abc&format=json", {}} << true;
        QTest::newRow("user and password in the address") << CredentialRow{"q=x", {}, true} << true;
        QTest::newRow("nothing secret") << CredentialRow{"q=x", {{"Accept", "application/json"}}} << false;
    }
    void credentialsNeverFollowARedirectToAnotherServer()
    {
        QFETCH(CredentialRow, row);
        QFETCH(bool, credentials);
        HttpFixture home;
        HttpFixture elsewhere;
        elsewhere.serve("/api", HttpFixture::Reply(200, "elsewhere"));
        home.serve("/api", HttpFixture::Reply(200, "home"));
        // /away redirects to the other server with the same query. /here redirects, with a
        // relative Location, to /api on its own server.
        home.serve(
            "/away",
            HttpFixture::Reply(
                302, {},
                {{"Location",
                  elsewhere.url(QStringLiteral("/api?") + QString::fromLatin1(row.query)).toEncoded()}}));
        home.serve("/here", HttpFixture::Reply(301, {}, {{"Location", "/api?" + row.query}}));

        QUrl away = home.url(QStringLiteral("/away?") + QString::fromLatin1(row.query));
        QUrl here = home.url(QStringLiteral("/here?") + QString::fromLatin1(row.query));
        if (row.userInfo) {
            away.setUserInfo(QStringLiteral("user:pw"));
            here.setUserInfo(QStringLiteral("user:pw"));
        }
        const quint64 failuresBefore = WebClient::passingFailureCount();
        const WebReply moved = getNow(away, {}, row.headers);
        if (credentials) {
            // A redirect refused this way returns unanswered and counts as a failure that may
            // pass, and the other server logs no request at all.
            QVERIFY(!moved.answered);
            QCOMPARE(WebClient::passingFailureCount(), failuresBefore + 1); // never remembered as a miss
            QCOMPARE(elsewhere.requests().size(), 0);
        } else {
            QCOMPARE(moved.body, QByteArray("elsewhere"));
        }

        const WebReply stayed = getNow(here, {}, row.headers);
        QCOMPARE(stayed.body, QByteArray("home"));
        // The last request the home server saw is the redirected hop. It must still carry every
        // header of the original request.
        const HttpFixture::Request followed = home.requests().last();
        QCOMPARE(followed.path, QByteArray("/api"));
        for (const auto &[name, value] : row.headers)
            QCOMPARE(followed.header(name), value);
    }

    // User info is dropped, and the values of key, secret and api_key become REDACTED. The other
    // parameters and their encoding are left as they were.
    void loggableUrlHidesCredentials_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user info") << "https://user:pw@api.example.org/a?q=1"
                                   << "https://api.example.org/a?q=1";
        QTest::newRow("key and secret")
            << "https://api.discogs.com/database/search?q=x&key=K1&secret=S2"
            << "https://api.discogs.com/database/search?q=x&key=REDACTED&secret=REDACTED";
        QTest::newRow("api_key") << "http://ws.audioscrobbler.com/2.0?method=a&api_key=abc&format=json"
                                 << "http://ws.audioscrobbler.com/2.0?method=a&api_key=REDACTED&format=json";
        QTest::newRow("nothing secret") << "https://musicbrainz.org/ws/2/release/?query=a%20b&fmt=json"
                                        << "https://musicbrainz.org/ws/2/release/?query=a%20b&fmt=json";
    }
    void loggableUrlHidesCredentials()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        // Strict mode keeps the parser from quietly repairing the input, so the expected text is
        // compared against the address as written.
        QCOMPARE(WebClient::loggableUrl(QUrl(url, QUrl::StrictMode)), shown);
    }

    void oneNetworkManagerPerThread()
    {
        QNetworkAccessManager *main = WebClient::network();
        // Calling again in the same thread gives back the same manager.
        QCOMPARE(WebClient::network(), main);

        QPointer<QNetworkAccessManager> other;
        QThread *thread = QThread::create([&] { other = WebClient::network(); });
        thread->start();
        QVERIFY(thread->wait(5000));
        delete thread;
        QVERIFY(other != main);
        // QPointer turns null once its object is deleted, which shows that the worker's manager
        // was freed when its thread ended.
        QVERIFY(other.isNull()); // deleted when its thread ended
    }

    void requestFromAWorkerThread()
    {
        HttpFixture server;
        server.serve("/x", HttpFixture::Reply(200, "from the worker"));
        QThread thread;
        // The context object lives in the worker thread, so the request starts there and its
        // continuation runs there, on that thread's manager. It is deleted in that thread when the
        // thread finishes.
        auto *context = new QObject;
        context->moveToThread(&thread);
        connect(&thread, &QThread::finished, context, &QObject::deleteLater);
        thread.start();

        // done is written in the worker and polled by the main thread, so it is atomic. body is
        // read only after done is true.
        std::atomic<bool> done = false;
        QByteArray body;
        QMetaObject::invokeMethod(context, [&, context] {
            WebRequest request;
            request.url = server.url("/x");
            QCoro::connect(WebClient::get(request), context, [&](const WebReply &reply) {
                body = reply.body;
                done = true;
            });
        });
        QTRY_VERIFY(done);
        QCOMPARE(body, QByteArray("from the worker"));
        thread.quit();
        QVERIFY(thread.wait(5000));
    }

    void spacingGivesEachCallerItsTurn()
    {
        // The three tasks start one after another. With a 100ms interval, the first turn is given
        // at once and each later turn comes one interval after the one before. Every time is
        // measured from the shared start, so waiting on the tasks one by one does not change them.
        RequestSpacing spacing(100ms);
        const auto start = std::chrono::steady_clock::now();
        QList<std::chrono::milliseconds> resumed(3);
        std::vector<QCoro::Task<>> callers;
        for (int i = 0; i < 3; ++i) {
            callers.push_back([](RequestSpacing &spacing, auto start,
                                 std::chrono::milliseconds &at) -> QCoro::Task<> {
                co_await spacing.wait();
                at = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           start);
            }(spacing, start, resumed[i]));
        }
        for (auto &caller : callers)
            QCoro::waitFor(std::move(caller));
        QVERIFY(resumed[0] < 100ms); // the first goes at once
        QVERIFY(resumed[1] >= 100ms);
        QVERIFY(resumed[2] >= 200ms);
    }

    // Slots go to the waiting callers in the order of their origins, foreground first; a caller whose
    // hold is let go while it waits leaves without a slot and is told not to send.
    void spacingServesForegroundFirstAndDropsWithdrawnCallers()
    {
        // An hour-long interval holds back every caller after the first, until setInterval frees
        // them.
        RequestSpacing spacing(1h);
        QStringList sent;
        std::vector<QCoro::Task<>> callers;
        const auto call = [&](const QString &name, RequestOrigin origin) {
            callers.push_back([](RequestSpacing &spacing, RequestOrigin origin, QString name,
                                 QStringList &sent) -> QCoro::Task<> {
                const bool go = co_await spacing.wait(origin);
                sent << (go ? name : name + QStringLiteral(" withdrawn"));
            }(spacing, origin, name, sent));
        };
        RequestHold kept;
        auto dropped = std::make_unique<RequestHold>();
        call(QStringLiteral("background 1"), RequestOrigin::background()); // the free slot, at once
        call(QStringLiteral("background 2"), RequestOrigin::background());
        call(QStringLiteral("page left"), dropped->origin());
        call(QStringLiteral("background 3"), RequestOrigin::background());
        call(QStringLiteral("page"), kept.origin());
        QCOMPARE(sent, QStringList{"background 1"});
        // Four callers are still waiting: all of them except the first.
        QCOMPARE(spacing.waitingCount(), 4);

        // Releasing the hold withdraws its caller while it waits. That caller resumes with false
        // and gets no slot.
        dropped.reset();
        // An interval of zero hands out the remaining slots: the kept foreground hold first, then
        // the background callers in the order they came.
        spacing.setInterval(0ms);
        for (auto &caller : callers)
            QCoro::waitFor(std::move(caller));
        // Where the withdrawn caller comes in the list is not fixed, so it is removed before the
        // order of the rest is checked.
        QVERIFY(sent.removeOne(QStringLiteral("page left withdrawn")));
        QCOMPARE(sent, (QStringList{"background 1", "page", "background 2", "background 3"}));
        QCOMPARE(spacing.waitingCount(), 0);
    }

    void endpointOverrides_data()
    {
        QTest::addColumn<QString>("text");
        // An unknown service name, an address that is not a web address, or text without = gives
        // no pairs and a warning. Empty text gives none without a warning.
        QTest::addColumn<int>("accepted"); // -1: none, with a warning
        QTest::newRow("two services")
            << "musicbrainz=http://127.0.0.1:9/,wikipedia=http://127.0.0.1:9/{lang}" << 2;
        QTest::newRow("unknown name ignored") << "nosuch=http://127.0.0.1:9" << -1;
        QTest::newRow("non-web address ignored") << "lrclib=file:///tmp" << -1;
        QTest::newRow("no equals ignored") << "musicbrainz" << -1;
        QTest::newRow("empty") << "" << 0;
    }
    void endpointOverrides()
    {
        QFETCH(QString, text);
        QFETCH(int, accepted);
        // The expected warning must be registered before parsing, or it would fail the test.
        if (accepted < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QUENLARK_ENDPOINTS: ignoring.*"));
        const auto pairs = Endpoints::parseOverrides(text);
        QCOMPARE(pairs.size(), std::max(accepted, 0));
        if (accepted == 2) {
            QCOMPARE(pairs[0].first, Endpoints::Service::MusicBrainz);
            // The trailing slash of the override is dropped.
            QCOMPARE(pairs[0].second, QStringLiteral("http://127.0.0.1:9"));
        }
    }

    void endpointTableDefaultsAndOverride()
    {
        QCOMPARE(Endpoints::base(Endpoints::Service::MusicBrainz), QStringLiteral("https://musicbrainz.org"));
        QCOMPARE(Endpoints::wikipedia("es"), QStringLiteral("https://es.wikipedia.org"));

        Endpoints::setOverride(Endpoints::Service::Wikipedia, "http://127.0.0.1:9/{lang}/");
        QCOMPARE(Endpoints::wikipedia("en"), QStringLiteral("http://127.0.0.1:9/en"));
        Endpoints::clearOverrides();
        QCOMPARE(Endpoints::wikipedia("en"), QStringLiteral("https://en.wikipedia.org"));
    }

    void environmentPointsAServiceElsewhere()
    {
        // This value comes from the environment variable set in initTestCase, with its trailing
        // slash dropped.
        QCOMPARE(Endpoints::base(Endpoints::Service::Lrclib), QStringLiteral("http://127.0.0.1:9/lrclib"));
        Endpoints::setOverride(Endpoints::Service::Lrclib, "http://127.0.0.1:10");
        QCOMPARE(Endpoints::base(Endpoints::Service::Lrclib), QStringLiteral("http://127.0.0.1:10"));
        // After clearOverrides the environment's address comes back rather than the built-in
        // default, so an override from the environment outlasts clearOverrides.
        Endpoints::clearOverrides();
        QCOMPARE(Endpoints::base(Endpoints::Service::Lrclib), QStringLiteral("http://127.0.0.1:9/lrclib"));
    }
};

QUENLARK_TEST_MAIN(WebClientTest)
#include "tst_webclient.moc"
