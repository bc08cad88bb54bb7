#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace AtomicFile {

namespace {

Result<void> save(const QString &path, const QByteArray &data, std::optional<QFileDevice::Permissions> mode)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    if (mode)
        file.setPermissions(*mode);
    if (file.write(data) != data.size() || !file.commit())
        return Failure{QStringLiteral("Could not write \"%1\": %2").arg(path, file.errorString())};
    return {};
}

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

// Creates a new file with a free temporary name inside the folder; gives its descriptor and name.
std::pair<int, QByteArray> createTemporary(int folder, const QByteArray &name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return {fd, temporary};
    }
    return {-1, {}};
}

} // namespace

Result<void> replaceInFolder(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray entry = QFile::encodeName(name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return Failure{QStringLiteral("Could not write \"%1\": not a file name").arg(path)};
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemFailure(QStringLiteral("open the folder"), folder, errno);

    const auto [fd, temporary] = createTemporary(dir, entry);
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        return systemFailure(QStringLiteral("write"), path, error);
    }
    struct stat existing {};
    if (::fstatat(dir, entry.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    bool ok = writeAll(fd, data);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::renameat(dir, temporary.constData(), dir, entry.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        ::unlinkat(dir, temporary.constData(), 0);
    ::close(dir);
    if (!ok)
        return systemFailure(QStringLiteral("write"), path, error);
    return {};
}

Result<void> write(const QString &path, const QByteArray &data, bool keepBackup)
{
    const QFileInfo existing(path);
    std::optional<QFileDevice::Permissions> mode;
    if (existing.exists()) {
        mode = existing.permissions();
        if (keepBackup) {
            QFile old(path);
            if (!old.open(QIODevice::ReadOnly))
                return Failure{QStringLiteral("Could not read \"%1\": %2").arg(path, old.errorString())};
            const Result<void> backup = save(path + QStringLiteral(".bak"), old.readAll(), mode);
            if (!backup)
                return backup;
        }
    }
    return save(path, data, mode);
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
