#include "platform/MpdOwnership.h"

#include "core/ProcessRunner.h"
#include "platform/MpdService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kMpdDefaultPort = 6600;

// The real uid on the "Uid:" line of /proc/<pid>/status.
std::optional<uint> processOwner(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint uid = fields.value(0).toUInt(&ok);
        return ok ? std::optional<uint>(uid) : std::nullopt;
    }
    return std::nullopt;
}

// The canonical path of a file, or the cleaned path when it does not exist.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

std::optional<QString> MpdOwnership::mpdFirstChoice()
{
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
        config = home + QStringLiteral("/.config");
    const QStringList choices{config + QStringLiteral("/mpd/mpd.conf"), home + QStringLiteral("/.mpdconf"),
                              home + QStringLiteral("/.mpd/mpd.conf"), QStringLiteral("/etc/mpd.conf")};
    for (const QString &path : choices) {
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

bool MpdOwnership::unitActive(const QString &systemctl, const QString &unit)
{
    QByteArray output;
    const QStringList arguments{QStringLiteral("--user"), QStringLiteral("is-active"), unit};
    return ProcessRunner::capture(systemctl, arguments, &output, 10s, 4096).succeeded();
}

bool MpdOwnership::runsMpdOfThisUser(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = file.read(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QString id = QString::number(pid);
    if (processOwner(id) != std::optional<uint>(uint(::getuid())))
        return false;
    // A program replaced while it runs reads "<path> (deleted)".
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(id)).symLinkTarget();
    program.remove(QStringLiteral(" (deleted)"));
    return !program.isEmpty() && QFileInfo(program).fileName() == QLatin1String("mpd");
}

RebuildPlan::FileKind MpdOwnership::fileKind(const QString &path)
{
    using Kind = RebuildPlan::FileKind;
    const QFileInfo info(path);
    if (info.isSymLink())
        return Kind::Link;
    if (!info.exists())
        return Kind::Missing;
    if (info.isDir())
        return Kind::Folder;
    return info.isFile() ? Kind::Regular : Kind::Other;
}

RebuildPlan::Facts MpdOwnership::survey(const AppSettings::MPDConf &conf, bool remote, qint64 storedPort,
                                        const std::optional<QString> &systemctl)
{
    RebuildPlan::Facts facts;
    facts.remote = remote;
    facts.home = QDir::homePath();
    facts.confPath = conf.confPath;
    facts.confPort = conf.port.value_or(kMpdDefaultPort);
    facts.storedPort = storedPort;
    facts.dbFile = conf.dbFile;
    facts.stickerFile = conf.stickerFile;
    if (conf.dbFile) {
        facts.dbKind = fileKind(*conf.dbFile);
        // The same file under two spellings (a link in the path, "." or "..") is still one file.
        if (conf.stickerFile && resolved(*conf.stickerFile) == resolved(*conf.dbFile))
            facts.stickerFile = conf.dbFile;
    }
    if (remote || !conf.confPath)
        return facts;
    if (conf.pidFile)
        facts.pidFileRunning = runsMpdOfThisUser(*conf.pidFile);
    if (MpdService::directWayPinned())
        return facts;
    const std::optional<QString> program =
        systemctl ? systemctl : AppSettings::findBinary(QStringLiteral("systemctl"));
    if (!program)
        return facts;
    facts.unitActive = unitActive(*program, QStringLiteral("mpd.service"));
    facts.socketActive = facts.unitActive && unitActive(*program, QStringLiteral("mpd.socket"));
    facts.unitConf = mpdFirstChoice();
    return facts;
}
