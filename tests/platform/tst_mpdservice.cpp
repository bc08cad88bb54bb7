/*
 * Tests how MpdService chooses between the systemd user unit and a direct start of MPD, and how it
 * starts, stops and reports failures. Shell scripts written by script stand in for systemctl and
 * mpd, and each logs its arguments, one line per call, for calls to read back. test::FakeMpd plays
 * a server that answers, and closedPort gives a port where nothing does. pinDirectWay is
 * process-wide state, so cleanup resets it after each test and deletes the logs, leaving each test
 * only its own calls.
 */
#include "platform/MpdService.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

using Way = MpdService::Way;

namespace {

// A stand-in program: a shell script that appends its arguments to `log`, prints `output` and exits
// with `status`.
QString script(const QTemporaryDir &dir, const QString &name, const QString &output, int status)
{
    // The log sits next to the script, so calls can find it from the name alone.
    const QString path = dir.filePath(name);
    const QString log = dir.filePath(name + QStringLiteral(".log"));
    QFile file(path);
    // An empty path is returned when the script cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // output lands inside single quotes as printf's format, so the two characters backslash and n
    // in the test data print a newline; log and output fill %1 and %2 in one pass before the
    // status fills %3.
    file.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nprintf '%2'\nexit %3\n")
                   .arg(log, output)
                   .arg(status)
                   .toUtf8());
    file.close();
    // The owner execute bit lets QProcess run the script directly through its #! line.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList calls(const QTemporaryDir &dir, const QString &name)
{
    QFile file(dir.filePath(name + QStringLiteral(".log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, and a missing log means no
    // calls, giving an empty list.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Listens on an ephemeral localhost port and closes it again, so nothing listens there; 0 is
// returned if listening fails.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class MpdServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanup()
    {
        // Rows and tests set the pin themselves; resetting it here keeps one test's pin from
        // deciding the next test's way.
        MpdService::pinDirectWay(false);
        QFile::remove(m_dir.filePath(QStringLiteral("systemctl.log")));
        QFile::remove(m_dir.filePath(QStringLiteral("mpd.log")));
    }

    // Each row gives what systemctl prints, its exit status, whether the direct way is pinned, the
    // way expected, and whether systemctl must have been queried.
    void choosesTheWay_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("asked");
        QTest::newRow("user manager knows the unit") << "loaded\\n" << 0 << false << Way::UserUnit << true;
        QTest::newRow("user manager lacks the unit") << "not-found\\n" << 0 << false << Way::Direct << true;
        // Exit status 1 with no output stands for a session without a user manager: the direct
        // way, after one query.
        QTest::newRow("no user manager") << "" << 1 << false << Way::Direct << true;
        // When pinned, systemctl is never run, even though it would answer that the unit is
        // loaded.
        QTest::newRow("direct way pinned") << "loaded\\n" << 0 << true << Way::Direct << false;
    }
    void choosesTheWay()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, pinned);
        QFETCH(Way, way);
        QFETCH(bool, asked);
        MpdService::pinDirectWay(pinned);
        MpdService::Setup setup;
        setup.systemctl = script(m_dir, QStringLiteral("systemctl"), answer, status);
        QCOMPARE(QCoro::waitFor(MpdService(setup).way()), way);
        // When asked, systemctl gets exactly one LoadState query for mpd.service.
        const QStringList expected =
            asked ? QStringList{QStringLiteral("--user show --property=LoadState --value mpd.service")}
                  : QStringList{};
        QCOMPARE(calls(m_dir, QStringLiteral("systemctl")), expected);
    }

    void startsTheUserUnitAndWaitsForAnAnswer()
    {
        test::FakeMpd answering;
        MpdService::Setup setup;
        setup.systemctl = script(m_dir, QStringLiteral("systemctl"), QStringLiteral("loaded\\n"), 0);
        setup.host = answering.host();
        setup.port = answering.port();
        // With the unit loaded and enableUnit left at its default, start runs enable --now;
        // FakeMpd having received lines shows that start reached the server before succeeding.
        const Result<void> started = QCoro::waitFor(MpdService(setup).start());
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QCOMPARE(calls(m_dir, QStringLiteral("systemctl")).last(),
                 QStringLiteral("--user enable --now mpd.service"));
        QVERIFY(!answering.allLines().isEmpty());
    }

    void aNamedWayIsTakenWithoutAskingAndTheUnitStartedPlainly()
    {
        test::FakeMpd answering;
        MpdService::Setup setup;
        setup.systemctl = script(m_dir, QStringLiteral("systemctl"), QStringLiteral("not-found\\n"), 0);
        setup.host = answering.host();
        setup.port = answering.port();
        // With the way named, no LoadState query is made even though systemctl would answer
        // not-found, and enableUnit false turns enable --now into a plain start.
        setup.way = Way::UserUnit;
        setup.enableUnit = false;
        const Result<void> started = QCoro::waitFor(MpdService(setup).start());
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QCOMPARE(calls(m_dir, QStringLiteral("systemctl")),
                 QStringList{QStringLiteral("--user start mpd.service")});
    }

    void startsAndStopsDirectlyFromTheConfiguration()
    {
        // Pinned to the direct way, so setup.systemctl is left unset and never run.
        MpdService::pinDirectWay(true);
        test::FakeMpd answering;
        MpdService::Setup setup;
        setup.mpd = script(m_dir, QStringLiteral("mpd"), {}, 0);
        setup.confPath = QStringLiteral("/home/someone/.config/mpd/mpd.conf");
        setup.host = answering.host();
        setup.port = answering.port();
        const Result<void> started = QCoro::waitFor(MpdService(setup).start());
        QVERIFY2(started.ok(), qPrintable(started.error()));
        QCOMPARE(calls(m_dir, QStringLiteral("mpd")), QStringList{setup.confPath});

        // Stopping waits for MPD to go quiet: a closed port is quiet at once.
        setup.port = closedPort();
        const Result<void> stopped = QCoro::waitFor(MpdService(setup).stop());
        QVERIFY2(stopped.ok(), qPrintable(stopped.error()));
        // Stopping runs mpd with --kill and the same configuration.
        QCOMPARE(calls(m_dir, QStringLiteral("mpd")).last(), QStringLiteral("--kill ") + setup.confPath);
    }

    void failuresSayWhichStepFailed()
    {
        MpdService::pinDirectWay(true);
        MpdService::Setup setup;
        setup.confPath = m_dir.filePath(QStringLiteral("mpd.conf"));
        setup.host = QStringLiteral("127.0.0.1");
        setup.port = closedPort();
        // Limits how long start waits for an answer, so the silent case below ends after about 300
        // ms.
        setup.answerBound = std::chrono::milliseconds(300);

        // Three failures in turn, each named by its step: mpd exits with status 1, mpd exits 0 but
        // nothing answers, and stop while a server still answers.
        setup.mpd = script(m_dir, QStringLiteral("mpd"), {}, 1);
        const Result<void> refused = QCoro::waitFor(MpdService(setup).start());
        QVERIFY(!refused.ok());
        QVERIFY2(refused.error().contains(QStringLiteral("exit status 1")), qPrintable(refused.error()));

        setup.mpd = script(m_dir, QStringLiteral("mpd"), {}, 0);
        const Result<void> silent = QCoro::waitFor(MpdService(setup).start());
        QVERIFY(!silent.ok());
        QVERIFY2(silent.error().contains(QStringLiteral("did not answer")), qPrintable(silent.error()));

        // FakeMpd keeps answering on its port, so stop reports that MPD still answers.
        test::FakeMpd stillThere;
        setup.port = stillThere.port();
        const Result<void> notStopped = QCoro::waitFor(MpdService(setup).stop());
        QVERIFY(!notStopped.ok());
        QVERIFY2(notStopped.error().contains(QStringLiteral("still answers")),
                 qPrintable(notStopped.error()));
    }

    void refusalCarriesMpdsOwnReason_data()
    {
        QTest::addColumn<QString>("said");   // what the stand-in prints on its standard error
        QTest::addColumn<QString>("reason"); // what follows "ended with exit status 1"
        // When standard error has an exception line, only the text after "exception" becomes the
        // reason; earlier notes are dropped.
        QTest::newRow("its exception, not its notes")
            << "decoder: Decoder plugin 'wildmidi' is unavailable\nexception: Failed to listen on localhos "
               "(line 5); "
               "Failed to resolve 'localhos':'6600': Name or service not known\n"
            << ": Failed to listen on localhos (line 5); Failed to resolve 'localhos':'6600': Name or "
               "service not known.";
        QTest::newRow("time-stamped exception") << "Dec 15 22:34 : exception: Failed to resolve 'localhos'\n"
                                                << ": Failed to resolve 'localhos'.";
        // Without an exception line, the last four lines are joined with "; ": of five lines,
        // "one" is left out.
        QTest::newRow("no exception: its last four lines") << "one\ntwo\nthree\nfour\nfive\n"
                                                           << ": two; three; four; five.";
        // A 300-character line is cut to 239 characters plus an ellipsis, before the closing full
        // stop.
        QTest::newRow("a long line is cut")
            << QString(300, u'x') + u'\n' << ": " + QString(239, u'x') + QChar(0x2026) + u'.';
        // With nothing printed, the message ends with the full stop alone.
        QTest::newRow("silent") << ""
                                << ".";
    }
    void refusalCarriesMpdsOwnReason()
    {
        QFETCH(QString, said);
        QFETCH(QString, reason);
        MpdService::pinDirectWay(true);
        MpdService::Setup setup;
        setup.confPath = m_dir.filePath(QStringLiteral("mpd.conf"));
        setup.host = QStringLiteral("127.0.0.1");
        setup.port = closedPort();
        const QString mpd = m_dir.filePath(QStringLiteral("loud-mpd"));
        QFile file(mpd);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // printf '%s' prints REASON literally to standard error, so quotes and newlines in the row
        // reach MpdService unchanged.
        file.write("#!/bin/sh\nprintf '%s' \"$REASON\" >&2\nexit 1\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setup.mpd = mpd;
        // The started script inherits REASON from the environment; unsetting it afterwards keeps
        // it away from later rows.
        qputenv("REASON", said.toUtf8());
        const Result<void> refused = QCoro::waitFor(MpdService(setup).start());
        qunsetenv("REASON");
        QVERIFY(!refused.ok());
        // The message is the program path, "ended with exit status 1", then the reason from the
        // row.
        QCOMPARE(refused.error(), mpd + QStringLiteral(" ended with exit status 1") + reason);
    }

    void anMpdOfTheFileIsNeverStartedTwice()
    {
        MpdService::pinDirectWay(true);
        // A running program of this user, started with the file and named by its pid_file.
        const QString sleeper = m_dir.filePath(QStringLiteral("running/mpd"));
        QVERIFY(QDir().mkpath(QFileInfo(sleeper).path()));
        // A copy of sh named mpd, so the running process has that program name while it only
        // sleeps.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sh")), sleeper));
        const QString pidFile = m_dir.filePath(QStringLiteral("running/pid"));
        const QString conf = m_dir.filePath(QStringLiteral("running/mpd.conf"));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // pid_file in the configuration is how startOwn finds the process already started with
        // this file.
        file.write(
            QStringLiteral("music_directory \"%1\"\npid_file \"%2\"\n").arg(m_dir.path(), pidFile).toUtf8());
        file.close();
        QProcess running;
        // With sh -c, conf becomes the script's $0, so the configuration path appears on the
        // process's command line.
        running.start(sleeper, {QStringLiteral("-c"), QStringLiteral("sleep 60; true"), conf});
        QVERIFY(running.waitForStarted());
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::WriteOnly));
        // The running copy's pid is written as one newline-ended line, as the pid_file.
        pid.write(QByteArray::number(running.processId()) + '\n');
        pid.close();

        // It answers where it is asked for: it counts as started.
        test::FakeMpd answering;
        // FakeMpd answers at the asked host and port, so startOwn counts the running process as
        // started and reports "MPD started".
        const MpdService::OwnStart here =
            QCoro::waitFor(MpdService::startOwn(conf, answering.host(), answering.port()));
        QVERIFY2(here.started(), qPrintable(here.text));
        QCOMPARE(here.text, QStringLiteral("MPD started"));

        // It does not: it still runs with the file's earlier settings, and the user is told so.
        const quint16 elsewhere = closedPort();
        // Nothing answers at a closed port, so the result is RunningElsewhere, and its text names
        // the pid and the address asked for.
        const MpdService::OwnStart there =
            QCoro::waitFor(MpdService::startOwn(conf, QStringLiteral("127.0.0.1"), elsewhere));
        QCOMPARE(there.kind, MpdService::OwnStart::Kind::RunningElsewhere);
        QVERIFY2(there.text.contains(QStringLiteral("already running (process %1)").arg(running.processId())),
                 qPrintable(there.text));
        QVERIFY2(there.text.contains(QStringLiteral("127.0.0.1:%1").arg(elsewhere)), qPrintable(there.text));
        // Kills and reaps the sleeper so it does not outlive the test.
        running.kill();
        running.waitForFinished();
    }
};

QUENLARK_TEST_MAIN(MpdServiceTest)
#include "tst_mpdservice.moc"
