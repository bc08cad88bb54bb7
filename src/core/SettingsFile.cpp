#include "core/SettingsFile.h"

#include "core/AtomicFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {

namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "quenlark.settings", QtInfoMsg)

// The names a write of the preferences file at path makes beside it and removes again: its scratch file and
// QSettings' lock of the scratch.
QStringList scratchNames(const QString &path)
{
    const QString scratch = AtomicFile::scratchPath(path);
    return {scratch, scratch + QStringLiteral(".lock")};
}

// Readies the scratch of the preferences file at path for a write, under the lock of the preferences file:
// no other write uses the scratch then, so a regular file under one of its names is what a killed write left,
// and goes. False when something other than a regular file has one of the names (it is left as it is).
bool clearScratch(const QString &path)
{
    for (const QString &name : scratchNames(path)) {
        struct stat status {};
        const QByteArray entry = QFile::encodeName(name);
        if (::lstat(entry.constData(), &status) != 0)
            continue;
        if (!S_ISREG(status.st_mode) || ::unlink(entry.constData()) != 0)
            return false;
    }
    return true;
}

// QSettings keeps what it read of a file for the next QSettings of the same name while the file's size and
// time stay the same. A scratch file is emptied (or removed) and read again before it goes, so that nothing
// of it is kept for the next, which has the same name.
void forget(QSettings &settings)
{
    settings.sync();
}

// Qt's INI text of the values. QSettings(IniFormat) writes them to the preferences file's scratch file, which
// is read and removed again; so that Qt writes it in one piece, without a temporary file under another name,
// there is nothing under the scratch's name before.
Result<QByteArray> iniText(const QString &path, const QSettings::SettingsMap &values)
{
    // With no values QSettings writes nothing at all: the text is empty.
    if (values.isEmpty())
        return QByteArray();
    const QString scratch = AtomicFile::scratchPath(path);
    if (!clearScratch(path))
        return Failure{QStringLiteral("Could not write \"%1\": \"%2\" or its lock is not a regular file")
                           .arg(path, scratch)};
    QSettings ini(scratch, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return Failure{
            QStringLiteral("Could not write \"%1\": Qt could not write \"%2\"").arg(path, scratch)};
    QFile written(scratch);
    const Result<void> opened = AtomicFile::openRegular(written);
    const QByteArray text = opened ? written.readAll() : QByteArray();
    written.close();
    AtomicFile::removeFile(scratch);
    forget(ini);
    if (!opened)
        return Failure{opened.error()};
    return text;
}

// The keys and values of an INI text, as QSettings(IniFormat) reads them: from a copy in a file that has no
// name and lives in memory, which QSettings opens by its descriptor's name.
Result<QSettings::SettingsMap> iniValues(const QByteArray &text)
{
    const int fd = ::memfd_create("quenlark-preferences", MFD_CLOEXEC);
    if (fd < 0)
        return Failure{QStringLiteral("Could not read the preferences: %1").arg(qt_error_string(errno))};
    QFile copy;
    const bool copied = copy.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
                        copy.write(text) == text.size() && copy.flush();
    const QString error = qt_error_string(errno);
    copy.close();
    QSettings::SettingsMap values;
    if (copied) {
        QSettings ini(QStringLiteral("/proc/self/fd/") + QString::number(fd), QSettings::IniFormat);
        // An empty key, or one with an empty part ("a//b"), possible in a file only, reads under no name
        // QSettings can ask for: it is passed over.
        for (const QString &key : ini.allKeys()) {
            if (!key.isEmpty() && ini.contains(key))
                values.insert(key, ini.value(key));
        }
        if (::ftruncate(fd, 0) == 0)
            forget(ini);
    }
    ::close(fd);
    if (!copied)
        return Failure{QStringLiteral("Could not read the preferences: %1").arg(error)};
    return values;
}

// The preferences files that could not be read when last read: a write would hold only the values set in this
// run, and is not made.
QMutex unreadLock;
QSet<QString> unreadFiles;

void markUnread(const QString &path, bool unread)
{
    const QMutexLocker locker(&unreadLock);
    if (unread)
        unreadFiles.insert(path);
    else
        unreadFiles.remove(path);
}

bool isUnread(const QString &path)
{
    const QMutexLocker locker(&unreadLock);
    return unreadFiles.contains(path);
}

bool readFile(QIODevice &device, QSettings::SettingsMap &values)
{
    Result<QSettings::SettingsMap> read = iniValues(device.readAll());
    if (const auto *file = qobject_cast<QFileDevice *>(&device))
        markUnread(file->fileName(), !read);
    if (!read) {
        qCWarning(lcSettingsFile).noquote() << read.error();
        return false;
    }
    values = std::move(read.value());
    return true;
}

// QSettings hands over its new file, opened, under the lock it holds while it writes. The data are written
// to the preferences file here, and QSettings is told that its own write failed, so that it discards its
// new file instead of renaming it over the old one; it then keeps the changes as not yet written and writes
// them again with its next write, which writes the same values.
bool writeFile(QIODevice &device, const QSettings::SettingsMap &values)
{
    // QSettings hands over nothing but its new file.
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file)
        return false;
    // Where the system cannot make a file without a name, QSettings' new file already has one (of the form
    // "<file>.XXXXXX"): it goes at once, while the file still names it.
    struct stat opened {
    }, named{};
    const QByteArray ownName = QFile::encodeName(file->fileName());
    char link[PATH_MAX] = {};
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(file->handle());
    const ssize_t length = ::readlink(descriptor.constData(), link, sizeof link - 1);
    if (length > 0 && QByteArrayView(link, length) != ownName && ::fstat(file->handle(), &opened) == 0 &&
        ::lstat(link, &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(link);

    if (isUnread(file->fileName())) {
        qCWarning(lcSettingsFile) << "The preferences are not written, as the file could not be read";
        return false;
    }
    const Result<QByteArray> text = iniText(file->fileName(), values);
    const Result<void> written =
        text ? AtomicFile::write(file->fileName(), text.value()) : Failure{text.error()};
    if (!written)
        qCWarning(lcSettingsFile).noquote() << written.error();
    return false;
}

// QSettings opens the preferences file itself, and would wait for ever on a pipe in its place. Anything
// but a regular file there (a pipe, a folder, a device) is passed over and left as it is: this run keeps
// its preferences in a folder of its own, which goes with it.
void passOverOddFile(QSettings::Format format)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QLatin1Char('/') + QCoreApplication::organizationName() + QLatin1Char('/') +
                         QCoreApplication::applicationName() + QStringLiteral(".conf");
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return;
    static QTemporaryDir runOnly;
    QSettings::setPath(format, QSettings::UserScope, runOnly.path());
    qCWarning(lcSettingsFile).noquote()
        << "The preferences file" << path << "is not a regular file: preferences are kept for this run only";
}

} // namespace

void install()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readFile, writeFile);
    QSettings::setDefaultFormat(format);
    passOverOddFile(format);
}

void removeInterruptedWrites()
{
    const QString path = QSettings().fileName();
    AtomicFile::removeRemnants(path);
    // A write killed while QSettings held its lock leaves the lock behind; taking it over removes it. While
    // it is held, no write uses the scratch file either.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (lock.tryLock(1000)) {
        (void)clearScratch(path);
        lock.unlock();
    }
}

} // namespace SettingsFile
