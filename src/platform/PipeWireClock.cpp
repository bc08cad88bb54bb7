#include "platform/PipeWireClock.h"

#include "core/ProcessRunner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr std::chrono::milliseconds RunLimit{3000};
constexpr qsizetype OutputLimit = 1024 * 1024;

QString socketPath()
{
    QString dir = qEnvironmentVariable("PIPEWIRE_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        return {};
    QString remote = qEnvironmentVariable("PIPEWIRE_REMOTE");
    if (remote.isEmpty())
        remote = QStringLiteral("pipewire-0");
    return dir + QLatin1Char('/') + remote;
}

struct Run {
    int status = -1;
    QByteArray output;
};

Run runMetadataTool(const QStringList &arguments)
{
    Run run;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pw-metadata"));
    if (program.isEmpty())
        return run;
    const ProcessRunner::Result result = ProcessRunner::capture(
        program, QStringList{QStringLiteral("-n"), QStringLiteral("settings")} + arguments, &run.output, RunLimit,
        OutputLimit);
    if (result.status == ProcessRunner::Status::Exited)
        run.status = result.exitCode;
    return run;
}

bool setForceRate(int rate, int *status)
{
    const Run run = runMetadataTool({QStringLiteral("0"), QStringLiteral("clock.force-rate"), QString::number(rate)});
    if (status)
        *status = run.status;
    return run.status == 0;
}

} // namespace

bool PipeWireClock::isRunning()
{
    const QString socket = socketPath();
    return !socket.isEmpty() && QFileInfo::exists(socket)
        && !QStandardPaths::findExecutable(QStringLiteral("pw-metadata")).isEmpty();
}

bool PipeWireClock::forceRate(int rate, int *status)
{
    return setForceRate(rate, status);
}

bool PipeWireClock::release()
{
    return setForceRate(0, nullptr);
}

std::optional<int> PipeWireClock::forcedRate()
{
    const Run run = runMetadataTool({});
    if (run.status != 0)
        return std::nullopt;
    // pw-metadata lists each entry as: update: id:0 key:'clock.force-rate' value:'96000' type:''
    static const QRegularExpression entry(QStringLiteral(R"(key:'clock\.force-rate' value:'(-?\d+)')"));
    const QRegularExpressionMatch match = entry.match(QString::fromUtf8(run.output));
    if (!match.hasMatch())
        return 0;
    return match.captured(1).toInt();
}
