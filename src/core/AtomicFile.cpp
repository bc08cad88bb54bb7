#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace AtomicFile {

namespace {

Failure systemFailure(const QString &what, const QString &path, int error)
{
    return Failure{QStringLiteral("Could not %1 \"%2\": %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error)))};
}

// Writes all of data to fd and flushes it to the disk; false with errno set when that fails.
bool writeAll(int fd, const QByteArray &data)
{
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return ::fsync(fd) == 0;
}

// The temporary file that stands beside "name" while it is written. The name is always the same for the same
// file, so one that a killed write left behind is taken up and renamed away by the next write.
QByteArray temporaryName(const QByteArray &name)
{
    return '.' + name + ".quenlark-new";
}

// Makes the temporary file of a file in the folder and locks it against other writers of the same file;
// gives its descriptor, or -1 with errno set. It is always a new file (with the mode a new file gets): a
// writer that finds one of that name waits for its lock; the lock then shows that the writer before it has
// renamed it away (and the name is free again) or that nobody writes it any more, when it is a remnant of a
// write that was killed and is removed.
int openTemporary(int folder, const QByteArray &temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int made = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        const bool fresh = made >= 0;
        const int fd = fresh ? made : ::openat(folder, temporary.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP) // a link in its place: the name is ours, and no writer makes links
                ::unlinkat(folder, temporary.constData(), 0);
            if (errno == EEXIST || errno == ENOENT || errno == ELOOP)
                continue;
            return -1;
        }
        struct stat opened {}, named {};
        const bool current = ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0
                             && ::fstatat(folder, temporary.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                             && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        if (current && fresh)
            return fd;
        if (current)
            ::unlinkat(folder, temporary.constData(), 0);
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Writes data as `name` in the folder (see replaceInFolder), with the given mode, else the mode of the
// regular file it replaces, else the mode a new file gets.
Result<void> replace(const QString &folder, const QString &name, const QByteArray &data, std::optional<mode_t> mode)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray entry = QFile::encodeName(name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return Failure{QStringLiteral("Could not write \"%1\": not a file name").arg(path)};
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemFailure(QStringLiteral("open the folder"), folder, errno);

    const QByteArray temporary = temporaryName(entry);
    const int fd = openTemporary(dir, temporary);
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        return systemFailure(QStringLiteral("write"), path, error);
    }
    struct stat existing {};
    if (mode)
        ::fchmod(fd, *mode);
    else if (::fstatat(dir, entry.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    bool ok = writeAll(fd, data);
    int error = errno;
    // Renamed and removed while still locked, so no other writer of the same file can step in between.
    if (ok && ::renameat(dir, temporary.constData(), dir, entry.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        ::unlinkat(dir, temporary.constData(), 0);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(dir);
    if (!ok)
        return systemFailure(QStringLiteral("write"), path, error);
    return {};
}

} // namespace

Result<void> replaceInFolder(const QString &folder, const QString &name, const QByteArray &data)
{
    return replace(folder, name, data, std::nullopt);
}

Result<void> write(const QString &path, const QByteArray &data, bool keepBackup)
{
    const QFileInfo info(path);
    // A link is followed: its destination is the file replaced.
    const QString target = info.isSymLink() ? (info.exists() ? info.canonicalFilePath() : info.symLinkTarget())
                                            : info.absoluteFilePath();
    const QFileInfo destination(target);
    if (keepBackup && destination.exists()) {
        QFile old(target);
        struct stat status {};
        if (!old.open(QIODevice::ReadOnly) || ::fstat(old.handle(), &status) != 0)
            return Failure{QStringLiteral("Could not read \"%1\": %2").arg(path, old.errorString())};
        const QFileInfo backup(path + QStringLiteral(".bak"));
        const Result<void> saved = replace(backup.absolutePath(), backup.fileName(), old.readAll(), status.st_mode & 07777);
        if (!saved)
            return saved;
    }
    return replaceInFolder(destination.absolutePath(), destination.fileName(), data);
}

Result<void> makeFolder(const QString &path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return Failure{QStringLiteral("Could not create the folder \"%1\": %2")
                           .arg(path, QString::fromLocal8Bit(error.message()))};
    return {};
}

} // namespace AtomicFile
