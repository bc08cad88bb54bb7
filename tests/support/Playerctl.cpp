/*
 * Runs playerctl on Quenlark's player and collects its exit code and both outputs.
 */
#include "support/Playerctl.h"
#include "support/Waits.h"

#include <QProcess>
#include <QSignalSpy>

namespace test {

PlayerctlRun playerctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=quenlark")} + arguments);
    if (!process.waitForStarted(test::kProcessWait))
        return {};
    QSignalSpy finished(&process, &QProcess::finished);
    // A process that has already ended sends no later finished signal, so the spy is only waited
    // on while the process still runs.
    if (process.state() != QProcess::NotRunning && !finished.wait(test::kProcessWait))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().trimmed(), process.readAllStandardError()};
}

} // namespace test
