// ctest-timeout: 240
// The user is told when the preferences cannot be saved, whatever stops the save: a full disk, a folder the
// user may not write in, a preferences file the user may not read (told as the first-run set-up shows).
#include "app/QuenlarkApp.h"
#include "core/AppSettings.h"
#include "support/SetUpPreferences.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PreferencesNotice.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The user the program runs as when the test runs as root, for whom file modes hold.
constexpr uid_t kNobody = 65534;
// The child could not set the fault up: the system does not allow it here.
constexpr int kCannotSetUp = 77;

// Puts a small disk of the process's own at folder, with the preferences file in it and no room left.
bool fillASmallDisk(const QString &folder)
{
    QFile original(folder + QStringLiteral("/Quenlark.conf"));
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QByteArray preferences = original.readAll();
    // The disk is mounted in a namespace of the process's own, so it goes with the process.
    const QByteArray name = QFile::encodeName(folder);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", name.constData(), "tmpfs", 0, "size=64k") != 0)
        return false;
    QFile file(folder + QStringLiteral("/Quenlark.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(preferences) != preferences.size() || !file.flush())
        return false;
    file.close();
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) > 0) {
    }
    return true;
}

bool becomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Gives once the event loop has delivered everything posted before.
void deliverPosted()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    (void)QTest::qWaitFor([&reached] { return reached; });
}

// "--fail <fault>": the program starts as a user who meets the fault ("full-disk", "read-only-folder",
// "unreadable-file") and opens its first window; but for the unreadable file, a setting then changes. Prints
// the window's notice and ends with 0 when it shows (and, for the unreadable file, when the first-run set-up
// shows below it and says that its settings apply to this run only); with kCannotSetUp when the system does
// not let the fault be set up.
int failingStart(int argc, char *argv[])
{
    const QByteArray fault = argv[2];
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quenlark");
    if (fault == "full-disk" && !fillASmallDisk(folder))
        return kCannotSetUp;
    if (::geteuid() == 0 && fault != "full-disk" && !becomeNobody())
        return kCannotSetUp;
    QApplication application(argc, argv);
    QuenlarkApp::configure(application);
    QuenlarkApp app;
    const MainWindow *window = app.newMainWindow();
    if (fault != "unreadable-file") {
        AppSettings::shared()->setMusicLibraryPath(QStringLiteral("/music/elsewhere"));
        deliverPosted();
    }
    const auto *notice = window->findChild<PreferencesNotice *>();
    std::printf("%s\n", notice ? qPrintable(notice->text()) : "no notice");
    if (!notice || !notice->isVisible())
        return 1;
    if (fault == "unreadable-file") {
        // The set-up shows as a sheet over the window, once the window shows.
        const auto shownSetup = [] {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *setup = qobject_cast<FirstRunSetupView *>(widget); setup && setup->isVisible())
                    return setup;
            }
            return static_cast<FirstRunSetupView *>(nullptr);
        };
        if (!QTest::qWaitFor([&] { return shownSetup() != nullptr; }, test::kProcessWait))
            return 2;
        const auto *runOnly = shownSetup()->findChild<QWidget *>(QStringLiteral("setupRunOnly"));
        if (!runOnly || !runOnly->isVisible())
            return 3;
    }
    return 0;
}

} // namespace

class FailedPreferenceSavesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theUserIsToldWhyThePreferencesCannotBeSaved_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("reason");    // the system's error
        QTest::addColumn<QString>("named"); // what the notice names, inside the home folder
        QTest::newRow("a full disk") << QStringLiteral("full-disk") << ENOSPC
                                     << QStringLiteral(".config/Quenlark");
        QTest::newRow("a read-only folder")
            << QStringLiteral("read-only-folder") << EACCES << QStringLiteral(".config/Quenlark");
        QTest::newRow("a file the user may not read") << QStringLiteral("unreadable-file") << EACCES
                                                      << QStringLiteral(".config/Quenlark/Quenlark.conf");
    }
    void theUserIsToldWhyThePreferencesCannotBeSaved()
    {
        QFETCH(QString, fault);
        QFETCH(int, reason);
        QFETCH(QString, named);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".config/Quenlark"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("tmp"))));
        QVERIFY(!test::writeSetUpPreferences(folder).isEmpty());
        // As root, file modes hold for the user the program then runs as.
        if (::geteuid() == 0) {
            QVERIFY(::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody) == 0);
            QDirIterator entries(home.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                 QDirIterator::Subdirectories);
            while (entries.hasNext())
                QVERIFY(::chown(QFile::encodeName(entries.next()).constData(), kNobody, kNobody) == 0);
        }
        if (fault == QStringLiteral("read-only-folder"))
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (fault == QStringLiteral("unreadable-file"))
            QVERIFY(QFile::setPermissions(folder + QStringLiteral("/Quenlark.conf"), {}));

        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("QUENLARK_SYSTEM_MPD_CONFS"),
                           home.filePath(QStringLiteral("mpd.conf")));
        start.setProcessEnvironment(environment);
        start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fail"), fault});
        const bool ended = start.waitForFinished(120000);
        if (!ended) {
            start.kill();
            start.waitForFinished();
        }
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(ended, "the program did not end");
        const QString told = QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
        if (start.exitCode() == kCannotSetUp)
            QSKIP("the system does not let this test mount a small disk or run as another user");
        QVERIFY2(
            start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0,
            qPrintable(QStringLiteral("exit %1; notice: %2; %3")
                           .arg(start.exitCode())
                           .arg(told, QString::fromLocal8Bit(start.readAllStandardError().right(2000)))));
        QVERIFY2(told.contains(qt_error_string(reason)), qPrintable(told));
        QVERIFY2(told.contains(QLatin1Char('"') + home.filePath(named) + QLatin1Char('"')), qPrintable(told));
    }
};

QUENLARK_TEST_MAIN_WITH_CHILD(FailedPreferenceSavesTest, "--fail", failingStart)
#include "tst_failedpreferencesaves.moc"
