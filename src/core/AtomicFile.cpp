#include "core/AtomicFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace AtomicFile {

namespace {

// How many writers of one file may write at once; more wait for one of them to finish.
constexpr int kSlots = 4;
// A writer that keeps finding its slot taken over gives up after this many tries (a sign of a broken folder,
// not of contention: every lost try is another writer's finished write).
constexpr int kMostTries = 10000;

Failure systemFailure(const QString &what, const QString &path, int error)
{
    return Failure{QStringLiteral("Could not %1 \"%2\": %3")
                       .arg(what, path, QString::fromLocal8Bit(std::strerror(error)))};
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

// A name of the file's own for something beside it: ".<name><suffix>". A name too long to take the affixes
// keeps a prefix and gains a digest of the whole name, so every file still has names of its own.
QByteArray besideName(const QByteArray &name, const QByteArray &suffix)
{
    if (1 + name.size() + suffix.size() <= NAME_MAX)
        return '.' + name + suffix;
    const QByteArray digest = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(16);
    return '.' + name.left(NAME_MAX - 2 - digest.size() - suffix.size()) + '-' + digest + suffix;
}

// The name of one of the file's slots: ".<name>.quenlark-<slot>".
QByteArray slotName(const QByteArray &name, int slot)
{
    return besideName(name, ".quenlark-" + QByteArray::number(slot));
}

// The name of the file's work folder: ".<name>.quenlark-work".
QByteArray workFolderName(const QByteArray &name)
{
    return besideName(name, ".quenlark-work");
}

// The descriptor still names the slot: no writer renamed it away or removed it since it was opened.
bool stillNamed(int folder, const QByteArray &slot, int fd)
{
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(folder, slot.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Whether the folder's entry `name` is a regular file; a link is not followed. False when it is missing.
bool isRegularEntry(int folder, const QByteArray &name)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// Whether the folder holds an entry `name` that no write may take or replace: anything but a regular file
// (a folder, a pipe, a socket, a device, a link). Writers only make regular files, so such an entry is
// someone else's, and is left as it is.
bool isForeignEntry(int folder, const QByteArray &name)
{
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(status.st_mode);
}

// The flags that open a name without waiting on whatever may have taken a regular file's place since it was
// looked at (a pipe without a writer, a device); keptIfRegular() then tells what was opened.
constexpr int kOpenWithoutWaiting = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The descriptor, opened with kOpenWithoutWaiting, when it is a regular file (and now blocks as usual); else
// it is closed: -1 with errno EEXIST.
int keptIfRegular(int fd)
{
    struct stat status {};
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens the folder's entry `name` only when it is a regular file; a link is not followed. Gives -1 otherwise.
int openRegularEntry(int folder, const QByteArray &name, int flags, mode_t mode = 0)
{
    int fd = -1;
    do
        fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW | kOpenWithoutWaiting, mode);
    while (fd < 0 && errno == EINTR);
    return keptIfRegular(fd);
}

// Removes the slot when nobody holds it: what a killed write left behind, or a slot just made whose writer
// has not locked it yet (that writer finds it gone and takes another). Only a regular file is removed.
void removeUnheld(int folder, const QByteArray &slot)
{
    if (!isRegularEntry(folder, slot))
        return;
    const int fd = openRegularEntry(folder, slot, O_RDONLY);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(folder, slot, fd))
        ::unlinkat(folder, slot.constData(), 0);
    ::close(fd);
}

// Opens the folder's entry `name` when it is a folder of this user's; a link is not followed and nothing is
// waited on. Gives -1 otherwise.
int openOwnFolder(int folder, const QByteArray &name)
{
    const int fd =
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | kOpenWithoutWaiting);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the regular files inside the folder open at fd (what its killed writer made), never anything else.
void emptyFolder(int fd)
{
    // fdopendir takes over the descriptor it is given.
    const int listing = ::dup(fd);
    DIR *folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isRegularEntry(fd, name))
            ::unlinkat(fd, name.constData(), 0);
    }
    ::closedir(folder);
}

// Removes the work folder `name` when nobody holds it (see removeUnheld()), with the files in it.
void removeUnheldFolder(int folder, const QByteArray &name)
{
    const int fd = openOwnFolder(folder, name);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(folder, name, fd)) {
        emptyFolder(fd);
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }
    ::close(fd);
}

enum class Take { Taken, Busy, Foreign, Failed };

// Takes the slot for this writer: creates it or opens what is there, and locks it (waiting for the lock when
// `wait`). The slot is then empty and this writer's alone until it is renamed or removed. A slot whose name
// holds anything but a regular file is Foreign: it is neither used nor removed.
Take takeSlot(int folder, const QByteArray &slot, bool wait, int &fd)
{
    if (isForeignEntry(folder, slot))
        return Take::Foreign;
    fd = openRegularEntry(folder, slot, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) {
        // A remnant whose mode forbids writing (it took the mode of a read-only file) is removed.
        if (errno == EACCES && isRegularEntry(folder, slot)) {
            removeUnheld(folder, slot);
            return Take::Busy;
        }
        const int error = errno;
        // Something else took the name since it was looked at.
        if (isForeignEntry(folder, slot))
            return Take::Foreign;
        errno = error;
        return Take::Failed;
    }
    int locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR)
        locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    if (locked != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? Take::Busy : Take::Failed;
    }
    if (!stillNamed(folder, slot, fd) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return Take::Busy;
    }
    return Take::Taken;
}

// Takes a free slot of the file `name`, waiting for one when all are held; gives its descriptor (and its
// name), or -1 with errno set. Slots whose names hold something else are passed over.
int takeAnySlot(int folder, const QByteArray &name, QByteArray &taken)
{
    bool foreign[kSlots] = {};
    // A writer that waits does so on a slot of its own choosing, so waiting writers spread over the slots.
    const std::size_t waitChoice = std::hash<std::thread::id>{}(std::this_thread::get_id());
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
        QVarLengthArray<int, kSlots> usable;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!foreign[slot])
                usable.append(slot);
        }
        if (usable.isEmpty()) {
            errno = EEXIST; // every slot's name is taken by something no writer made
            return -1;
        }
        // Every usable slot is tried without waiting, then one is waited for, and so on.
        const bool wait = attempt % 2 == 1;
        const QVarLengthArray<int, kSlots> tried =
            wait ? QVarLengthArray<int, kSlots>{usable.at(qsizetype(waitChoice % std::size_t(usable.size())))}
                 : usable;
        for (const int slot : tried) {
            int fd = -1;
            taken = slotName(name, slot);
            switch (takeSlot(folder, taken, wait, fd)) {
            case Take::Taken:
                return fd;
            case Take::Failed:
                return -1;
            case Take::Foreign:
                foreign[slot] = true;
                break;
            case Take::Busy:
                break;
            }
        }
    }
    errno = EAGAIN;
    return -1;
}

// Writes data as `name` in the folder (see replaceInFolder) with the given mode, else the mode of the regular
// file it replaces, else the mode a new file gets.
//
// The data go to one of a few slot files beside the target, taken with an exclusive lock (flock) from before
// the first byte until the slot is renamed over the target, so a slot that exists while nobody holds its lock
// is the remnant of a killed write. Each write removes the unheld slots of its file: after any write of a
// file none of its remnants are left. The slots' names are fixed, so this never lists the folder.
Result<void> replace(const QString &folder, const QString &name, const QByteArray &data,
                     std::optional<mode_t> mode)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray entry = QFile::encodeName(name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return Failure{QStringLiteral("Could not write \"%1\": not a file name").arg(path)};
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return systemFailure(QStringLiteral("open the folder"), folder, errno);
    // Only a regular file (or a link in its place, which is replaced itself) is replaced: a folder, pipe,
    // socket or device under the name is not the program's.
    struct stat target {};
    if (::fstatat(dir, entry.constData(), &target, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(target.st_mode) &&
        !S_ISLNK(target.st_mode)) {
        ::close(dir);
        return Failure{QStringLiteral("Could not write \"%1\": it is not a regular file").arg(path)};
    }

    QByteArray slot;
    const int fd = takeAnySlot(dir, entry, slot);
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        return systemFailure(QStringLiteral("write"), path, error);
    }
    for (int other = 0; other < kSlots; ++other) {
        if (slotName(entry, other) != slot)
            removeUnheld(dir, slotName(entry, other));
    }
    struct stat existing {};
    if (mode)
        ::fchmod(fd, *mode);
    else if (::fstatat(dir, entry.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
             S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);
    bool ok = writeAll(fd, data);
    int error = errno;
    // Renamed or removed while still locked, so no other writer can take the slot's file in between.
    if (ok && ::renameat(dir, slot.constData(), dir, entry.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok)
        ::unlinkat(dir, slot.constData(), 0);
    ::close(fd);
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

namespace {

// The file a write of path replaces: a link is followed, and its destination is the file replaced.
QString writtenPath(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? (info.exists() ? info.canonicalFilePath() : info.symLinkTarget())
                            : info.absoluteFilePath();
}

} // namespace

Result<void> write(const QString &path, const QByteArray &data, bool keepBackup)
{
    const QString target = writtenPath(path);
    const QFileInfo destination(target);
    if (keepBackup && destination.exists()) {
        QFile old(target);
        struct stat status {};
        if (const Result<void> opened = openRegular(old); !opened)
            return opened;
        if (::fstat(old.handle(), &status) != 0)
            return Failure{QStringLiteral("Could not read \"%1\": %2").arg(path, old.errorString())};
        const QFileInfo backup(path + QStringLiteral(".bak"));
        const Result<void> saved =
            replace(backup.absolutePath(), backup.fileName(), old.readAll(), status.st_mode & 07777);
        if (!saved)
            return saved;
    }
    return replaceInFolder(destination.absolutePath(), destination.fileName(), data);
}

Result<void> openRegular(QFile &file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    const QByteArray name = QFile::encodeName(path);
    const bool writing = mode & QIODevice::WriteOnly;
    const auto notRegular = [&path] {
        return Failure{QStringLiteral("Could not open \"%1\": it is not a regular file").arg(path)};
    };
    struct stat status {};
    // Looked at first, so that a device is never opened at all; checked again once open, as something else
    // may have taken the name in between. A file opened for writing may be new.
    if (name.isEmpty())
        return systemFailure(QStringLiteral("open"), path, ENOENT);
    if (::stat(name.constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return notRegular();
    } else if (!writing || errno != ENOENT) {
        return systemFailure(QStringLiteral("open"), path, errno);
    }
    int flags = kOpenWithoutWaiting;
    if (writing) {
        flags |= (mode & QIODevice::ReadOnly ? O_RDWR : O_WRONLY) | O_CREAT;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
        if (mode & QIODevice::Truncate)
            flags |= O_TRUNC;
    } else {
        flags |= O_RDONLY;
    }
    int fd = -1;
    do
        fd = ::open(name.constData(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return systemFailure(QStringLiteral("open"), path, errno);
    fd = keptIfRegular(fd);
    if (fd < 0)
        return notRegular();
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failure{QStringLiteral("Could not open \"%1\": %2").arg(path, file.errorString())};
    }
    return {};
}

bool removeFile(const QString &path)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    return ::lstat(name.constData(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) &&
           ::unlink(name.constData()) == 0;
}

Result<QString> moveAside(const QString &path, const QString &suffix)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0)
        return Failure{QStringLiteral("Could not read \"%1\": %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return Failure{QStringLiteral("\"%1\" is not a regular file").arg(path)};
    constexpr int kMostNames = 100;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString aside = path + suffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                        RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return Failure{QStringLiteral("Could not rename \"%1\": %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    }
    return Failure{QStringLiteral("Could not rename \"%1\": every name beside it is taken").arg(path)};
}

void removeRemnants(const QString &path)
{
    const QFileInfo destination(writtenPath(path));
    const int dir =
        ::open(QFile::encodeName(destination.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    const QByteArray entry = QFile::encodeName(destination.fileName());
    for (int slot = 0; slot < kSlots; ++slot)
        removeUnheld(dir, slotName(entry, slot));
    removeUnheldFolder(dir, workFolderName(entry));
    ::close(dir);
}

WorkFolder::WorkFolder(const QString &path) : m_folder(Failure{})
{
    const QFileInfo destination(writtenPath(path));
    const QString parent = destination.absolutePath();
    m_name = workFolderName(QFile::encodeName(destination.fileName()));
    const QString folder = parent + QLatin1Char('/') + QFile::decodeName(m_name);
    m_parent = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parent < 0) {
        m_folder = systemFailure(QStringLiteral("open the folder"), parent, errno);
        return;
    }
    // Every lost try is another writer's folder, removed as that writer finished.
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
        if (::mkdirat(m_parent, m_name.constData(), 0700) != 0 && errno != EEXIST) {
            m_folder = systemFailure(QStringLiteral("create the folder"), folder, errno);
            return;
        }
        m_fd = openOwnFolder(m_parent, m_name);
        if (m_fd < 0) {
            m_folder = Failure{
                QStringLiteral("Could not use \"%1\": it is not a folder of this program's").arg(folder)};
            return;
        }
        int locked = ::flock(m_fd, LOCK_EX);
        while (locked != 0 && errno == EINTR)
            locked = ::flock(m_fd, LOCK_EX);
        if (locked == 0 && stillNamed(m_parent, m_name, m_fd)) {
            emptyFolder(m_fd);
            m_folder = folder;
            return;
        }
        ::close(m_fd);
        m_fd = -1;
    }
    m_folder = systemFailure(QStringLiteral("create the folder"), folder, EAGAIN);
}

WorkFolder::~WorkFolder()
{
    // Removed while still held: a writer waiting for it finds it gone and makes it anew.
    if (m_fd >= 0) {
        emptyFolder(m_fd);
        ::unlinkat(m_parent, m_name.constData(), AT_REMOVEDIR);
        ::close(m_fd);
    }
    if (m_parent >= 0)
        ::close(m_parent);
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
