// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/MPDConfFile.h"
#include "core/ProgramFinder.h"
#include "platform/MpdService.h"
#include "player/DatabaseRebuild.h"
#include "support/FreePort.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>

#include <sys/types.h>

using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// One command on a fresh connection; the reply's lines, empty when MPD does not answer.
QStringList command(quint16 port, const QString &line)
{
    const MPDClient client(QStringLiteral("127.0.0.1"), port, MPDClient::Timeouts{1000ms, 5000ms});
    return QCoro::waitFor(client.send(line)).lines;
}

bool scanned(quint16 port)
{
    const QStringList status = command(port, QStringLiteral("status"));
    return !status.isEmpty() && status.filter(QStringLiteral("updating_db:")).isEmpty();
}

} // namespace

// Which MPD a database rebuild may stop: the user's configuration (at the path the program detects)
// runs a daemonised MPD that the settings point at; its pid file is then made to name another process.
class RebuildOwnershipTest : public QObject {
    Q_OBJECT

    QString m_mpdProgram;
    QString m_conf;
    QString m_state;
    quint16 m_port = 0;
    qint64 m_pid = 0;
    QTemporaryDir m_scratch;

    QString pidFile() const { return m_state + QStringLiteral("/pid"); }

    // A configuration of an MPD of this user: its own files under `state`, the pid file given.
    static QByteArray configuration(const QString &state, const QString &pidFile, quint16 port)
    {
        QStringList lines;
        const auto setting = [&](const char *key, const QString &value) {
            lines << QStringLiteral("%1 \"%2\"").arg(QLatin1String(key), value);
        };
        setting("music_directory", test::musicLibrary());
        setting("db_file", state + QStringLiteral("/database"));
        setting("sticker_file", state + QStringLiteral("/sticker.sql"));
        setting("pid_file", pidFile);
        setting("state_file", state + QStringLiteral("/state"));
        setting("log_file", state + QStringLiteral("/log"));
        setting("bind_to_address", QStringLiteral("127.0.0.1"));
        setting("port", QString::number(port));
        setting("auto_update", QStringLiteral("no"));
        setting("zeroconf_enabled", QStringLiteral("no"));
        lines << QStringLiteral("audio_output {\n  type \"null\"\n  name \"Null\"\n}");
        return (lines.join(u'\n') + u'\n').toUtf8();
    }

    // Runs the rebuild the survey plans; the plan's way.
    RebuildPlan::Way rebuild()
    {
        const RebuildPlan plan = QCoro::waitFor(DatabaseRebuild::shared()->survey(false));
        DatabaseRebuild::shared()->start(plan);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!DatabaseRebuild::shared()->inProgress(), test::kProcessWait); }();
        const std::optional<DatabaseRebuild::Outcome> outcome = DatabaseRebuild::shared()->result();
        [&] {
            QVERIFY(outcome);
            QVERIFY2(outcome->success, qPrintable(outcome->message));
        }();
        return plan.way;
    }

private Q_SLOTS:
    void initTestCase()
    {
        MpdService::pinDirectWay(true);
        DatabaseRebuild::shared()->setPollInterval(50ms);
        const std::optional<QString> mpd = ProgramFinder::mpdPath();
        QVERIFY2(mpd, "mpd is not installed");
        m_mpdProgram = *mpd;
        QVERIFY(!test::musicLibrary().isEmpty());
        m_state = QDir::homePath() + QStringLiteral("/.mpd");
        m_conf = MPDConfFile::installedMPDConfPath();
        QVERIFY(QDir().mkpath(m_state));
        QVERIFY(QDir().mkpath(QFileInfo(m_conf).path()));
        m_port = test::freePort();
        QVERIFY(writeFile(m_conf, configuration(m_state, pidFile(), m_port)));
        QCOMPARE(QProcess::execute(m_mpdProgram, {m_conf}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(m_port), test::kProcessWait);
        m_pid = readAll(pidFile()).toLongLong();
        QVERIFY(alive(m_pid));
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(m_port);
    }

    void cleanupTestCase()
    {
        if (alive(m_pid))
            ::kill(pid_t(m_pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(m_pid), test::kProcessWait);
    }

    void cleanup() { QVERIFY(writeFile(pidFile(), QByteArray::number(m_pid) + '\n')); }

    // The configuration's own MPD, named by its pid file, is stopped and started again.
    void ourMpdIsRebuiltFromItsFile()
    {
        const RebuildPlan plan = QCoro::waitFor(DatabaseRebuild::shared()->survey(false));
        QCOMPARE(plan.way, RebuildPlan::Way::Direct);
    }

    // Two configurations that share one pid file: the other MPD wrote it last. It is left running, and
    // ours re-reads its files instead of being restarted.
    void aPidFileNamingAnotherMpdTakesTheRescanWay()
    {
        const QString state = m_scratch.filePath(QStringLiteral("other"));
        const QString conf = m_scratch.filePath(QStringLiteral("other.conf"));
        const quint16 port = test::freePort();
        QVERIFY(QDir().mkpath(state));
        QVERIFY(writeFile(conf, configuration(state, pidFile(), port)));
        QCOMPARE(QProcess::execute(m_mpdProgram, {conf}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(port), test::kProcessWait);
        const qint64 other = readAll(pidFile()).toLongLong();
        QVERIFY(other != m_pid && alive(other));

        QCOMPARE(rebuild(), RebuildPlan::Way::Rescan);
        QVERIFY(alive(other));
        QVERIFY(!command(port, QStringLiteral("status")).isEmpty());
        QVERIFY(alive(m_pid));
        QVERIFY(QFile::exists(m_state + QStringLiteral("/database")));

        QCOMPARE(QProcess::execute(m_mpdProgram, {QStringLiteral("--kill"), conf}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!alive(other), test::kProcessWait);
    }

    // A process called "mpd" that even names the configuration, but runs another program: left alone.
    void aProcessCalledMpdThatIsNotMpdIsLeftAlone()
    {
        const QString decoy = m_scratch.filePath(QStringLiteral("mpd"));
        QFile::remove(decoy);
        QVERIFY(QFile::copy(ProgramFinder::findBinary(QStringLiteral("sh")).value_or(QString()), decoy));
        QVERIFY(QFile::setPermissions(decoy, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QProcess process;
        // Waits for a line on its input, which never comes.
        process.start(decoy, {QStringLiteral("-c"), QStringLiteral("read line"), m_conf});
        QVERIFY(process.waitForStarted());
        QVERIFY(writeFile(pidFile(), QByteArray::number(process.processId()) + '\n'));

        QCOMPARE(rebuild(), RebuildPlan::Way::Rescan);
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(alive(m_pid));

        process.kill();
        QVERIFY(process.waitForFinished());
    }
};

QUENLARK_TEST_MAIN(RebuildOwnershipTest)
#include "tst_rebuildownership.moc"
