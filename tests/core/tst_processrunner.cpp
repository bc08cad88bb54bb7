/*
 * Tests ProcessRunner's two entry points on real system programs. capture collects standard output
 * into a QByteArray under a time limit and an optional byte bound. run hands output to a handler
 * chunk by chunk and stops the program once the handler returns false. Each call returns a result
 * with a Status and an exit code, and succeeded() holds only for Exited with code 0. Programs are
 * given by absolute path and their arguments reach them without a shell, as the tests below check.
 */
#include "core/ProcessRunner.h"
#include "core/WorkPool.h"
#include "support/TestEnvironment.h"

#include <QtConcurrent>

using namespace std::chrono_literals;
using ProcessRunner::Status;

class ProcessRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A status other than Exited carries exit code -1 in every row.
    void reportsHowTheProgramEnded_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit 0") << "/bin/sh" << QStringList{"-c", "exit 0"} << Status::Exited << 0;
        QTest::newRow("non-zero exit") << "/bin/sh" << QStringList{"-c", "exit 3"} << Status::Exited << 3;
        QTest::newRow("missing program")
            << "/nonexistent/program" << QStringList{} << Status::FailedToStart << -1;
        // The bare name "sh" fails to start even though sh exists, so callers must pass a full
        // path.
        QTest::newRow("not searched on PATH")
            << "sh" << QStringList{"-c", "exit 0"} << Status::FailedToStart << -1;
        // The shell kills itself with SIGKILL, so the program ends by a signal rather than an
        // exit, which is reported as Crashed.
        QTest::newRow("ended by a signal")
            << "/bin/sh" << QStringList{"-c", "kill -9 $$"} << Status::Crashed << -1;
    }
    void reportsHowTheProgramEnded()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(Status, status);
        QFETCH(int, exitCode);
        QByteArray output;
        const auto result = ProcessRunner::capture(program, arguments, &output, 10s);
        QCOMPARE(result.status, status);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.succeeded(), status == Status::Exited && exitCode == 0);
    }

    void passesArgumentsVerbatimWithoutAShell()
    {
        // printf reuses its first argument "%s|" as the format for each remaining argument, so
        // every argument comes back followed by "|". The $, ;, quotes and * coming back unchanged
        // shows that no shell expanded them.
        const QStringList arguments{"%s|", "two words", "$HOME", "a;b", "'q\"", "*"};
        QByteArray output;
        const auto result = ProcessRunner::capture("/usr/bin/printf", arguments, &output, 10s);
        QVERIFY(result.succeeded());
        QCOMPARE(output, QByteArray("two words|$HOME|a;b|'q\"|*|"));
    }

    void givesEmptyInputAndDropsStandardError()
    {
        QByteArray output;
        // cat with no arguments copies standard input: it must see an immediate end of input.
        QVERIFY(ProcessRunner::capture("/bin/cat", {}, &output, 10s).succeeded());
        QCOMPARE(output, QByteArray());
        // The shell writes "err" to standard error and "out" to standard output, and only "out\n"
        // must reach the captured bytes.
        QVERIFY(
            ProcessRunner::capture("/bin/sh", {"-c", "echo err >&2; echo out"}, &output, 10s).succeeded());
        QCOMPARE(output, QByteArray("out\n"));
    }

    void killsAProgramAtItsTimeLimit()
    {
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        // sleep would run 20 s, far past the 300 ms limit. Ending in under 5 s shows the program
        // is killed at its limit rather than waited for.
        const auto result = ProcessRunner::capture("/bin/sleep", {"20"}, &output, 300ms);
        QCOMPARE(result.status, Status::TimedOut);
        QVERIFY2(clock.elapsed() < 5000, "the run must end soon after its limit");
    }

    void streamsLargeOutputInChunks()
    {
        // 64 MiB of output, counted but never held: each chunk stays small.
        qint64 total = 0;
        qsizetype largest = 0;
        // head copies exactly 67108864 = 64 × 1024 × 1024 bytes of zeros. Each chunk is only
        // counted, so memory stays at the size of one chunk.
        const auto result = ProcessRunner::run(
            "/usr/bin/head", {"-c", "67108864", "/dev/zero"},
            [&](QByteArrayView chunk) {
                total += chunk.size();
                largest = qMax(largest, chunk.size());
                // Returning true asks the runner to keep reading.
                return true;
            },
            60s);
        QVERIFY(result.succeeded());
        QCOMPARE(total, qint64(64) * 1024 * 1024);
        QVERIFY2(largest <= 4 * 1024 * 1024, qPrintable(QString::number(largest)));
    }

    // The output's pipe holds far more than its usual 64 KiB: a program writing half a MiB finishes its
    // writing while the handler still holds the first chunk.
    void aFastWriterIsNotHeldByASmallPipe()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The shell gets "sh" as $0 and this path as $1. It creates the file only after head has
        // written all 524288 bytes.
        const QString written = dir.filePath(QStringLiteral("written"));
        bool first = true;
        bool finishedMeanwhile = false;
        const auto result = ProcessRunner::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("head -c 524288 /dev/zero && : > \"$1\""),
             QStringLiteral("sh"), written},
            [&](QByteArrayView) {
                // std::exchange returns the old value and clears the flag, so only the first chunk
                // waits. The wait lasts until the file appears or 30 s pass, and the file can
                // appear only if the whole write fit while this chunk was held.
                if (std::exchange(first, false)) {
                    const QDeadlineTimer bound(30s);
                    while (!QFileInfo::exists(written) && !bound.hasExpired())
                        QThread::msleep(10);
                    finishedMeanwhile = QFileInfo::exists(written);
                }
                return true;
            },
            60s);
        QVERIFY(result.succeeded());
        QVERIFY(finishedMeanwhile);
    }

    void handlerCanStopTheProgram()
    {
        int chunks = 0;
        const auto result = ProcessRunner::run(
            "/usr/bin/yes", {}, [&](QByteArrayView) { return ++chunks < 3; }, 10s);
        QCOMPARE(result.status, Status::Stopped);
        QCOMPARE(chunks, 3);
    }

    void captureRefusesOutputBeyondItsBound()
    {
        QByteArray output;
        // yes writes without end, so the 1000-byte bound must stop it. What was kept must not
        // exceed the bound.
        const auto result = ProcessRunner::capture("/usr/bin/yes", {}, &output, 10s, 1000);
        QCOMPARE(result.status, Status::OutputTooLarge);
        QVERIFY(output.size() <= 1000);
    }

    void runsOnPoolThreads()
    {
        QList<QFuture<QByteArray>> runs;
        for (int i = 0; i < 4; ++i) {
            // Four captures run at once on workPool() threads, each echoing its own index.
            runs << QtConcurrent::run(workPool(), [i] {
                QByteArray output;
                ProcessRunner::capture("/bin/echo", {QString::number(i)}, &output, 10s);
                return output;
            });
        }
        // result() blocks until that run is done. Each output must match its own index, so
        // concurrent runs must not mix their outputs.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(runs[i].result(), QByteArray::number(i) + '\n');
    }
};

QUENLARK_TEST_MAIN(ProcessRunnerTest)
#include "tst_processrunner.moc"
