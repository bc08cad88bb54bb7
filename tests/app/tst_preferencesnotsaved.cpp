// The user is told in the main windows, once per run, that the preferences cannot be saved, and why.
#include "app/QuenlarkApp.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/SettingsFile.h"
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "ui/kit/SymbolButton.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PreferencesNotice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

PreferencesNotice *noticeOf(const MainWindow *window)
{
    return window->findChild<PreferencesNotice *>();
}

// Notes the class of every widget that shows as a window of its own.
class ShownWindows : public QObject {
public:
    QStringList classes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            classes.append(QString::fromLatin1(watched->metaObject()->className()));
        return false;
    }
};

// A start of the program, its first window and nothing more, with the preferences as the test left them:
// "--start <text>" ends with 0 when that window shows the notice, inside it and never as a window of its
// own, and its text holds <text>.
int startProcess(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QuenlarkApp::configure(application);
    ShownWindows shown;
    application.installEventFilter(&shown);
    QuenlarkApp app;
    const MainWindow *window = app.newMainWindow();
    const PreferencesNotice *notice = noticeOf(window);
    if (!notice || !notice->isVisible())
        return 1;
    if (shown.classes != QStringList{QStringLiteral("MainWindow")})
        return 3;
    return notice->text().contains(QString::fromLocal8Bit(argv[2])) ? 0 : 2;
}

// Lets everything posted so far be delivered: gives once the event loop reached what is posted now.
bool deliverPosted()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; });
}

} // namespace

class PreferencesNotSavedTest : public QObject {
    Q_OBJECT

    QString m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // The windows' player states poll: nothing answers on that port once probe is closed.
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(probe.serverPort());
        AppSettings::shared()->setHasCompletedSetup(true);
        m_folder = QFileInfo(QSettings().fileName()).absolutePath();
        // The credentials are read on a pool thread through a QSettings of their own: that read must be over
        // before a test puts a pipe at the lock's name, or it would open the pipe and wait for good.
        AppSettings::shared()->credentialsRead().waitForFinished();
    }

    // The preferences file, or its lock's name, is taken by something else as the program starts: the
    // run's preferences are kept for the run only, and its first window says so, naming what is in the way.
    void aProblemMetAtStartIsToldInTheFirstWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<test::OddEntry>("kind");
        QTest::newRow("a pipe as the lock") << QStringLiteral("Quenlark.conf.lock") << test::OddEntry::Pipe;
        QTest::newRow("a folder as the preferences file")
            << QStringLiteral("Quenlark.conf") << test::OddEntry::Folder;
    }
    void aProblemMetAtStartIsToldInTheFirstWindow()
    {
        QFETCH(QString, name);
        QFETCH(test::OddEntry, kind);
        const QString path = m_folder + QLatin1Char('/') + name;
        const QString saved = path + QStringLiteral(".saved");
        QVERIFY(!QFileInfo::exists(path) || QFile::rename(path, saved));
        QVERIFY(test::makeOddEntry(path, kind));

        QProcess start;
        start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), path});
        const bool ended = start.waitForFinished(test::kProcessWait);
        if (!ended)
            start.kill();
        QVERIFY(QDir().rmdir(path) || QFile::remove(path));
        QVERIFY(!QFileInfo::exists(saved) || QFile::rename(saved, path));
        QVERIFY2(ended, "the start waited on the entry");
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
    }

    // Every write of the preferences fails (each of the names its temporary file may have is taken by a
    // folder): every window open at the first failure tells the user, with the reason, once; a later
    // failure tells nothing again, and a window opened later does not repeat it.
    void aFailedWriteIsToldOnceInTheOpenWindows()
    {
        QuenlarkApp app;
        QList<MainWindow *> windows{app.newMainWindow(), app.newMainWindow()};
        for (MainWindow *window : windows) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(!noticeOf(window)->isVisible());
        }
        QStringList slotNames;
        for (int slot = 0; slot < 4; ++slot) {
            slotNames.append(m_folder + QStringLiteral("/.Quenlark.conf.quenlark-%1").arg(slot));
            QVERIFY(test::makeOddEntry(slotNames.last(), test::OddEntry::Folder));
        }
        const auto removeSlots = qScopeGuard([&slotNames] {
            for (const QString &slot : slotNames)
                QDir().rmdir(slot);
        });
        QSignalSpy told(AppNotifications::shared(), &AppNotifications::preferencesNotSaved);

        AppSettings::shared()->setMusicLibraryPath(QStringLiteral("/music/first"));
        QVERIFY(told.wait());
        const QString reason = told.at(0).at(0).toString();
        QCOMPARE(reason, SettingsFile::saveProblem());
        QVERIFY2(reason.contains(QSettings().fileName()), qPrintable(reason));
        for (const MainWindow *window : windows) {
            QVERIFY(noticeOf(window)->isVisible());
            QCOMPARE(noticeOf(window)->text(), QStringLiteral("Preferences cannot be saved: ") + reason);
        }

        auto *close = noticeOf(windows.first())->findChild<SymbolButton *>(QStringLiteral("closeNotice"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!noticeOf(windows.first())->isVisible());
        AppSettings::shared()->setMusicLibraryPath(QStringLiteral("/music/second"));
        MainWindow *later = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(later));
        QVERIFY(deliverPosted());
        QCOMPARE(told.size(), 1);
        QVERIFY(!noticeOf(windows.first())->isVisible());
        QVERIFY(noticeOf(windows.last())->isVisible());
        QVERIFY(!noticeOf(later)->isVisible());
    }
};

QUENLARK_TEST_MAIN_WITH_CHILD(PreferencesNotSavedTest, "--start", startProcess)
#include "tst_preferencesnotsaved.moc"
