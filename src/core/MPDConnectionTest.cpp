#include "core/MPDConnectionTest.h"

#include "core/AppSettings.h"
#include "core/MPDClient.h"

#include <chrono>

using namespace std::chrono_literals;

QString MPDConnectionTest::passwordFor(const QString &host, quint16 port, const AppSettings &settings)
{
    return settings.mpdPasswordFor(host, port);
}

QCoro::Task<MPDConnectionTest::Outcome> MPDConnectionTest::run(QString host, quint16 port, QString password)
{
    const MPDClient::Timeouts timeouts{3000ms, 5000ms};
    const MPDClient client(
        host, port, [password] { return password; }, timeouts);
    const QString command = QStringLiteral("status");
    const MPDClient::Reply reply = co_await client.send(command);
    if (reply.failed())
        co_return Outcome::CouldNotConnect;
    if (!MPDClient::parseResponse(reply.lines).contains(QStringLiteral("state")))
        co_return Outcome::UnexpectedResponse;
    co_return Outcome::Connected;
}

QCoro::Task<MPDConnectionTest::Outcome> MPDConnectionTest::run(QString host, quint16 port,
                                                               const AppSettings &settings)
{
    QString password = passwordFor(host, port, settings);
    co_return co_await run(std::move(host), port, std::move(password));
}

QString MPDConnectionTest::text(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Connected:
        return QStringLiteral("Connected");
    case Outcome::UnexpectedResponse:
        return QStringLiteral("Unexpected response");
    case Outcome::CouldNotConnect:
        break;
    }
    return QStringLiteral("Could not connect");
}
