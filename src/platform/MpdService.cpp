/*
 * Starts and stops MPD, either as the user's systemd unit or by running mpd on a configuration
 * file, and confirms the outcome by pinging MPD. start() and stop() both go through change(),
 * which runs four steps in order. way() probes the way on a worker thread, commandFor() turns that
 * way into a program and arguments, runCommand() runs the program on a worker thread and keeps its
 * output for a failure message, and waitUntilAnswering() polls answers() until MPD answers, or
 * stops answering, within the setup's bound. startOwn() first reads the configuration's pid file
 * so that an MPD already running from that file is not started twice.
 */
#include "platform/MpdService.h"

#include "core/MPDClient.h"
#include "core/MPDConfFile.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "core/Teardown.h"
#include "core/WorkPool.h"
#include "platform/MpdOwnership.h"

#include <QFile>

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QtConcurrent>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Process-wide switch read by probeWay(). way() runs probeWay() on a worker thread, so the switch
// is atomic.
std::atomic<bool> directWayPin{false};

const QString unitName = QStringLiteral("mpd.service");

// systemctl answers at once; mpd detaches once its configuration is read and its port bound.
constexpr std::chrono::milliseconds programTimeLimit = 30s;

// Turns a run's status into the first part of a failure message. Stopped and OutputTooLarge both
// fall through to the closing text, e.g. "mpd was stopped".
QString describe(const QString &program, const ProcessRunner::Result &result)
{
    switch (result.status) {
    case ProcessRunner::Status::Exited:
        return QStringLiteral("%1 ended with exit status %2").arg(program).arg(result.exitCode);
    case ProcessRunner::Status::FailedToStart:
        return QStringLiteral("%1 could not be started").arg(program);
    case ProcessRunner::Status::Crashed:
        return QStringLiteral("%1 crashed").arg(program);
    case ProcessRunner::Status::TimedOut:
        return QStringLiteral("%1 did not finish in time").arg(program);
    case ProcessRunner::Status::Stopped:
    case ProcessRunner::Status::OutputTooLarge:
        break;
    }
    return QStringLiteral("%1 was stopped").arg(program);
}

} // namespace

MpdService::MpdService(Setup setup) : m_setup(std::move(setup)) {}

void MpdService::pinDirectWay(bool pinned)
{
    directWayPin.store(pinned);
}

bool MpdService::directWayPinned()
{
    return directWayPin.load();
}

MpdService::Way MpdService::probeWay() const
{
    if (directWayPin.load())
        return Way::Direct;
    if (m_setup.way)
        return *m_setup.way;
    // A systemctl path given in the setup is used before any search; with neither, no unit can be
    // asked about, so the direct way is taken.
    const std::optional<QString> systemctl =
        m_setup.systemctl ? m_setup.systemctl : ProgramFinder::findBinary(QStringLiteral("systemctl"));
    if (!systemctl)
        return Way::Direct;
    // Without a user manager this fails; a manager that lacks the unit says "not-found".
    QByteArray output;
    const QStringList arguments{QStringLiteral("--user"), QStringLiteral("show"),
                                QStringLiteral("--property=LoadState"), QStringLiteral("--value"), unitName};
    // The query runs with a 10 s limit and 4096 as its output bound; any run that does not succeed
    // means the direct way.
    if (!ProcessRunner::capture(*systemctl, arguments, &output, 10s, 4096).succeeded())
        return Way::Direct;
    // Only a LoadState of exactly "loaded" selects the unit; "not-found" or any other answer means
    // the direct way.
    return output.trimmed() == "loaded" ? Way::UserUnit : Way::Direct;
}

QCoro::Task<MpdService::Way> MpdService::way() const
{
    // The worker lambda owns its own copy of the service, so the blocking probe reads no member of
    // this object while the coroutine is suspended.
    const MpdService service = *this;
    QFuture<Way> probe = QtConcurrent::run(workPool(), [service] { return service.probeWay(); });
    co_return co_await probe;
}

Result<MpdService::Command> MpdService::commandFor(Way way, bool starting) const
{
    if (way == Way::UserUnit) {
        const std::optional<QString> systemctl =
            m_setup.systemctl ? m_setup.systemctl : ProgramFinder::findBinary(QStringLiteral("systemctl"));
        if (!systemctl)
            return Failure{QStringLiteral("systemctl was not found.")};
        // Stopping is the default. Starting replaces the arguments with "enable --now" when the
        // setup enables the unit, and with a plain "start" otherwise.
        QStringList arguments{QStringLiteral("--user"), QStringLiteral("stop"), unitName};
        if (starting && m_setup.enableUnit)
            arguments = QStringList{QStringLiteral("--user"), QStringLiteral("enable"),
                                    QStringLiteral("--now"), unitName};
        else if (starting)
            arguments = QStringList{QStringLiteral("--user"), QStringLiteral("start"), unitName};
        return Command{*systemctl, arguments};
    }
    const std::optional<QString> mpd = m_setup.mpd ? m_setup.mpd : ProgramFinder::mpdPath();
    if (!mpd)
        return Failure{QStringLiteral("mpd was not found.")};
    // Checked for both directions, because the start and the --kill stop both take the
    // configuration path as their last argument.
    if (m_setup.confPath.isEmpty())
        return Failure{QStringLiteral("No MPD configuration file to run MPD from.")};
    const QStringList arguments =
        starting ? QStringList{m_setup.confPath} : QStringList{QStringLiteral("--kill"), m_setup.confPath};
    return Command{*mpd, arguments};
}

QCoro::Task<Result<void>> MpdService::runCommand(Command command) const
{
    struct Ran {
        ProcessRunner::Result result;
        QByteArray output;
    };
    QFuture<Ran> run = QtConcurrent::run(workPool(), [command] {
        // What the program says, standard error included, for the reason of a failure; the start of
        // it is enough.
        constexpr qsizetype kept = 16 * 1024;
        Ran ran;
        // Appends only what still fits under the 16 KiB cap. With 16,000 bytes kept, a 1,000-byte
        // chunk adds its first 384 bytes; once the cap is reached, max(0, ...) makes every later
        // chunk add nothing. The callback always returns true.
        const auto keep = [&ran](QByteArrayView chunk) {
            ran.output.append(
                chunk.first(std::min(chunk.size(), std::max<qsizetype>(0, kept - ran.output.size()))));
            return true;
        };
        ran.result = ProcessRunner::run(command.program, command.arguments, keep, programTimeLimit,
                                        ProcessRunner::ErrorOutput::MergeIntoOutput);
        return ran;
    });
    const Ran ran = co_await run;
    // The failure message joins the status text and MPD's own reason, e.g. "mpd ended with exit
    // status 1: <reason>.". reasonFrom() strips trailing dots, so only the dot added here ends the
    // message.
    if (!ran.result.succeeded()) {
        const QString reason = reasonFrom(ran.output);
        co_return Failure{describe(command.program, ran.result) +
                          (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + u'.'};
    }
    co_return Result<void>{};
}

QString MpdService::reasonFrom(const QByteArray &output)
{
    constexpr qsizetype maxLines = 4;
    constexpr qsizetype maxLength = 240;
    const QString prefix = QStringLiteral("exception: ");
    QStringList all;
    QStringList exceptions;
    // Each line is decoded as UTF-8 and trimmed; empty lines are skipped and do not count toward
    // the four kept.
    for (const QByteArray &raw : output.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        // MPD may put a time stamp before it.
        const qsizetype at = line.indexOf(prefix);
        const bool exception = at >= 0;
        if (exception)
            line = line.mid(at + prefix.size());
        // A line over 240 characters keeps its first 239 and gains an ellipsis, making it exactly
        // 240 long.
        if (line.size() > maxLength)
            line = line.left(maxLength - 1) + QChar(0x2026);
        all.append(line);
        if (exception)
            exceptions.append(line);
    }
    QStringList chosen = exceptions.isEmpty() ? all : exceptions;
    if (chosen.size() > maxLines)
        chosen = chosen.mid(chosen.size() - maxLines);
    QString reason = chosen.join(QStringLiteral("; "));
    // Only the end of the joined text loses its dots, so runCommand can add its own; dots inside
    // earlier lines stay.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

std::optional<QString> MpdService::usersOwnConf()
{
    // Returns the detected configuration only when MPDConfFile::isUsersOwn accepts it. No
    // detection, or a rejected file, gives nullopt.
    const std::optional<QString> found = MPDConfFile::detectFromMPDConf().confPath;
    if (found && MPDConfFile::isUsersOwn(*found))
        return found;
    return std::nullopt;
}

QCoro::Task<MpdService::OwnStart> MpdService::startOwn(QString confPath, QString host, quint16 port)
{
    struct Running {
        bool running = false;
        QString pid;
    };
    // On a worker thread, parses the configuration and, when it names a pid_file, asks
    // MpdOwnership whether that pid is an mpd of this configuration. An unreadable file or a
    // missing pid_file counts as not running.
    QFuture<Running> look = QtConcurrent::run(workPool(), [confPath] {
        Running found;
        const std::optional<MPDConf> conf = MPDConfFile::parseMPDConf(confPath);
        if (!conf || !conf->pidFile)
            return found;
        if (const std::optional<qint64> pid = MpdOwnership::processOfConf(*conf->pidFile, confPath)) {
            found.running = true;
            found.pid = QString::number(*pid);
        }
        return found;
    });
    const Running running = co_await look;
    // A running MPD is never started again. If it already answers on host:port it counts as
    // started; otherwise the user is told how to stop it.
    if (running.running) {
        if (co_await answers(host, port))
            co_return OwnStart{OwnStart::Kind::Started, QStringLiteral("MPD started")};
        // The first arg() fills %1 in both places, plus %2 and %3; the second arg() fills %4 with
        // the port.
        co_return OwnStart{
            OwnStart::Kind::RunningElsewhere,
            QStringLiteral("An MPD of %1 is already running (process %2), but not on %3:%4: it still has the "
                           "file's earlier settings. Stop it with \"mpd --kill %1\", then start MPD again.")
                .arg(confPath, running.pid, host)
                .arg(port)};
    }
    // A fresh setup carries only the configuration, host and port. Its way is left empty, so
    // probeWay() may still pick the user unit, and enableUnit keeps its default.
    Setup setup;
    setup.confPath = confPath;
    setup.host = host;
    setup.port = port;
    const Result<void> started = co_await MpdService(setup).start();
    if (started)
        co_return OwnStart{OwnStart::Kind::Started, QStringLiteral("MPD started")};
    co_return OwnStart{OwnStart::Kind::Failed, QStringLiteral("MPD did not start: %1").arg(started.error())};
}

QCoro::Task<Result<void>> MpdService::start() const
{
    return change(true);
}

QCoro::Task<Result<void>> MpdService::stop() const
{
    return change(false);
}

QCoro::Task<Result<void>> MpdService::change(bool starting) const
{
    // The first failure ends the change: no command, a failed run, or MPD's answer not changing
    // within the bound.
    const Way chosen = co_await way();
    const Result<Command> command = commandFor(chosen, starting);
    if (!command)
        co_return Failure{command.error()};
    const Result<void> ran = co_await runCommand(command.value());
    if (!ran)
        co_return ran;
    if (co_await waitUntilAnswering(starting))
        co_return Result<void>{};
    const QString where = QStringLiteral("%1:%2").arg(m_setup.host).arg(m_setup.port);
    if (!starting)
        co_return Failure{QStringLiteral("MPD still answers on %1.").arg(where)};
    // The bound is shown in seconds: the default 10000 ms appears as 10, and 2500 ms as 2.5.
    co_return Failure{QStringLiteral("MPD did not answer on %1 within %2 s.")
                          .arg(where)
                          .arg(m_setup.answerBound.count() / 1000.0)};
}

QCoro::Task<bool> MpdService::answers(QString host, quint16 port)
{
    // Each check uses a new client with the short timeouts 1000 ms and 2000 ms.
    const MPDClient client(host, port, MPDClient::Timeouts{1000ms, 2000ms});
    const QString command = QStringLiteral("ping");
    const MPDClient::Reply reply = co_await client.send(command);
    // A refusal (a server that wants a password) is an answer too.
    co_return !reply.failed();
}

QCoro::Task<bool> MpdService::waitUntilAnswering(bool answering) const
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // MPD is asked at least once, even with a zero bound. Between tries the loop sleeps 100
        // ms, and a false from Teardown::sleepFor ends the wait with false.
        if (co_await answers(m_setup.host, m_setup.port) == answering)
            co_return true;
        if (clock.elapsed() >= m_setup.answerBound.count() || !co_await Teardown::sleepFor(100ms))
            co_return false;
    }
}
