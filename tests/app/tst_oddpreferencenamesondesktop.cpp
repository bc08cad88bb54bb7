// ctest-desktop
// ctest-timeout: 240
// The program itself, started as a user would, with something that is not its own under a name that a write
// of its preferences file uses beside the file: its window shows, closing the window (which writes the
// preferences) ends the program at once, and what was under the name is left as it was.
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/XDesktop.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <memory>

namespace {

const QByteArray kUsersNotes = "my notes\n";

} // namespace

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
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const QByteArray preferences = "[General]\nhasCompletedSetup=true\nmpdHost=127.0.0.1\nmpdPort=" +
                                       QByteArray::number(closedPort) + '\n';
        QFile file(folder + QStringLiteral("/Quenlark.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(preferences) == preferences.size());
        file.close();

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
};

QUENLARK_TEST_MAIN(OddPreferenceNamesOnDesktopTest)
#include "tst_oddpreferencenamesondesktop.moc"
