#include "core/SettingsFile.h"

#include "core/AtomicFile.h"
#include "core/IniText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDevice>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {

namespace {

Q_LOGGING_CATEGORY(lcSettingsFile, "quenlark.settings", QtInfoMsg)

bool readFile(QIODevice &device, QSettings::SettingsMap &values)
{
    values = IniText::read(device.readAll());
    return true;
}

// QSettings hands over its new file, opened, under the lock it holds while it writes. The data are written
// to the preferences file here, and QSettings is told that its own write failed, so that it discards its
// new file instead of renaming it over the old one; it then keeps the changes as not yet written and writes
// them again with its next write, which writes the same values.
bool writeFile(QIODevice &device, const QSettings::SettingsMap &values)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!file)
        return device.write(IniText::write(values)) >= 0;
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

    if (const Result<void> written = AtomicFile::write(file->fileName(), IniText::write(values)); !written) {
        qCWarning(lcSettingsFile).noquote() << written.error();
    }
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
    // A write killed while QSettings held its lock leaves the lock behind; taking it over removes it.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (lock.tryLock(1000))
        lock.unlock();
}

} // namespace SettingsFile
