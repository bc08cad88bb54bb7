/*
 * Checks how the shared DatabaseRebuild drives a rescan against a fake MPD. Starting a plan sends
 * "rescan" and then polls "status" until no "updating_db" line comes back. The test then reads the
 * result and, only on success, sees AppNotifications post mpdDatabaseRebuilt. A refused command,
 * an unreachable server or a scan that outlasts the scan bound ends with a failure message naming
 * the step and posts nothing. The same instance serves every test, so settings such as the poll
 * interval and the scan bound carry over from one test to the next.
 */
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "player/DatabaseRebuild.h"
#include "support/EventLoop.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"

#include <QSignalSpy>
#include <QTcpServer>

using namespace std::chrono_literals;

namespace {

// Listening on port 0 makes the system hand out a free port, and closing the probe leaves nothing
// listening there, so a connection to that port is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

RebuildPlan rescanPlan()
{
    // These tests send the default-constructed plan as their rescan; the "rescan" line expected
    // from the fake server shows it takes that way.
    return RebuildPlan{};
}

} // namespace

// The rebuild by rescan, as sent to a server this program cannot stop: a remote one, the system's.
class DatabaseRebuildTest : public QObject {
    Q_OBJECT

    DatabaseRebuild *m_rebuild = DatabaseRebuild::shared();

    // Starts the plan and waits until the rebuild has ended.
    bool runToTheEnd(const RebuildPlan &plan)
    {
        m_rebuild->start(plan);
        // start must set inProgress and clear the previous test's result before it returns, or a
        // stale result would pass for the end of this run.
        if (!m_rebuild->inProgress() || m_rebuild->result())
            return false;
        // Gives the rebuild up to 20000 ms to finish, and it must finish with a result set.
        return QTest::qWaitFor([&] { return !m_rebuild->inProgress(); }, 20000) && m_rebuild->result();
    }

private Q_SLOTS:
    // A 20 ms poll keeps the status loop fast, and it stays in force for every later test because
    // the instance is shared.
    void initTestCase() { m_rebuild->setPollInterval(20ms); }

    void rescanWaitsUntilMpdHasScanned()
    {
        test::FakeMpd mpd;
        test::useMpd(mpd);
        mpd.setReply(QStringLiteral("rescan"), QByteArrayLiteral("updating_db: 7\nOK\n"));
        int statusCount = 0;
        // Only "status" is answered here; the first two polls still report updating_db and the
        // third reports none, so the scan counts as done after exactly three polls.
        mpd.setResponder([&](const QString &line) -> std::optional<test::FakeMpd::Reply> {
            if (line != QLatin1String("status"))
                return std::nullopt;
            ++statusCount;
            const QByteArray scanning =
                statusCount < 3 ? QByteArrayLiteral("updating_db: 7\n") : QByteArray();
            return test::FakeMpd::Reply::text("volume: -1\nstate: stop\n" + scanning + "OK\n");
        });
        std::optional<DatabaseRebuild::Outcome> seenByObserver;
        QObject observer;
        // The lambda reads the result when the notification fires, which shows the result is
        // already set by then.
        connect(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt, &observer,
                [&] { seenByObserver = m_rebuild->result(); });

        QVERIFY(runToTheEnd(rescanPlan()));

        QVERIFY2(m_rebuild->result()->success, qPrintable(m_rebuild->result()->message));
        QCOMPARE(mpd.allLines(), (QStringList{"rescan", "status", "status", "status"}));
        // The notification follows the shown result, once.
        QTRY_VERIFY(seenByObserver.has_value());
        QVERIFY(seenByObserver->success);
    }

    void failuresNameTheStepAndPostNothing_data()
    {
        QTest::addColumn<QByteArray>("rescanReply");
        QTest::addColumn<QByteArray>("statusReply");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        // A refused command comes back as an ACK line; the expected message quotes the command and
        // keeps the server's text after the closing brace.
        QTest::newRow("rescan refused")
            << QByteArray("ACK [4@0] {rescan} you don't have permission for \"rescan\"\n")
            << QByteArray("OK\n") << true
            << "MPD refused \"rescan\": you don't have permission for \"rescan\"";
        QTest::newRow("status refused while waiting")
            << QByteArray("updating_db: 1\nOK\n") << QByteArray("ACK [4@0] {status} no\n") << true
            << "MPD refused \"status\": no";
        // The error text after this prefix comes from the socket, so the test only checks the
        // start of the message.
        QTest::newRow("nobody listening") << QByteArray() << QByteArray() << false << "Could not reach MPD: ";
    }
    void failuresNameTheStepAndPostNothing()
    {
        QFETCH(QByteArray, rescanReply);
        QFETCH(QByteArray, statusReply);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        test::FakeMpd mpd;
        mpd.setReply(QStringLiteral("rescan"), rescanReply);
        mpd.setReply(QStringLiteral("status"), statusReply);
        test::useMpd(mpd);
        if (!reachable)
            AppSettings::shared()->setMpdPort(closedPort());
        QSignalSpy posted(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt);

        QVERIFY(runToTheEnd(rescanPlan()));

        QVERIFY(!m_rebuild->result()->success);
        QVERIFY2(m_rebuild->result()->message.startsWith(message), qPrintable(m_rebuild->result()->message));
        // A later event-loop turn would have carried the notification.
        QVERIFY(test::queuedCallsDelivered());
        QCOMPARE(posted.size(), 0);
    }

    void scanThatNeverEndsIsBounded()
    {
        test::FakeMpd mpd;
        test::useMpd(mpd);
        // Every poll reports a scan still running, so only the scan bound can end the rebuild.
        mpd.setReply(QStringLiteral("status"), QByteArrayLiteral("updating_db: 3\nOK\n"));
        m_rebuild->setScanBound(200ms);
        const bool ended = runToTheEnd(rescanPlan());
        // The default bound goes back before any check, because a failing QVERIFY returns early
        // and would leave later tests with the 200 ms bound.
        m_rebuild->setScanBound(DatabaseRebuild::kDefaultScanBound);
        QVERIFY(ended);
        QVERIFY(!m_rebuild->result()->success);
        QVERIFY2(m_rebuild->result()->message.contains(QStringLiteral("had not finished scanning")),
                 qPrintable(m_rebuild->result()->message));
    }

    void oneRebuildAtATimeAndARefusedPlanDoesNothing()
    {
        test::FakeMpd mpd;
        test::useMpd(mpd);
        // An unanswered rescan keeps the first rebuild in progress while the second start is
        // tried.
        mpd.setReply(QStringLiteral("rescan"), test::FakeMpd::Reply::silence());
        RebuildPlan refused;
        refused.way = RebuildPlan::Way::Refused;
        QSignalSpy changed(m_rebuild, &DatabaseRebuild::changed);
        m_rebuild->start(refused);
        QVERIFY(!m_rebuild->inProgress());
        // A refused plan neither starts a rebuild nor emits changed.
        QCOMPARE(changed.size(), 0);

        m_rebuild->start(rescanPlan());
        m_rebuild->start(rescanPlan());
        QVERIFY(m_rebuild->inProgress());
        // The second start, made while the first is still running, sends nothing more: one line in
        // all and a single changed signal.
        QTRY_COMPARE(mpd.allLines().size(), 1);
        QCOMPARE(changed.size(), 1);
    }
};

QUENLARK_TEST_MAIN(DatabaseRebuildTest)
#include "tst_databaserebuild.moc"
