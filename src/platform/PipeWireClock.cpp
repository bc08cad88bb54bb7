/*
 * Reads and sets PipeWire's forced graph rate by running pw-metadata on the settings metadata.
 * Each run is bounded by RunLimit and OutputLimit. forceRate and release hold the Ownership mutex
 * across their read through forcedRate and their write through setForceRate, so no other call in
 * this process can change the rate between the two. Ownership keeps the rate last set here and the
 * rate it displaced. release writes the displaced rate back only while the live rate still equals
 * the recorded one.
 */
#include "platform/PipeWireClock.h"

#include "core/ProcessRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <mutex>

namespace {

constexpr std::chrono::milliseconds RunLimit{3000};
constexpr qsizetype OutputLimit = 1024 * 1024;

// Uses PIPEWIRE_RUNTIME_DIR, else XDG_RUNTIME_DIR, joined with PIPEWIRE_REMOTE or else pipewire-0.
// With only XDG_RUNTIME_DIR=/run/user/1000 set, the result is /run/user/1000/pipewire-0. The
// result is empty when neither directory variable is set.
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
        program, QStringList{QStringLiteral("-n"), QStringLiteral("settings")} + arguments, &run.output,
        RunLimit, OutputLimit);
    // Only a normal exit reports a code; a run that did not start, timed out or crashed keeps -1.
    if (result.status == ProcessRunner::Status::Exited)
        run.status = result.exitCode;
    return run;
}

bool setForceRate(int rate, int *status)
{
    const Run run =
        runMetadataTool({QStringLiteral("0"), QStringLiteral("clock.force-rate"), QString::number(rate)});
    if (status)
        *status = run.status;
    return run.status == 0;
}

// What this process forced, and what it replaced; guarded by the mutex, which also keeps the runs of
// pw-metadata in order.
struct Ownership {
    QMutex mutex;
    std::optional<int> forced; // the rate this process set, while it may still be in effect
    int replaced = 0;          // the rate forced before it; 0: none
};

Ownership &ownership()
{
    static Ownership state;
    return state;
}

void releaseWhenQuitting()
{
    static std::once_flag once;
    // The connection is attempted once per process. If no QCoreApplication exists at the first
    // successful forceRate, release is never hooked to quitting.
    std::call_once(once, [] {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, app, [] { PipeWireClock::release(); }, Qt::DirectConnection);
    });
}

} // namespace

bool PipeWireClock::isRunning()
{
    const QString socket = socketPath();
    return !socket.isEmpty() && QFileInfo::exists(socket) &&
           !QStandardPaths::findExecutable(QStringLiteral("pw-metadata")).isEmpty();
}

bool PipeWireClock::forceRate(int rate, int *status)
{
    Ownership &state = ownership();
    const QMutexLocker lock(&state.mutex);
    // The rate in effect is someone else's unless it is still the one this process set.
    const int current = forcedRate().value_or(0);
    // Example: this process forced 96000 over 44100, so replaced is 44100. Forcing 48000 while
    // 96000 is still live keeps 44100. If another program set 88200 in the meantime, 88200 becomes
    // the rate release will restore. A failed read counts as 0.
    const int replaced = state.forced && current == *state.forced ? state.replaced : current;
    // Ownership changes only after the write succeeded, so a failed call leaves the earlier record
    // intact.
    if (!setForceRate(rate, status))
        return false;
    state.forced = rate;
    state.replaced = replaced;
    releaseWhenQuitting();
    return true;
}

bool PipeWireClock::release()
{
    Ownership &state = ownership();
    const QMutexLocker lock(&state.mutex);
    if (!state.forced)
        return true;
    const std::optional<int> current = forcedRate();
    // The current rate is unknown, so ownership is kept and a later release can try again.
    if (!current)
        return false;
    if (*current != *state.forced) {
        state.forced.reset();
        return true;
    }
    if (!setForceRate(state.replaced, nullptr))
        return false;
    state.forced.reset();
    return true;
}

std::optional<int> PipeWireClock::forcedRate()
{
    const Run run = runMetadataTool({});
    if (run.status != 0)
        return std::nullopt;
    // pw-metadata lists each entry as: update: id:0 key:'clock.force-rate' value:'96000' type:''
    static const QRegularExpression entry(QStringLiteral(R"(key:'clock\.force-rate' value:'(-?\d+)')"));
    const QRegularExpressionMatch match = entry.match(QString::fromUtf8(run.output));
    // No clock.force-rate entry in the listing means nothing is forced, reported as 0.
    if (!match.hasMatch())
        return 0;
    return match.captured(1).toInt();
}
