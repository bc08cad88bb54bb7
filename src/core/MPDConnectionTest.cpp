/*
 * Tests whether an MPD server answers at a host and port. It sends one "status" command through
 * MPDClient and sorts the reply into one of four outcomes, each with a short message for the user.
 * The settings overload looks up the saved password for that host and port and then runs the same
 * test.
 */
#include "core/MPDConnectionTest.h"

#include "core/AppSettings.h"
#include "core/MPDAccess.h"
#include "core/MPDClient.h"

#include <chrono>

using namespace std::chrono_literals;

QString MPDConnectionTest::passwordFor(const QString &host, quint16 port, const AppSettings &settings)
{
    return settings.mpdPasswordFor(host, port);
}

// host and password are taken by value because, in a coroutine, reference parameters could dangle
// once it suspends at co_await.
QCoro::Task<MPDConnectionTest::Report> MPDConnectionTest::run(QString host, quint16 port, QString password)
{
    const MPDClient::Timeouts timeouts{3000ms, 5000ms};
    const MPDClient client(
        host, port, [password] { return password; }, timeouts);
    const QString command = QStringLiteral("status");
    const MPDClient::Reply reply = co_await client.send(command);
    if (reply.failed())
        co_return Report{Outcome::CouldNotConnect, QStringLiteral("Could not connect")};
    // A refused password can come with the lines of "status" (a server without a password answers
    // anyone); the player stops at the refusal, and so does the test.
    if (std::optional<QString> refusal = MPDAccess::refusal(reply))
        co_return Report{Outcome::AccessRefused, std::move(*refusal)};
    // A normal MPD status reply carries a "state" line, so a reply without one is reported as
    // unexpected, not as connected.
    if (!MPDClient::parseResponse(reply.lines).contains(QStringLiteral("state")))
        co_return Report{Outcome::UnexpectedResponse, QStringLiteral("Unexpected response")};
    co_return Report{Outcome::Connected, QStringLiteral("Connected")};
}

QCoro::Task<MPDConnectionTest::Report> MPDConnectionTest::run(QString host, quint16 port,
                                                              const AppSettings &settings)
{
    QString password = passwordFor(host, port, settings);
    // The strings are moved into the inner coroutine, which owns its own copies for as long as it
    // runs.
    co_return co_await run(std::move(host), port, std::move(password));
}
