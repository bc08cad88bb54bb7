// ctest-timeout: 120
#include "core/AppSettings.h"
#include "core/MPDConf.h"
#include "core/MPDConnectionTest.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <memory>

using Outcome = MPDConnectionTest::Outcome;
using Reply = test::FakeMpd::Reply;

class MPDConnectionTestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppSettings> m_settings;

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<AppSettings>(MPDConf{});
        m_settings->setMpdPassword({});
    }

    void connectsToARealMpd()
    {
        test::RealMpd mpd;
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        const Outcome outcome = QCoro::waitFor(MPDConnectionTest::run(mpd.host(), mpd.port(), *m_settings));
        QCOMPARE(outcome, Outcome::Connected);
        QCOMPARE(MPDConnectionTest::text(outcome), QStringLiteral("Connected"));
    }

    void replyWithoutStateIsUnexpected_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("ACK") << QByteArray("ACK [4@0] {status} you don't have permission for \"status\"\n");
        QTest::newRow("empty reply") << QByteArray("OK\n");
        QTest::newRow("no state field") << QByteArray("volume: 100\nOK\n");
    }
    void replyWithoutStateIsUnexpected()
    {
        QFETCH(QByteArray, reply);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), reply);
        const Outcome outcome = QCoro::waitFor(MPDConnectionTest::run(fake.host(), fake.port(), *m_settings));
        QCOMPARE(outcome, Outcome::UnexpectedResponse);
        QCOMPARE(MPDConnectionTest::text(outcome), QStringLiteral("Unexpected response"));
    }

    void closedPortCannotConnect()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const Outcome outcome =
            QCoro::waitFor(MPDConnectionTest::run(QStringLiteral("127.0.0.1"), port, *m_settings));
        QCOMPARE(outcome, Outcome::CouldNotConnect);
        QCOMPARE(MPDConnectionTest::text(outcome), QStringLiteral("Could not connect"));
    }

    void silentServerEndsWithinTheBound()
    {
        test::FakeMpd fake;
        fake.setGreeting(Reply::silence());
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = QCoro::waitFor(MPDConnectionTest::run(fake.host(), fake.port(), *m_settings));
        QCOMPARE(outcome, Outcome::CouldNotConnect);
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

        QCOMPARE(QCoro::waitFor(MPDConnectionTest::run(stored.host(), stored.port(), *m_settings)),
                 Outcome::Connected);
        QCOMPARE(QCoro::waitFor(MPDConnectionTest::run(typed.host(), typed.port(), *m_settings)),
                 Outcome::Connected);
        QCOMPARE(
            QCoro::waitFor(MPDConnectionTest::run(QStringLiteral("localhost"), stored.port(), *m_settings)),
            Outcome::Connected);

        QCOMPARE(stored.connections(),
                 (QList<QStringList>{{QStringLiteral("password \"s3cret\""), QStringLiteral("status")},
                                     {QStringLiteral("status")}}));
        QCOMPARE(typed.allLines(), QStringList{QStringLiteral("status")});
    }
};

QUENLARK_TEST_MAIN(MPDConnectionTestTest)
#include "tst_mpdconnectiontest.moc"
