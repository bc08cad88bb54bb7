#include "core/SettingsFile.h"

#include "core/AppNotifications.h"
#include "core/AtomicFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <limits.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SettingsFile {

namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "quenlark.settings", QtInfoMsg)

// QSettings keeps what it read of a file for the next QSettings of the same name while the file's size and
// time stay the same. A scratch file or copy in memory is emptied (or removed) and read again before it
// goes, so that nothing of it is kept for a later file of the same name (a descriptor's name comes again).
void forget(QSettings &settings)
{
    settings.sync();
}

// Qt's INI text of the values, for the preferences file at path. QSettings(IniFormat) writes them to a
// scratch file, which is read and removed again. The scratch and the lock QSettings takes for it lie in the
// file's work folder, beside it (see AtomicFile::WorkFolder), where nothing of anyone else's can be under
// their names and a write depends on no folder but the file's own; Qt writes the scratch in one piece.
Result<QByteArray> iniText(const QString &path, const QSettings::SettingsMap &values)
{
    // With no values QSettings writes nothing at all: the text is empty.
    if (values.isEmpty())
        return QByteArray();
    const AtomicFile::WorkFolder work(path);
    if (!work.folder())
        return Failure{work.folder().error()};
    const QString scratch = work.folder().value() + QStringLiteral("/preferences.conf");
    QSettings ini(scratch, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return Failure{QStringLiteral("Could not write the preferences to \"%1\"").arg(scratch)};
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

// Why this run's preferences are not saved: the first reason met, empty while there was none.
QMutex problemLock;
QString firstProblem;

// Logs why preferences are not saved, and, the first time in the run, keeps the reason and posts it.
void reportProblem(const QString &reason)
{
    qCWarning(lcSettingsFile).noquote() << reason;
    {
        const QMutexLocker locker(&problemLock);
        if (!firstProblem.isEmpty())
            return;
        firstProblem = reason;
    }
    // Posted, not sent from here: a write runs under QSettings' lock, which an observer may want.
    AppNotifications *notifications = AppNotifications::shared();
    QMetaObject::invokeMethod(
        notifications, [notifications, reason] { Q_EMIT notifications->preferencesNotSaved(reason); },
        Qt::QueuedConnection);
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

// How many writes QSettings handed over to writeFile(): one that it gave up before (it could not open the
// file, or take its lock) leaves the count as it was.
std::atomic<int> writesHandedOver = 0;

// QSettings hands over its new file, opened, under the lock it holds while it writes. The data are written
// to the preferences file here, and QSettings is told that its own write failed, so that it discards its
// new file instead of renaming it over the old one; it then keeps the changes as not yet written and writes
// them again with its next write, which writes the same values.
bool writeFile(QIODevice &device, const QSettings::SettingsMap &values)
{
    ++writesHandedOver;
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
        reportProblem(QStringLiteral("\"%1\" could not be read, and is kept as it is").arg(file->fileName()));
        return false;
    }
    const Result<QByteArray> text = iniText(file->fileName(), values);
    const Result<void> written =
        text ? AtomicFile::write(file->fileName(), text.value()) : Failure{text.error()};
    if (!written)
        reportProblem(written.error());
    return false;
}

// What an entry that is in the way is, in words for the user.
QString kindOf(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("a link");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("a device");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("another user's file");
    return QStringLiteral("a file with another name too");
}

// QSettings takes its lock of the file at path, "<file>.lock", with QLockFile, which opens what is there to
// read whose lock it is, waits for it to grow old and then removes it; and while it removes a lock, it holds
// "<file>.lock.rmlock" the same way. It would wait for ever on a pipe or a folder there, and remove a link
// or a file that another name keeps. Only nothing or a regular file of this user's, which nothing else
// names (what a killed write left), may be under these names. Gives why not, or nothing.
QString lockProblem(const QString &path)
{
    for (const QString &name : {path + QStringLiteral(".lock"), path + QStringLiteral(".lock.rmlock")}) {
        struct stat status {};
        if (::lstat(QFile::encodeName(name).constData(), &status) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1)
            continue;
        return QStringLiteral("\"%1\" is %2, not a lock of this program's").arg(name, kindOf(status));
    }
    return {};
}

// Why the preferences file at path cannot be read and written here, or nothing. QSettings opens the file
// itself, and would wait for ever on a pipe in its place.
QString fileProblem(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return QStringLiteral("\"%1\" is %2, not a file").arg(path, kindOf(status));
    return lockProblem(path);
}

// Why the preferences file at path cannot be used at start, or nothing: fileProblem(), or a file this user
// may not read, which QSettings would read as no preferences at all.
QString startProblem(const QString &path)
{
    if (const QString problem = fileProblem(path); !problem.isEmpty())
        return problem;
    QFile file(path);
    if (!QFileInfo::exists(path))
        return {};
    const Result<void> opened = AtomicFile::openRegular(file);
    return opened ? QString() : opened.error();
}

// Puts a copy of the regular file at `from` at `to`, in a new folder; nothing when there is no file.
void copyInto(const QString &from, const QString &to)
{
    QFile original(from);
    if (!QFileInfo::exists(from) || !AtomicFile::openRegular(original) ||
        !AtomicFile::makeFolder(QFileInfo(to).absolutePath()))
        return;
    QFile copy(to);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(original.readAll()) < 0)
        qCWarning(lcSettingsFile).noquote() << "Could not copy the preferences:" << copy.errorString();
}

// Where QSettings keeps the application's file inside a folder of user preferences.
QString fileIn(const QString &folder)
{
    return folder + QLatin1Char('/') + QCoreApplication::organizationName() + QLatin1Char('/') +
           QCoreApplication::applicationName() + QStringLiteral(".conf");
}

// This run's preferences: the file, whether the run passed it over and keeps its preferences in a folder of
// its own, and every change made through this file in the run (a removed key has no value), which a folder of
// the run's own starts with.
struct RunPreferences {
    QMutex lock;
    QSettings::Format format = QSettings::InvalidFormat;
    QString path;
    bool runOnly = false;
    std::unique_ptr<QTemporaryDir> runFolder;
    QMap<QString, std::optional<QVariant>> changes;
};

RunPreferences &run()
{
    static RunPreferences preferences;
    return preferences;
}

// The file and its lock are left as they are: this run keeps its preferences in a temporary folder of its
// own, which goes with it, starting from a copy of the file (when it is one) and this run's changes. Where no
// such folder can be made, QSettings is pointed at a path under /dev/null, where no file can be.
void passOver(RunPreferences &preferences, const QString &problem)
{
    preferences.runOnly = true;
    // QDir::tempPath() is empty when $TMPDIR names no folder; the folder is then not made at all.
    const QString temporary = QDir::tempPath();
    preferences.runFolder =
        std::make_unique<QTemporaryDir>((temporary.isEmpty() ? qEnvironmentVariable("TMPDIR") : temporary) +
                                        QStringLiteral("/Quenlark-XXXXXX"));
    if (preferences.runFolder->isValid()) {
        copyInto(preferences.path, fileIn(preferences.runFolder->path()));
        QSettings::setPath(preferences.format, QSettings::UserScope, preferences.runFolder->path());
        QSettings settings;
        for (auto it = preferences.changes.cbegin(); it != preferences.changes.cend(); ++it) {
            if (it.value())
                settings.setValue(it.key(), *it.value());
            else
                settings.remove(it.key());
        }
    } else {
        qCWarning(lcSettingsFile).noquote()
            << "Could not make a folder for this run's preferences:" << preferences.runFolder->errorString();
        QSettings::setPath(preferences.format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }
    reportProblem(problem + QStringLiteral("; changes are kept until the program ends"));
}

// Looks at the names QSettings would open for the preferences file before it opens them, and passes the file
// over when something is in the way. Called with the run's lock held.
void lookBeforeUse(RunPreferences &preferences)
{
    // Before install(), QSettings reads and writes another format.
    if (preferences.runOnly || preferences.path.isEmpty())
        return;
    if (const QString problem = fileProblem(preferences.path); !problem.isEmpty())
        passOver(preferences, problem);
}

// Why QSettings gave up a write of the file at path before it handed the write over (see writeFile()): the
// file could not be opened to write, or its lock could not be made in its folder.
QString refusal(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (::access(file.constData(), F_OK) == 0 && ::access(file.constData(), R_OK | W_OK) != 0)
        return QStringLiteral("Could not open \"%1\": %2").arg(path, qt_error_string(errno));
    if (::access(folderName.constData(), W_OK) != 0)
        return QStringLiteral("Could not write in \"%1\": %2").arg(folder, qt_error_string(errno));
    struct statvfs space {};
    if (::statvfs(folderName.constData(), &space) == 0 && space.f_bavail == 0)
        return QStringLiteral("Could not write in \"%1\": %2").arg(folder, qt_error_string(ENOSPC));
    return QStringLiteral("Could not write \"%1\"").arg(path);
}

// Sets (or, with no value, removes) key through QSettings, after a look at the names it would use; a write
// that QSettings gave up before handing it over is reported too.
void change(const QString &key, const std::optional<QVariant> &value)
{
    RunPreferences &preferences = run();
    const QMutexLocker locker(&preferences.lock);
    preferences.changes.insert(key, value);
    lookBeforeUse(preferences);
    QSettings settings;
    const int handedOver = writesHandedOver.load();
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    settings.sync();
    if (writesHandedOver.load() == handedOver)
        reportProblem(refusal(settings.fileName()));
}

} // namespace

void install()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readFile, writeFile);
    QSettings::setDefaultFormat(format);
    RunPreferences &preferences = run();
    const QMutexLocker locker(&preferences.lock);
    preferences.format = format;
    preferences.path = fileIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    if (const QString problem = startProblem(preferences.path); !problem.isEmpty())
        passOver(preferences, problem);
}

QVariant value(const QString &key, const QVariant &fallback)
{
    RunPreferences &preferences = run();
    const QMutexLocker locker(&preferences.lock);
    lookBeforeUse(preferences);
    return QSettings().value(key, fallback);
}

void setValue(const QString &key, const QVariant &value)
{
    change(key, value);
}

void remove(const QString &key)
{
    change(key, std::nullopt);
}

QString fileName()
{
    RunPreferences &preferences = run();
    const QMutexLocker locker(&preferences.lock);
    lookBeforeUse(preferences);
    return QSettings().fileName();
}

bool keptForThisRunOnly()
{
    RunPreferences &preferences = run();
    const QMutexLocker locker(&preferences.lock);
    return preferences.runOnly;
}

QString saveProblem()
{
    const QMutexLocker locker(&problemLock);
    return firstProblem;
}

void removeInterruptedWrites()
{
    const QString path = [] {
        RunPreferences &preferences = run();
        const QMutexLocker locker(&preferences.lock);
        return preferences.runOnly ? QString() : preferences.path;
    }();
    if (path.isEmpty())
        return;
    AtomicFile::removeRemnants(path);
    // A write killed while QSettings held its lock leaves the lock behind; taking it over removes it.
    if (!lockProblem(path).isEmpty())
        return;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (lock.tryLock(1000))
        lock.unlock();
}

} // namespace SettingsFile
