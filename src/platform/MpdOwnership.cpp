/*
 * Gathers the RebuildPlan facts for one MPD configuration. The paths and file kinds come from the
 * configuration for every call. The running checks happen only for a local configuration that has
 * a path. The pid file check tightens step by step: processOfConf() checks the owner and the
 * command line, and runsOurMpd() adds the program file and the listening port. systemctl is asked
 * only while MpdService's direct way is not pinned, and about mpd.socket only when mpd.service is
 * active.
 */
#include "platform/MpdOwnership.h"

#include "core/MPDConf.h"
#include "core/MPDConfFile.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "platform/ListeningSockets.h"
#include "platform/MpdService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The real uid on the "Uid:" line of /proc/<pid>/status.
std::optional<uint> processOwner(const QString &pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The Uid line holds the real, effective, saved and filesystem uids; the first one is the
        // real uid, so "Uid:\t1000\t1000\t1000\t1000" gives 1000.
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint uid = fields.value(0).toUInt(&ok);
        return ok ? std::optional<uint>(uid) : std::nullopt;
    }
    return std::nullopt;
}

// Whether both paths lead to one file (links followed): the same device and inode.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {
    }, second{};
    // stat() follows links, and a failure on either path gives false.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether an argument after the program's name names the file; relative ones are read from the
// process's working folder.
bool commandLineNames(const QString &pid, const QString &file)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // Arguments are separated by NUL bytes. An empty cmdline leaves nothing after the program's
    // name, and the empty piece after a trailing NUL is skipped below.
    QList<QByteArray> arguments = cmdline.readAll().split('\0');
    if (arguments.isEmpty())
        return false;
    arguments.removeFirst();
    const QDir workingFolder(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget());
    for (const QByteArray &argument : std::as_const(arguments)) {
        // Each argument is compared by device and inode. An option that names no existing file
        // simply fails stat().
        if (!argument.isEmpty() &&
            sameFile(workingFolder.absoluteFilePath(QFile::decodeName(argument)), file))
            return true;
    }
    return false;
}

// Whether the process holds a socket that listens on the port.
bool listensOn(const QString &pid, qint64 port)
{
    // Any listening address counts; only the port and holding the inode matter.
    const QSet<quint64> open = ListeningSockets::socketsOf(pid);
    const QList<ListeningSockets::Socket> listening = ListeningSockets::read();
    return std::any_of(listening.cbegin(), listening.cend(), [&](const ListeningSockets::Socket &socket) {
        return socket.port == port && open.contains(socket.inode);
    });
}

// The canonical path of a file, or the cleaned path when it does not exist.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist.
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

std::optional<QString> MpdOwnership::mpdFirstChoice()
{
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative or unset XDG_CONFIG_HOME is ignored in favour of ~/.config.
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
    // Only the exit status counts; the captured output is not looked at.
    return ProcessRunner::capture(systemctl, arguments, &output, 10s, 4096).succeeded();
}

std::optional<qint64> MpdOwnership::processOfConf(const QString &pidFile, const QString &confPath)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // At most 64 bytes are read, then trimmed of blanks and newline; a pid of zero or below is
    // rejected.
    const qint64 pid = file.read(64).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    const QString id = QString::number(pid);
    // An owner that cannot be read is none, which never equals the current uid, so that process is
    // rejected.
    if (processOwner(id) != std::optional<uint>(uint(::getuid())) || !commandLineNames(id, confPath))
        return std::nullopt;
    return pid;
}

bool MpdOwnership::runsOurMpd(const QString &pidFile, const QString &confPath, qint64 port,
                              const QString &mpdProgram)
{
    const std::optional<qint64> pid = processOfConf(pidFile, confPath);
    if (!pid)
        return false;
    // && keeps listensOn(), which reads every socket table, from running unless the program file
    // already matches.
    const QString id = QString::number(*pid);
    // The link /proc/<pid>/exe leads to the very program file the process runs.
    return sameFile(QStringLiteral("/proc/%1/exe").arg(id), mpdProgram) && listensOn(id, port);
}

RebuildPlan::FileKind MpdOwnership::fileKind(const QString &path)
{
    using Kind = RebuildPlan::FileKind;
    const QFileInfo info(path);
    // A link is checked first because exists() and isDir() follow links: a dangling link would
    // otherwise report Missing, and a link to a folder would report Folder.
    if (info.isSymLink())
        return Kind::Link;
    if (!info.exists())
        return Kind::Missing;
    if (info.isDir())
        return Kind::Folder;
    // Anything that is neither a folder nor a regular file, such as a device or a FIFO, is Other.
    return info.isFile() ? Kind::Regular : Kind::Other;
}

RebuildPlan::Facts MpdOwnership::survey(const MPDConf &conf, bool remote, qint64 storedPort,
                                        const std::optional<QString> &systemctl)
{
    RebuildPlan::Facts facts;
    facts.remote = remote;
    facts.home = QDir::homePath();
    facts.confPath = conf.confPath;
    // These facts are filled in before any early return, so a remote configuration gets them too.
    facts.confPort = MPDConfFile::listeningPort(conf);
    facts.storedPort = storedPort;
    facts.dbFile = conf.dbFile;
    facts.stickerFile = conf.stickerFile;
    if (conf.dbFile) {
        facts.dbKind = fileKind(*conf.dbFile);
        // The same file under two spellings (a link in the path, "." or "..") is still one file.
        if (conf.stickerFile && resolved(*conf.stickerFile) == resolved(*conf.dbFile))
            facts.stickerFile = conf.dbFile;
    }
    // A remote host or a configuration without a path leaves nothing on this machine to check.
    if (remote || !conf.confPath)
        return facts;
    const std::optional<QString> mpd = ProgramFinder::mpdPath();
    if (conf.pidFile && mpd)
        facts.pidFileRunning = runsOurMpd(*conf.pidFile, *conf.confPath, storedPort, *mpd);
    if (MpdService::directWayPinned())
        return facts;
    const std::optional<QString> program =
        systemctl ? systemctl : ProgramFinder::findBinary(QStringLiteral("systemctl"));
    if (!program)
        return facts;
    facts.unitActive = unitActive(*program, QStringLiteral("mpd.service"));
    // mpd.socket is asked only when mpd.service is active; otherwise socketActive is false.
    facts.socketActive = facts.unitActive && unitActive(*program, QStringLiteral("mpd.socket"));
    // unitConf is set only when systemctl was found.
    facts.unitConf = mpdFirstChoice();
    return facts;
}
