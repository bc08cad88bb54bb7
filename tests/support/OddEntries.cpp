/*
 * Creates and recognises filesystem entries that are not regular files (a folder, a named pipe, a
 * dangling symbolic link) through POSIX calls. addOddEntryRows turns a list of kinds into QTest
 * data rows, so a data-driven test runs once per kind, makes the entry with makeOddEntry and
 * checks it with isOddEntry.
 */
#include "support/OddEntries.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

bool makeOddEntry(const QString &path, OddEntry kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case OddEntry::Folder:
        // Fails, returning false, when anything already exists at the path.
        return ::mkdir(name.constData(), 0700) == 0;
    case OddEntry::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case OddEntry::Link:
        // The relative target is resolved beside the link, so the link dangles unless an entry
        // named "nowhere" sits there.
        return ::symlink("nowhere", name.constData()) == 0;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

void addOddEntryRows(QList<OddEntry> kinds)
{
    QTest::addColumn<OddEntry>("kind");
    for (const OddEntry kind : kinds) {
        switch (kind) {
        case OddEntry::Folder:
            QTest::newRow("folder") << kind;
            break;
        case OddEntry::Pipe:
            QTest::newRow("named pipe") << kind;
            break;
        case OddEntry::Link:
            QTest::newRow("link") << kind;
            break;
        }
    }
}

bool isOddEntry(const QString &path, OddEntry kind)
{
    struct stat status {};
    // lstat examines the link itself rather than its target, so a dangling link still counts; a
    // missing path gives false.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    switch (kind) {
    case OddEntry::Folder:
        return S_ISDIR(status.st_mode);
    case OddEntry::Pipe:
        return S_ISFIFO(status.st_mode);
    case OddEntry::Link:
        return S_ISLNK(status.st_mode);
    }
    return false;
}

void releasePipe(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A non-blocking read open succeeds with no writer, and having a reader lets the non-blocking
    // write open succeed; opening both ends lets an open blocked on the other end return. Failed
    // opens (-1) are skipped.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    for (const int fd : {writer, reader}) {
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace test
