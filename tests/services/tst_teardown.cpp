#include "core/MPDClient.h"
#include "core/Teardown.h"
#include "core/WorkPool.h"
#include "platform/MpdService.h"
#include "services/ArtworkServer.h"
#include "services/RequestSpacing.h"
#include "services/WebClient.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Accepts connections and never answers them, as a server that hangs would.
class SilentServer : public QTcpServer {
public:
    explicit SilentServer(QObject *parent) : QTcpServer(parent) { listen(QHostAddress::LocalHost, 0); }
    int accepted() const { return int(findChildren<QTcpSocket *>().size()); }
};

// Closes every connection as it comes, as a port where MPD is still starting would.
class ClosingServer : public QTcpServer {
public:
    explicit ClosingServer(QObject *parent) : QTcpServer(parent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++m_accepted;
                socket->close();
                socket->deleteLater();
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
    int accepted() const { return m_accepted; }

private:
    int m_accepted = 0;
};

// Whether something listens on 127.0.0.1:port; asks the system itself, so it needs no application object.
bool listens(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Runs `task` to its end and keeps what it gave; `ended` tells whether it has.
template <typename T> struct Outcome {
    std::optional<T> value;
    bool ended() const { return value.has_value(); }
};

template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    outcome->value = co_await std::move(task);
}

} // namespace

class TeardownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every wait still suspended when the application object goes (an MPD reply, a web reply, a turn for a
    // web service, a pause, work on the pool, a started MPD awaited) ends then, as a failure, so the
    // coroutines awaiting it finish and free what they hold instead of staying suspended to the end of the
    // process. The artwork server's listener goes too, and its port is free.
    void waitsEndWhenTheApplicationGoes()
    {
        static int argc = 1;
        static char name[] = "tst_teardown";
        static char *argv[] = {name, nullptr};
        auto app = std::make_unique<QCoreApplication>(argc, argv);
        auto *mpd = new SilentServer(app.get());
        auto *web = new SilentServer(app.get());
        RequestSpacing spacing(1h);

        auto mpdReply = std::make_shared<Outcome<MPDClient::Reply>>();
        keep(MPDClient(QStringLiteral("127.0.0.1"), mpd->serverPort()).send(QStringLiteral("status")),
             mpdReply);
        auto webReply = std::make_shared<Outcome<WebReply>>();
        WebRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(web->serverPort()));
        keep(WebClient::get(request), webReply);
        auto firstTurn = std::make_shared<Outcome<bool>>();
        keep(spacing.wait(), firstTurn);
        QVERIFY(firstTurn->ended() && *firstTurn->value); // the service was free
        auto secondTurn = std::make_shared<Outcome<bool>>();
        keep(spacing.wait(), secondTurn);
        auto pause = std::make_shared<Outcome<bool>>();
        keep(Teardown::sleepFor(1h), pause);
        auto work = std::make_shared<Outcome<int>>();
        keep(
            []() -> QCoro::Task<int> {
                co_return co_await Teardown::FutureWait(QtConcurrent::run(workPool(), [] {
                    QThread::msleep(200);
                    return 7;
                }));
            }(),
            work);
        // Starting MPD: the program ran, and MPD is looked for again after a pause until it answers.
        MpdService::pinDirectWay(true);
        auto *starting = new ClosingServer(app.get());
        MpdService::Setup setup;
        setup.mpd = QStandardPaths::findExecutable(QStringLiteral("true"));
        setup.confPath = QStringLiteral("/nowhere/mpd.conf");
        setup.host = QStringLiteral("127.0.0.1");
        setup.port = starting->serverPort();
        setup.answerBound = 1h;
        const MpdService service(setup);
        auto mpdStart = std::make_shared<Outcome<Result<void>>>();
        keep(service.start(), mpdStart);

        // The artwork server, once started, goes with the application object and lets go of its port.
        auto *artwork = new ArtworkServer(0, app.get());
        QVERIFY(artwork->serve(QStringLiteral("/nowhere/cover.jpg")).ok());
        const auto artworkPort = quint16(QUrl(artwork->serverAddress()).port());
        QVERIFY(listens(artworkPort));

        QTRY_COMPARE(mpd->accepted(), 1);
        QTRY_COMPARE(web->accepted(), 1);
        QCOMPARE(spacing.waitingCount(), 1);
        QTRY_VERIFY(starting->accepted() >= 2);
        QVERIFY(!mpdReply->ended() && !webReply->ended() && !secondTurn->ended() && !pause->ended() &&
                !mpdStart->ended());
        QVERIFY(!Teardown::started());

        app.reset();

        QVERIFY(Teardown::started());
        QVERIFY(mpdReply->ended());
        QVERIFY(mpdReply->value->failed());
        QCOMPARE(mpdReply->value->failure->kind, MPDClient::Failure::Kind::Closed);
        QVERIFY(webReply->ended());
        QVERIFY(!webReply->value->answered);
        QVERIFY(secondTurn->ended());
        QVERIFY(!*secondTurn->value);
        QVERIFY(pause->ended());
        QVERIFY(!*pause->value);
        QVERIFY(work->ended());
        QCOMPARE(*work->value, 7);
        QVERIFY(mpdStart->ended());
        QVERIFY(!mpdStart->value->ok());
        QVERIFY(!listens(artworkPort));

        // A wait that starts afterwards ends at once.
        auto late = std::make_shared<Outcome<bool>>();
        keep(Teardown::sleepFor(1h), late);
        QVERIFY(late->ended());
    }
};

int main(int argc, char *argv[])
{
    // The test makes and ends the application object itself.
    test::TestEnvironment environment;
    TeardownTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_teardown.moc"
