// ctest-timeout: 180
// ctest-serial
// The generated configuration's visualizer output writes to one fixed FIFO path, so this runs alone.
#include "app/QuenlarkApp.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/ProcessRunner.h"
#include "core/ProgramFinder.h"
#include "platform/MpdService.h"
#include "player/PlayerViewModel.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/kit/Sheet.h"
#include "ui/setup/FirstRunSetupView.h"
#include "ui/setup/FolderChooser.h"
#include "ui/window/LibraryPlaceholder.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlayerView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

using test::click;
using test::part;
using test::textOf;
using test::typeInto;

namespace {

// A process that has ended, also one that lingers unreaped as a zombie.
bool processGone(qint64 pid)
{
    // Reads the Linux procfs stat line of the process, shaped "pid (name) state ...": a file that
    // cannot be opened means no such process, and ended is reported then.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself hold ')' or spaces, so the state is found after the last
    // ')': it sits two characters on, past the space, and "Z" marks a zombie.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Grabs the widget as drawn and hands the image to the shared screenshot helper under the given
// file name.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QCoreApplication::processEvents(); // rows added a moment ago show once their parent lays them out
    test::saveScreenshot(widget->grab().toImage(), name);
}

} // namespace

// Qt Test runs the slots in declaration order, and the second test builds on the first: it needs
// m_confPath, which the first test fills in, and the completed setup it saved. m_dir holds the
// music folder the wizard is given.
class FirstRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Empty until the first test has the wizard write the user's configuration; killMpd does
    // nothing while it is empty.
    QString m_confPath;

    // Stops an MPD started from the generated configuration by running "mpd --kill" with that
    // file, with a 20-second bound. It only runs once the file is known and the pid file it names
    // exists, and its result is ignored because this is a last tidy-up.
    void killMpd()
    {
        if (m_confPath.isEmpty() || !QFile::exists(QDir::homePath() + QStringLiteral("/.mpd/pid")))
            return;
        const std::optional<QString> mpd = ProgramFinder::mpdPath();
        if (mpd)
            (void)ProcessRunner::run(
                *mpd, {QStringLiteral("--kill"), m_confPath}, [](QByteArrayView) { return true; },
                std::chrono::seconds(20));
    }

private Q_SLOTS:
    void initTestCase()
    {
        MpdService::pinDirectWay(true);
        // Both are preconditions: the test library must exist and mpd must be installed, or
        // nothing can be started.
        QVERIFY(!test::musicLibrary().isEmpty());
        QVERIFY2(ProgramFinder::mpdPath(), "mpd is needed");
        // As on a machine with Debian's mpd package: a configuration for the system instance.
        test::writeSystemMpdConf("music_directory \"/var/lib/mpd/music\"\nport \"6600\"\n");
    }

    // Runs after every test, so a server left running by a failing test is stopped too.
    void cleanupTestCase() { killMpd(); }

    void newUserIsGuidedToAPlayingLibrary()
    {
        // The test expects fresh settings, so that the main window opens with the setup sheet.
        QVERIFY(!AppSettings::shared()->hasCompletedSetup());
        const QString library = test::musicLibrary();
        // Only the "Add source" prompt gets a folder, the test library; any other prompt gets no
        // folder.
        FolderChooser::setReplacement([library](QWidget *, const QString &prompt, const QString &) {
            return prompt == QLatin1String("Add source") ? std::optional<QString>(library) : std::nullopt;
        });

        QuenlarkApp app;
        MainWindow *window = app.newMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Held as a QPointer because the sheet may be deleted once setup ends; the later check
        // accepts either a deleted or a hidden sheet.
        QPointer<Sheet> sheet = window->findChild<Sheet *>();
        QVERIFY(sheet);
        FirstRunSetupView *wizard = sheet->findChild<FirstRunSetupView *>();
        QVERIFY(wizard);
        QTRY_VERIFY(sheet->isVisible());

        // Escape does not dismiss it.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(sheet->isVisible());

        // Debian's own configuration is the system instance's; the user's own file is offered.
        QVERIFY(part(wizard, QStringLiteral("systemConfRow"))->isVisibleTo(wizard));
        QVERIFY(part(wizard, QStringLiteral("systemConfRow"))->findChild<QLabel *>() != nullptr);
        QVERIFY(part(wizard, QStringLiteral("generateButton"))->isVisibleTo(wizard));
        saveScreenshot(sheet, QStringLiteral("firstrun-before.png"));

        // Binding port 0 lets the system choose a free port; the server is closed again at once so
        // that MPD can take that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        // Does not exist yet; the wizard writes it into the configuration, and the source is later
        // linked inside it.
        const QString music = m_dir.filePath(QStringLiteral("music"));
        typeInto(wizard, QStringLiteral("musicPathField"), music);
        typeInto(wizard, QStringLiteral("portField"), QString::number(port));

        // A host MPD cannot resolve: MPD says why, and the file can be written again.
        typeInto(wizard, QStringLiteral("hostField"), QStringLiteral("localhos"));
        // One spy serves every generate click below: each wait returns on the next emission, so
        // each click is paired with one wait.
        QSignalSpy started(wizard, &FirstRunSetupView::mpdStartFinished);
        click(wizard, QStringLiteral("generateButton"));
        QVERIFY(started.wait(test::kProcessWait));
        const QString refusal = textOf(wizard, QStringLiteral("mpdStartLabel"));
        QVERIFY2(refusal.contains(QStringLiteral("Failed to resolve 'localhos'")), qPrintable(refusal));
        QVERIFY(part(wizard, QStringLiteral("confDetectedRow"))->isVisibleTo(wizard));
        QVERIFY(part(wizard, QStringLiteral("generateButton"))->isVisibleTo(wizard));
        saveScreenshot(sheet, QStringLiteral("firstrun-refused.png"));

        // Nothing answers yet.
        QSignalSpy tested(wizard, &FirstRunSetupView::testFinished);
        typeInto(wizard, QStringLiteral("hostField"), QStringLiteral("127.0.0.1"));
        click(wizard, QStringLiteral("testConnectionButton"));
        QVERIFY(tested.wait(test::kProcessWait));
        QCOMPARE(textOf(wizard, QStringLiteral("testOutcomeLabel")), QStringLiteral("Could not connect"));
        QVERIFY(part(wizard, QStringLiteral("startMpdButton"))->isVisibleTo(wizard));

        // The file written for the refused attempt is already there, so this second write leaves a
        // .bak of it beside the new file.
        click(wizard, QStringLiteral("generateButton"));
        // From here on, cleanupTestCase can stop the server through this file.
        m_confPath = MPDConfFile::installedMPDConfPath();
        QVERIFY(QFile::exists(m_confPath + QStringLiteral(".bak")));
        const std::optional<MPDConf> conf = MPDConfFile::parseMPDConf(m_confPath);
        QVERIFY(conf);
        QCOMPARE(conf->musicDir, std::optional<QString>(music));
        QCOMPARE(conf->host, std::optional<QString>(QStringLiteral("127.0.0.1")));
        QCOMPARE(conf->port, std::optional<qint64>(port));
        QFile confFile(m_confPath);
        QVERIFY(confFile.open(QIODevice::ReadOnly));
        // The generated file puts MPD's pid file in the user's home; killMpd checks for the same
        // path, and the end of this test reads the server's pid from it.
        const QString pidFile = QDir::homePath() + QStringLiteral("/.mpd/pid");
        QVERIFY(QString::fromUtf8(confFile.readAll())
                    .contains(QStringLiteral("pid_file            \"%1\"").arg(pidFile)));
        // This same click also starts MPD, so a second emission follows the file's write.
        QVERIFY(started.wait(test::kProcessWait));
        QCOMPARE(textOf(wizard, QStringLiteral("mpdStartLabel")), QStringLiteral("MPD started"));
        // The connection is tested again by itself: the old "Could not connect" is gone.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(wizard, QStringLiteral("testOutcomeLabel")),
                                  QStringLiteral("Connected"), test::kProcessWait);
        QVERIFY(!part(wizard, QStringLiteral("startMpdButton"))->isVisibleTo(wizard));

        // Written again for another port while that MPD runs: it is not started a second time, and the
        // page says what runs.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 otherPort = other.serverPort();
        other.close();
        typeInto(wizard, QStringLiteral("portField"), QString::number(otherPort));
        click(wizard, QStringLiteral("generateButton"));
        QVERIFY(started.wait(test::kProcessWait));
        const QString running = textOf(wizard, QStringLiteral("mpdStartLabel"));
        QVERIFY2(running.contains(QStringLiteral("already running")), qPrintable(running));
        QVERIFY2(!running.contains(QStringLiteral("did not start")), qPrintable(running));
        // Back to the first port, so the file, the running server and the settings checked below
        // agree.
        typeInto(wizard, QStringLiteral("portField"), QString::number(port));
        click(wizard, QStringLiteral("generateButton"));
        QVERIFY(started.wait(test::kProcessWait));
        QCOMPARE(textOf(wizard, QStringLiteral("mpdStartLabel")), QStringLiteral("MPD started"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(wizard, QStringLiteral("testOutcomeLabel")),
                                  QStringLiteral("Connected"), test::kProcessWait);

        // Goes through the replaced chooser; the source ends up as a link in the music folder
        // named after the library folder, e.g. a library at /x/Lib gives music/Lib pointing to
        // /x/Lib.
        click(wizard, QStringLiteral("addSourceButton"));
        const QString link = music + u'/' + QFileInfo(library).fileName();
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(library).absoluteFilePath());
        QVERIFY(!part(wizard, QStringLiteral("noSourcesNote"))->isVisibleTo(wizard));
        saveScreenshot(sheet, QStringLiteral("firstrun-after.png"));

        // Taken before the sheet closes, while the window is known to be set up.
        PlayerViewModel *player = window->playerView()->vm();
        click(wizard, QStringLiteral("startButton"));
        // Starting completes setup and saves the wizard's folder, host and port, checked next.
        QTRY_VERIFY(sheet.isNull() || !sheet->isVisible());
        AppSettings *settings = AppSettings::shared();
        QVERIFY(settings->hasCompletedSetup());
        QCOMPARE(settings->musicLibraryPath(), music);
        QCOMPARE(settings->mpdHost(), QStringLiteral("127.0.0.1"));
        QCOMPARE(settings->mpdPort(), qint64(port));
        QTRY_VERIFY_WITH_TIMEOUT(player->connection()->connected(), test::kProcessWait);
        // Sums the tracks of every album the player's library lists, so the count follows the
        // library as MPD reports it.
        const auto trackCount = [player] {
            qsizetype tracks = 0;
            for (const Album &album : player->library()->albums())
                tracks += album.tracks.size();
            return tracks;
        };
        // 4 albums and 11 tracks are what the test library holds; the album count is awaited first
        // since the library fills in as MPD answers.
        QTRY_COMPARE_WITH_TIMEOUT(player->library()->albums().size(), 4, test::kProcessWait);
        QCOMPARE(trackCount(), 11);

        // The server started from the generated file stops through it.
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // Read before the server is stopped, since the end check needs its pid.
        const qint64 mpdPid = pid.readAll().trimmed().toLongLong();
        QVERIFY(mpdPid > 0);
        // Playback is stopped before the server goes away.
        player->stop();
        const ProcessRunner::Result killed = ProcessRunner::run(
            *ProgramFinder::mpdPath(), {QStringLiteral("--kill"), m_confPath},
            [](QByteArrayView) { return true; }, std::chrono::seconds(20));
        QVERIFY(killed.succeeded());
        // The server may linger as an unreaped zombie, which processGone counts as ended.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(mpdPid), test::kProcessWait);
    }

    // The next start, after a logout stopped the MPD the wizard started: the window offers to start it.
    void nextStartOffersToStartTheUsersMpd()
    {
        // Runs only after newUserIsGuidedToAPlayingLibrary, which left the server stopped and the
        // configuration in place.
        QVERIFY2(!m_confPath.isEmpty(), "follows the first start");
        QVERIFY(AppSettings::shared()->hasCompletedSetup());
        // Looks the placeholder up anew each call, as each block opens its own window.
        const auto placeholderOf = [](MainWindow *window) {
            return window->findChild<LibraryPlaceholder *>();
        };
        {
            // Without the user's own file there is nothing of theirs to start.
            const QString aside = m_confPath + QStringLiteral(".aside");
            // Moved aside for this block only and put back at its end, so the start below finds it
            // again.
            QVERIFY(QFile::rename(m_confPath, aside));
            QuenlarkApp app;
            MainWindow *window = app.newMainWindow();
            // A non-empty headline marks that the placeholder has settled what to show.
            QTRY_VERIFY_WITH_TIMEOUT(!placeholderOf(window)->headline().isEmpty(), test::kProcessWait);
            QVERIFY(placeholderOf(window)->settingsButton()->isVisible());
            QVERIFY(!placeholderOf(window)->startMpdButton()->isVisible());
            QVERIFY(QFile::rename(aside, m_confPath));
        }
        QuenlarkApp app;
        MainWindow *window = app.newMainWindow();
        PlayerViewModel *player = window->playerView()->vm();
        LibraryPlaceholder *placeholder = placeholderOf(window);
        // With the user's file back, the stopped server can be started from the window.
        QTRY_VERIFY_WITH_TIMEOUT(placeholder->startMpdButton()->isVisible(), test::kProcessWait);
        QVERIFY2(placeholder->message().contains(QStringLiteral("loads by itself")),
                 qPrintable(placeholder->message()));
        QSignalSpy started(placeholder, &LibraryPlaceholder::mpdStartFinished);
        placeholder->startMpdButton()->click();
        // The click starts MPD from the user's file; the next wait shows the library fills without
        // further steps.
        QVERIFY(started.wait(test::kProcessWait));
        // Nobody clicks anything more: the library follows MPD's answer.
        QTRY_COMPARE_WITH_TIMEOUT(player->library()->albums().size(), 4, test::kProcessWait);
        // The server is left running; cleanupTestCase stops it through killMpd, as the pid file is
        // there again.
        player->stop();
    }
};

QUENLARK_TEST_MAIN(FirstRunTest)
#include "tst_firstrun.moc"
