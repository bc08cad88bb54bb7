// ctest-timeout: 120
#include "core/AppSettings.h"
#include "core/MPDConf.h"
#include "core/MPDConnectionTest.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>

#include <memory>

using Outcome = MPDConnectionTest::Outcome;
using Report = MPDConnectionTest::Report;
using Reply = test::FakeMpd::Reply;

namespace {

// QCoro::waitFor runs an event loop until the coroutine finishes, so each test gets a finished
// Report synchronously.
Report testOn(const QString &host, quint16 port, const AppSettings &settings)
{
    return QCoro::waitFor(MPDConnectionTest::run(host, port, settings));
}

} // namespace

// Lets Outcome be used as a QTest data column.
Q_DECLARE_METATYPE(MPDConnectionTest::Outcome)

class MPDConnectionTestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppSettings> m_settings;

private Q_SLOTS:
    // Runs before each test function: new settings built from an empty MPDConf and a cleared
    // password, so that a password set by one test does not reach the next.
    void init()
    {
        m_settings = std::make_unique<AppSettings>(MPDConf{});
        m_settings->setMpdPassword({});
    }

    void connectsToARealMpd()
    {
        test::RealMpd mpd;
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        const Report report = testOn(mpd.host(), mpd.port(), *m_settings);
        QCOMPARE(report.outcome, Outcome::Connected);
        QCOMPARE(report.text, QStringLiteral("Connected"));
    }

    // The test logs in as the player does: a password the server refuses, also one sent to a server that
    // has none, is no connection, and the refusal says what to do.
    void refusedLoginIsNoConnection_data()
    {
        QTest::addColumn<QString>("serverPassword");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text");
        // The same advice is expected whenever the server rejects a password that was sent,
        // whether it has a password of its own or not.
        const QString clear =
            QStringLiteral("MPD refused access: incorrect password. If this MPD has no password, clear the "
                           "Password field in Settings; otherwise type the right password there.");
        QTest::newRow("password for a server without one")
            << QString() << "s3cret" << Outcome::AccessRefused << clear;
        QTest::newRow("wrong password") << "s3cret"
                                        << "guess" << Outcome::AccessRefused << clear;
        // When no password is sent, the refusal comes from the status command itself, and the text
        // quotes its permission message.
        QTest::newRow("no password where one is needed")
            << "s3cret" << QString() << Outcome::AccessRefused
            << QStringLiteral("MPD refused access: you don't have permission for \"status\". Type this MPD's "
                              "password in the Password field in Settings.");
        QTest::newRow("right password") << "s3cret"
                                        << "s3cret" << Outcome::Connected << QStringLiteral("Connected");
        QTest::newRow("none, and none needed")
            << QString() << QString() << Outcome::Connected << QStringLiteral("Connected");
    }
    void refusedLoginIsNoConnection()
    {
        QFETCH(QString, serverPassword);
        QFETCH(QString, storedPassword);
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        const QString empty = QDir::homePath() + QStringLiteral("/no-music");
        // QDir::mkpath also succeeds when the folder is already there from an earlier row.
        QVERIFY(QDir().mkpath(empty));
        test::RealMpd mpd(test::RealMpd::Options{empty, serverPassword});
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        // Host and port are set to this server's, because the stored password is only sent to the
        // server the settings name (see storedPasswordGoesOnlyToTheStoredServer).
        m_settings->setMpdHost(mpd.host());
        m_settings->setMpdPort(mpd.port());
        m_settings->setMpdPassword(storedPassword);
        const Report report = testOn(mpd.host(), mpd.port(), *m_settings);
        QCOMPARE(report.outcome, outcome);
        QCOMPARE(report.text, text);
    }

    // Each of these replies lacks a "state:" line: an ACK, a bare OK and fields without state all
    // count as an unexpected response.
    void replyWithoutStateIsUnexpected_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("ACK") << QByteArray("ACK [5@0] {status} unknown command \"status\"\n");
        QTest::newRow("empty reply") << QByteArray("OK\n");
        QTest::newRow("no state field") << QByteArray("volume: 100\nOK\n");
    }
    void replyWithoutStateIsUnexpected()
    {
        QFETCH(QByteArray, reply);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), reply);
        const Report report = testOn(fake.host(), fake.port(), *m_settings);
        QCOMPARE(report.outcome, Outcome::UnexpectedResponse);
        QCOMPARE(report.text, QStringLiteral("Unexpected response"));
    }

    // The probe's free port is released again, so nothing listens on it and the connection is
    // refused.
    void closedPortCannotConnect()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const Report report = testOn(QStringLiteral("127.0.0.1"), port, *m_settings);
        QCOMPARE(report.outcome, Outcome::CouldNotConnect);
        QCOMPARE(report.text, QStringLiteral("Could not connect"));
    }

    void silentServerEndsWithinTheBound()
    {
        test::FakeMpd fake;
        fake.setGreeting(Reply::silence());
        QElapsedTimer clock;
        clock.start();
        // A server that never sends its greeting is reported as CouldNotConnect, not as an
        // unexpected response.
        QCOMPARE(testOn(fake.host(), fake.port(), *m_settings).outcome, Outcome::CouldNotConnect);
        // 5 s to read; a test that never ended would hang the wizard's button.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    void storedPasswordGoesOnlyToTheStoredServer()
    {
        test::FakeMpd stored;
        test::FakeMpd typed;
        stored.setReply(QStringLiteral("status"), QByteArray("state: stop\nOK\n"));
        typed.setReply(QStringLiteral("status"), QByteArray("state: stop\nOK\n"));
        m_settings->setMpdHost(stored.host());
        m_settings->setMpdPort(stored.port());
        m_settings->setMpdPassword(QStringLiteral("s3cret"));

        // The password is sent only when host and port are both the stored ones.
        QCOMPARE(testOn(stored.host(), stored.port(), *m_settings).outcome, Outcome::Connected);
        QCOMPARE(testOn(typed.host(), typed.port(), *m_settings).outcome, Outcome::Connected);
        // "localhost" reaches the same fake yet gets no password, as the second recorded
        // connection below shows, so the host is compared as written and not by the address it
        // resolves to.
        QCOMPARE(testOn(QStringLiteral("localhost"), stored.port(), *m_settings).outcome, Outcome::Connected);

        QCOMPARE(stored.connections(),
                 (QList<QStringList>{{QStringLiteral("password \"s3cret\""), QStringLiteral("status")},
                                     {QStringLiteral("status")}}));
        // The other server never sees the password, only the status command.
        QCOMPARE(typed.allLines(), QStringList{QStringLiteral("status")});
    }
};

QUENLARK_TEST_MAIN(MPDConnectionTestTest)
#include "tst_mpdconnectiontest.moc"
