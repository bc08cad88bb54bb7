#include "core/ProcessRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace ProcessRunner {

namespace {

// How long a killed program gets to be reaped.
constexpr int kReapMs = 5000;

// The room asked for the pipe of a program's output: Linux's default limit for an unprivileged process.
constexpr int kPipeBytes = 1024 * 1024;

Result finish(QProcess &process, Status stoppedAs)
{
    process.kill();
    process.waitForFinished(kReapMs);
    return Result{stoppedAs, -1};
}

} // namespace

Result run(const QString &program, const QStringList &arguments, const OutputHandler &onOutput,
           std::chrono::milliseconds timeLimit, ErrorOutput errors)
{
    // QProcess would look a bare name up on PATH; only an explicit path is run.
    if (!QDir::isAbsolutePath(program))
        return Result{Status::FailedToStart, -1};
    QDeadlineTimer deadline(timeLimit);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (errors == ErrorOutput::MergeIntoOutput)
        process.setProcessChannelMode(QProcess::MergedChannels);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardOutput);
#ifdef F_SETPIPE_SZ
    // A program that writes fast (a decoder) would stop every 64 KiB, the pipe's usual room, until this
    // side has read it: the pipe takes the most an unprivileged process may give it, where it may.
    process.setChildProcessModifier([] { (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes); });
#endif
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
        if (process.state() != QProcess::NotRunning)
            return finish(process, Status::TimedOut);
        return Result{Status::FailedToStart, -1};
    }

    for (;;) {
        if (process.bytesAvailable() > 0) {
            const QByteArray chunk = process.readAll();
            if (!onOutput(chunk))
                return finish(process, Status::Stopped);
            continue;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired())
            return finish(process, Status::TimedOut);
        // Returns early when data arrives or the program ends; after the end, QProcess has drained
        // the pipe into its buffer, so the loop hands over the rest before leaving.
        const qint64 remaining = deadline.remainingTime();
        process.waitForReadyRead(remaining < 0 ? -1 : int(qMin<qint64>(remaining, INT_MAX)));
    }

    if (process.exitStatus() == QProcess::CrashExit)
        return Result{Status::Crashed, -1};
    return Result{Status::Exited, process.exitCode()};
}

Result capture(const QString &program, const QStringList &arguments, QByteArray *output,
               std::chrono::milliseconds timeLimit, qsizetype maxBytes)
{
    output->clear();
    bool tooLarge = false;
    Result result = run(
        program, arguments,
        [&](QByteArrayView chunk) {
            if (output->size() + chunk.size() > maxBytes) {
                tooLarge = true;
                return false;
            }
            output->append(chunk);
            return true;
        },
        timeLimit);
    if (tooLarge)
        result.status = Status::OutputTooLarge;
    return result;
}

} // namespace ProcessRunner
