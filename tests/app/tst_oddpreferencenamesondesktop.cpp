// ctest-desktop
// ctest-timeout: 900
// The program itself, started as a user would, with something that is not its own under a name that a write
// of its preferences file uses beside the file, there at start or put there while it runs: its windows
// answer, closing them (which writes the preferences) and quitting end the program at once, and what was
// under the name is left as it was.
#include "support/OddEntries.h"
#include "support/SetUpPreferences.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kUsersNotes = "my notes\n";

// What is put under a name while the program runs: a folder, a named pipe, a socket, a device, a link to a
// young file of the user's, another user's young file, a link or a second name of a file of the user's that
// is two hours old (old enough for a lock left by a killed write).
enum class Entry { Folder, Pipe, Socket, Device, YoungLink, OtherUsersFile, OldLink, HardLink };

// The user that owns "another user's file".
constexpr uid_t kNobody = 65534;

// Makes the entry at path; `notes` is the user's file that the links name. False when the system refuses.
bool makeEntry(const QString &path, Entry kind, const QString &notes)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray target = QFile::encodeName(notes);
    switch (kind) {
    case Entry::Folder:
        return ::mkdir(name.constData(), 0700) == 0;
    case Entry::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case Entry::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    case Entry::Device:
        return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    case Entry::YoungLink:
    case Entry::OldLink:
        return ::symlink(target.constData(), name.constData()) == 0;
    case Entry::OtherUsersFile: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("12345\n") > 0 &&
               ::chown(name.constData(), kNobody, kNobody) == 0;
    }
    case Entry::HardLink:
        return ::link(target.constData(), name.constData()) == 0;
    }
    return false;
}

// What lstat() says of the entry at path, to compare before and after.
QString identity(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    return QStringLiteral("inode %1, mode %2, owner %3, links %4, %5")
        .arg(status.st_ino)
        .arg(status.st_mode, 0, 8)
        .arg(status.st_uid)
        .arg(status.st_nlink)
        .arg(QFileInfo(path).symLinkTarget());
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class OddPreferenceNamesOnDesktopTest : public QObject {
    Q_OBJECT

    test::XDesktop m_x;

    // The program, started with the home folder `home` and nothing on the MPD port it is given.
    static std::unique_ptr<QProcess> startProgram(const QString &home)
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        // A runtime folder of its own, so that no other copy of the program takes its start over.
        const QString runtime = home + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(QUENLARK_PROGRAM), {});
        return program;
    }

    // Types Ctrl and the key in the window, once the window manager made it the active window. A window that
    // has just shown may take the keyboard after it was asked for: it is asked for again until it is given.
    bool typeIn(quint32 window, quint32 keysym) const
    {
        const auto active = [&] {
            if (m_x.activeWindow() == window)
                return true;
            m_x.activate(window);
            return false;
        };
        return QTest::qWaitFor(active, test::kProcessWait) && m_x.type(window, keysym, XCB_MOD_MASK_CONTROL);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_x.ready(), "runs on an X display"); }

    // The preferences' lock, the lock QLockFile takes while it removes a stale one, and the names earlier
    // versions gave a scratch file of the preferences and its lock.
    void theProgramStartsAndEndsBesideAnOddEntry_data()
    {
        // What is put under the name: a folder, a named pipe, or a link to a file of the user's that is an
        // hour old (old enough for a lock left by a killed write).
        QTest::addColumn<QString>("name");
        QTest::addColumn<test::OddEntry>("kind");
        for (const char *name : {"Quenlark.conf.lock", "Quenlark.conf.lock.rmlock",
                                 ".Quenlark.conf.quenlark-scratch", ".Quenlark.conf.quenlark-scratch.lock"}) {
            QTest::addRow("folder as %s", name) << QString::fromLatin1(name) << test::OddEntry::Folder;
            QTest::addRow("pipe as %s", name) << QString::fromLatin1(name) << test::OddEntry::Pipe;
            QTest::addRow("link to a user's file as %s", name)
                << QString::fromLatin1(name) << test::OddEntry::Link;
        }
    }
    void theProgramStartsAndEndsBesideAnOddEntry()
    {
        QFETCH(QString, name);
        QFETCH(test::OddEntry, kind);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".config/Quenlark"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray preferences = test::writeSetUpPreferences(folder);
        QVERIFY(!preferences.isEmpty());
        QFile file(folder + QStringLiteral("/Quenlark.conf"));

        const QString path = folder + QLatin1Char('/') + name;
        const QString notes = home.filePath(QStringLiteral("notes.txt"));
        const QDateTime anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
        if (kind == test::OddEntry::Link) {
            QFile users(notes);
            QVERIFY(users.open(QIODevice::WriteOnly) && users.write(kUsersNotes) == kUsersNotes.size() &&
                    users.flush());
            QVERIFY(users.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
            users.close();
            QVERIFY(QFile::link(notes, path));
        } else {
            QVERIFY(test::makeOddEntry(path, kind));
        }

        const std::unique_ptr<QProcess> program = startProgram(home.path());
        QVERIFY(program->waitForStarted());
        const auto framedWindow = [&] {
            for (quint32 window : m_x.windowsOf(program->processId())) {
                if (!m_x.frame(window).isEmpty())
                    return window;
            }
            return quint32(0);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(framedWindow() != 0, "no window showed", test::kProcessWait);
        m_x.askToClose(framedWindow());
        // A generous bound: the whole suite may hold every core while the program ends.
        const bool ended = program->waitForFinished(test::kProcessWait);
        if (!ended) {
            test::releasePipe(path);
            program->kill();
            program->waitForFinished();
        }
        QVERIFY2(ended, "the program did not end once its window was closed");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);

        if (kind == test::OddEntry::Link) {
            QCOMPARE(QFileInfo(path).symLinkTarget(), notes);
            QFile users(notes);
            QVERIFY(users.open(QIODevice::ReadOnly));
            QCOMPARE(users.readAll(), kUsersNotes);
            QCOMPARE(users.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(),
                     anHourAgo.toSecsSinceEpoch());
        } else {
            QVERIFY(test::isOddEntry(path, kind));
        }
        // The window's place was written on closing, unless the lock's name was in the way: then the
        // preferences were kept for the run only, and the file is as it was.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        if (name.contains(QStringLiteral("scratch")))
            QVERIFY2(written.contains("MainWindowGeometry="), written.constData());
        else
            QCOMPARE(written, preferences);
    }

    // The same names, and others of the kinds QLockFile waits on or removes, taken while a window is open:
    // a new window, closing it (a write of the preferences), another new window and quitting all happen at
    // once, the run keeps its preferences to itself from then on, and what was put there (and the file a
    // link names) is left as it was. A lock a killed write left goes with the second name, since QLockFile
    // only uses that name to remove a stale lock.
    void anEntryPutThereWhileTheProgramRunsIsLeftAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Entry>("kind");
        const QList<std::pair<const char *, Entry>> kinds{
            {"folder", Entry::Folder},
            {"pipe", Entry::Pipe},
            {"socket", Entry::Socket},
            {"device", Entry::Device},
            {"link to a young file", Entry::YoungLink},
            {"another user's file", Entry::OtherUsersFile},
            {"link to an old file", Entry::OldLink},
            {"second name of an old file", Entry::HardLink},
        };
        for (const char *name : {"Quenlark.conf.lock", "Quenlark.conf.lock.rmlock"}) {
            for (const auto &[what, kind] : kinds)
                QTest::addRow("%s as %s", what, name) << QString::fromLatin1(name) << kind;
        }
    }
    void anEntryPutThereWhileTheProgramRunsIsLeftAlone()
    {
        QFETCH(QString, name);
        QFETCH(Entry, kind);
        if ((kind == Entry::Device || kind == Entry::OtherUsersFile) && ::geteuid() != 0)
            QSKIP("only root makes a device or another user's file");
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".config/Quenlark"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray preferences = test::writeSetUpPreferences(folder);
        QVERIFY(!preferences.isEmpty());
        QFile file(folder + QStringLiteral("/Quenlark.conf"));
        const QString notes = home.filePath(QStringLiteral("notes.txt"));
        QFile users(notes);
        QVERIFY(users.open(QIODevice::WriteOnly) && users.write(kUsersNotes) == kUsersNotes.size() &&
                users.flush());
        const QDateTime notesTime = kind == Entry::YoungLink
                                        ? users.fileTime(QFileDevice::FileModificationTime)
                                        : QDateTime::currentDateTimeUtc().addSecs(-7200);
        QVERIFY(users.setFileTime(notesTime, QFileDevice::FileModificationTime));
        users.close();

        const std::unique_ptr<QProcess> program = startProgram(home.path());
        QVERIFY(program->waitForStarted());
        const auto framedWindows = [&] {
            QList<quint32> framed;
            for (quint32 window : m_x.windowsOf(program->processId())) {
                if (!m_x.frame(window).isEmpty())
                    framed.append(window);
            }
            return framed;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(framedWindows().size() == 1, "no window showed", test::kProcessWait);
        const quint32 first = framedWindows().first();

        const QString path = folder + QLatin1Char('/') + name;
        QVERIFY(makeEntry(path, kind, notes));
        const QString entry = identity(path);
        if (name.endsWith(QStringLiteral(".rmlock"))) {
            QFile killedWritersLock(folder + QStringLiteral("/Quenlark.conf.lock"));
            QVERIFY(killedWritersLock.open(QIODevice::WriteOnly));
            QVERIFY(killedWritersLock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-7200),
                                                  QFileDevice::FileModificationTime));
        }
        const auto ends = qScopeGuard([&] {
            if (program->state() == QProcess::NotRunning)
                return;
            if (kind == Entry::Pipe)
                test::releasePipe(path);
            program->kill();
            program->waitForFinished();
        });
        QVERIFY(typeIn(first, 'n'));
        QTRY_VERIFY2_WITH_TIMEOUT(framedWindows().size() == 2, "Ctrl+N opened no window", test::kProcessWait);
        QList<quint32> windows = framedWindows();
        windows.removeAll(first);
        QCOMPARE(windows.size(), 1);
        const quint32 second = windows.first();
        QVERIFY(typeIn(second, 'w'));
        QTRY_VERIFY2_WITH_TIMEOUT(framedWindows() == QList<quint32>{first}, "Ctrl+W closed no window",
                                  test::kProcessWait);
        QVERIFY(typeIn(first, 'n'));
        QTRY_VERIFY2_WITH_TIMEOUT(framedWindows().size() == 2, "the window no longer answers",
                                  test::kProcessWait);
        QVERIFY(typeIn(first, 'q'));
        // A generous bound: the whole suite may hold every core while the program ends.
        QVERIFY2(program->waitForFinished(test::kProcessWait), "the program did not end on Ctrl+Q");
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);

        QCOMPARE(identity(path), entry);
        QVERIFY(users.open(QIODevice::ReadOnly));
        QCOMPARE(users.readAll(), kUsersNotes);
        QCOMPARE(users.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch(),
                 notesTime.toSecsSinceEpoch());
        users.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), preferences);
    }
};

QUENLARK_TEST_MAIN(OddPreferenceNamesOnDesktopTest)
#include "tst_oddpreferencenamesondesktop.moc"
