/*
 * Carries out database rebuilds as coroutines on the GUI thread. survey builds the plan on the
 * work pool. start guards against a second run and launches run, which picks rebuildOwn (stop MPD,
 * delete the file, start MPD) or rescan. Both end in waitForScan, which polls MPD until the scan
 * is done. finish then records the outcome in m_result, clears m_inProgress and emits changed, the
 * state the settings window reads.
 */
#include "player/DatabaseRebuild.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/Teardown.h"
#include "core/WorkPool.h"
#include "platform/MpdOwnership.h"
#include "platform/MpdService.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QtConcurrent>

namespace {

using Outcome = DatabaseRebuild::Outcome;

Outcome failure(const QString &message)
{
    return {false, message};
}

// What went wrong with one command, or nothing.
std::optional<QString> problemOf(const MPDClient::Outcome &reply, const QString &command)
{
    // The command text only names the request in a refusal message; a reply that neither failed
    // nor was refused gives none.
    if (reply.failed())
        return QStringLiteral("Could not reach MPD: %1").arg(reply.failure->message);
    if (reply.refused())
        return QStringLiteral("MPD refused \"%1\": %2").arg(command, reply.ack->message);
    return std::nullopt;
}

// Gives none when the key is absent or its text is not a whole number. Since an empty optional
// compares below every value, a missing db_update never counts as fresh.
std::optional<qint64> fieldNumber(const QStringList &lines, const QString &key)
{
    const MPDRecord record = MPDClient::parseResponse(lines);
    const auto value = record.find(key);
    if (value == record.end())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Only the presence of updating_db counts; its value is not read.
bool scanning(const QStringList &statusLines)
{
    return MPDClient::parseResponse(statusLines).contains(QStringLiteral("updating_db"));
}

// Deletes the database file while MPD is stopped; the failure's text, or none.
std::optional<QString> removeDatabase(const QString &path)
{
    using Kind = RebuildPlan::FileKind;
    // The kind is checked before deleting, so a link, folder or other entry standing at the
    // database's path is never removed.
    switch (MpdOwnership::fileKind(path)) {
    case Kind::Missing:
        return std::nullopt;
    case Kind::Regular:
        break;
    case Kind::Link:
    case Kind::Folder:
    case Kind::Other:
        return QStringLiteral("Could not delete the database %1: it is no longer a plain file.").arg(path);
    }
    QFile file(path);
    if (file.remove())
        return std::nullopt;
    return QStringLiteral("Could not delete the database %1: %2").arg(path, file.errorString());
}

} // namespace

DatabaseRebuild *DatabaseRebuild::shared()
{
    // Never deleted, so a rebuild can go on after the settings window that started it is gone.
    static DatabaseRebuild *const instance = new DatabaseRebuild;
    return instance;
}

QCoro::Task<RebuildPlan> DatabaseRebuild::survey(bool remote) const
{
    const qint64 port = AppSettings::shared()->mpdPort();
    // The port is read on the GUI thread and captured by value; the worker only reads the
    // configuration and surveys.
    QFuture<RebuildPlan> plan = QtConcurrent::run(workPool(), [remote, port] {
        const MPDConf conf = MPDConfFile::detectFromMPDConf();
        return RebuildPlan::make(MpdOwnership::survey(conf, remote, port));
    });
    co_return co_await plan;
}

void DatabaseRebuild::start(const RebuildPlan &plan)
{
    // A refused plan, or a start while a rebuild runs, returns without emitting changed.
    if (m_inProgress || plan.way == RebuildPlan::Way::Refused)
        return;
    m_inProgress = true;
    // Clearing the result makes result() none for as long as the rebuild runs.
    m_result.reset();
    Q_EMIT changed();
    // Not awaited: the task runs until its first suspension, then continues from the event loop
    // until finish clears m_inProgress.
    run(plan);
}

QCoro::Task<> DatabaseRebuild::run(RebuildPlan plan)
{
    if (plan.stopsMpd())
        finish(co_await rebuildOwn(plan));
    else
        finish(co_await rescan());
}

void DatabaseRebuild::finish(const Outcome &outcome)
{
    m_inProgress = false;
    m_result = outcome;
    Q_EMIT changed();
    if (!outcome.success)
        return;
    // The result shows first; the library reload the notification starts follows it.
    QMetaObject::invokeMethod(
        this, [] { Q_EMIT AppNotifications::shared()->mpdDatabaseRebuilt(); }, Qt::QueuedConnection);
}

QCoro::Task<Outcome> DatabaseRebuild::rebuildOwn(RebuildPlan plan) const
{
    // The pid file may name another process by now than when the plan was made (the user takes a while
    // to confirm): MPD is stopped through it only while it still names ours.
    if (plan.way == RebuildPlan::Way::Direct && (co_await survey(false)).way != RebuildPlan::Way::Direct)
        co_return co_await rescan();
    const AppSettings *settings = AppSettings::shared();
    MpdService::Setup setup;
    setup.confPath = plan.confPath.value_or(QString());
    setup.host = settings->mpdHost();
    setup.port = quint16(settings->mpdPort());
    setup.mpd = m_mpdProgram;
    setup.way = plan.way == RebuildPlan::Way::UserUnit ? MpdService::Way::UserUnit : MpdService::Way::Direct;
    setup.enableUnit = false;
    const MpdService service(setup);
    // Taken before the stop, in whole seconds. A db_update from the new scan is at least this
    // value; an older one belongs to the old database.
    const qint64 since = QDateTime::currentSecsSinceEpoch();

    const Result<void> stopped = co_await service.stop();
    if (!stopped)
        co_return failure(QStringLiteral("Could not stop MPD: ") + stopped.error());
    // A failed removal is held back until MPD has been started again, so it is never reported with
    // MPD left stopped.
    const std::optional<QString> notRemoved =
        plan.removeFile ? removeDatabase(*plan.removeFile) : std::optional<QString>();
    const Result<void> started = co_await service.start();
    if (!started)
        co_return failure(QStringLiteral("Could not start MPD: ") + started.error());
    if (notRemoved)
        co_return failure(*notRemoved);
    // Passing since makes only a database written after the rebuild began count as done.
    co_return co_await waitForScan(MPDClient::fromSettings(), since);
}

QCoro::Task<Outcome> DatabaseRebuild::rescan() const
{
    const MPDClient client = MPDClient::fromSettings();
    const QString command = QStringLiteral("rescan");
    const MPDClient::Reply reply = co_await client.send(command);
    if (const std::optional<QString> problem = problemOf(reply, command))
        co_return failure(*problem);
    // Without updatedSince only status is polled, and the absence of updating_db alone ends the
    // wait.
    co_return co_await waitForScan(client, std::nullopt);
}

QCoro::Task<Outcome> DatabaseRebuild::waitForScan(MPDClient client, std::optional<qint64> updatedSince) const
{
    const QString status = QStringLiteral("status");
    const QString stats = QStringLiteral("stats");
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QList<MPDClient::Reply> replies;
        if (updatedSince) {
            const QStringList commands{status, stats};
            // status and stats are sent in one list, so reply 0 is status and reply 1 is stats.
            replies = co_await client.sendList(commands);
        } else {
            replies.append(co_await client.send(status));
        }
        for (qsizetype n = 0; n < replies.size(); ++n) {
            if (const std::optional<QString> problem = problemOf(replies[n], n == 0 ? status : stats))
                co_return failure(*problem);
        }
        // A database written before the rebuild began is the old one, still being replaced.
        const bool fresh =
            !updatedSince || fieldNumber(replies.value(1).lines, QStringLiteral("db_update")) >= updatedSince;
        if (!scanning(replies.first().lines) && fresh)
            co_return Outcome{true, {}};
        // The bound is checked only after a look, so even a zero bound gets one poll. With the
        // default 30 minutes the message reads 1800 s.
        if (clock.elapsed() >= m_scanBound.count())
            co_return failure(
                QStringLiteral("MPD had not finished scanning after %1 s.").arg(m_scanBound.count() / 1000));
        co_await Teardown::sleepFor(m_pollInterval); // the next look fails once the program is closing
    }
}
