/*
 * Drives the Settings maintenance rebuild against a real MPD that the test launches itself, from a
 * configuration written where the app detects one. initTestCase writes that configuration, starts
 * MPD, waits for its first scan, loads the library into a view model and shows the settings view.
 * The tests then press the rebuild controls or start DatabaseRebuild directly, and check the pid
 * file, MPD's answers, the result text and the notifications. All tests share one server, one
 * decoy process and the shared DatabaseRebuild, whose result carries over between tests. QtTest
 * runs them in declaration order, so the failing-start test must stay last.
 */
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/MPDConfFile.h"
#include "core/ProgramFinder.h"
#include "platform/MpdService.h"
#include "player/DatabaseRebuild.h"
#include "player/PlayerViewModel.h"
#include "support/EventLoop.h"
#include "support/FakeGenreLookup.h"
#include "support/FreePort.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/GeneralTab.h"
#include "ui/settings/MaintenanceSection.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

// ctest-timeout: 180

using namespace std::chrono_literals;
using test::click;
using test::part;
using test::shown;
using test::textOf;

namespace {

const QString kRatedSong = QStringLiteral("Aurora Fields/Northern Lights/01 Morning Frost.flac");

// Returns the whole file as trimmed text, or an empty string when it cannot be opened, so a
// missing pid file reads as empty.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// False when the file cannot be opened or is written short; otherwise the result of giving only
// the owner read, write and execute rights.
bool writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Sorting the ids makes two library loads compare equal whatever order they list their albums in.
QStringList sortedIds(const QList<Album> &albums)
{
    QStringList ids;
    for (const Album &album : albums)
        ids.append(album.id);
    ids.sort();
    return ids;
}

// Pictures for review, written only when QUENLARK_SCREENSHOT_DIR names a folder.
void snapshot(QWidget *widget, const QString &name)
{
    // A null widget, as findChild returns when no part has that name, is skipped.
    if (widget)
        test::saveScreenshot(widget->grab().toImage(), name + QStringLiteral(".png"));
}

} // namespace

// A database rebuild of this user's own MPD: a server the test starts daemonised from a configuration
// at the per-user detection path in the private home, stopped and started by the rebuild through that
// file, and stopped by the test through it at the end (not a test::RealMpd, which keeps MPD as its own
// child and stops it by its pid).
class MaintenanceOnMpdTest : public QObject {
    Q_OBJECT

    QString m_mpdProgram;
    // Configuration that MPD runs from, and the file through which the rebuild and the cleanup
    // stop MPD.
    QString m_conf;
    // MPD's state folder in the home, holding its database, stickers, pid, state and log.
    QString m_state;
    // A free port picked at start, written into both the configuration and the app's settings.
    quint16 m_port = 0;
    // Holds the decoy, the wrapper script and the undeletable folder; it is removed together with
    // the test object.
    QTemporaryDir m_scratch;
    // A copy of sleep named mpd, which must still be running after every rebuild.
    QProcess m_decoy;
    std::unique_ptr<PlayerViewModel> m_vm;
    std::unique_ptr<SettingsView> m_view;

    QString database() const { return m_state + QStringLiteral("/database"); }
    QString pidFile() const { return m_state + QStringLiteral("/pid"); }

    // One command on a fresh connection; the reply's lines, empty when MPD does not answer.
    QStringList command(const QString &line) const
    {
        // A new client for each command, with timeouts of 1 s and 5 s, so a call to a stopped
        // server ends within them.
        const MPDClient client(QStringLiteral("127.0.0.1"), m_port, MPDClient::Timeouts{1000ms, 5000ms});
        return QCoro::waitFor(client.send(line)).lines;
    }

    bool scanned() const
    {
        // The scan counts as done when MPD answers, reports no update in progress and has written
        // its database file.
        const QStringList status = command(QStringLiteral("status"));
        return !status.isEmpty() && status.filter(QStringLiteral("updating_db:")).isEmpty() &&
               QFile::exists(database());
    }

    void writeConf()
    {
        QStringList lines;
        // Each setting becomes a line holding the key and its quoted value.
        const auto setting = [&](const char *key, const QString &value) {
            lines << QStringLiteral("%1 \"%2\"").arg(QLatin1String(key), value);
        };
        setting("music_directory", test::musicLibrary());
        setting("db_file", database());
        setting("sticker_file", m_state + QStringLiteral("/sticker.sql"));
        setting("pid_file", pidFile());
        setting("state_file", m_state + QStringLiteral("/state"));
        setting("log_file", m_state + QStringLiteral("/log"));
        setting("bind_to_address", QStringLiteral("127.0.0.1"));
        setting("port", QString::number(m_port));
        // No automatic update, so the only scans are the first one and those a rebuild starts.
        setting("auto_update", QStringLiteral("no"));
        setting("zeroconf_enabled", QStringLiteral("no"));
        setting("follow_outside_symlinks", QStringLiteral("yes"));
        setting("follow_inside_symlinks", QStringLiteral("yes"));
        // A null output lets MPD play without an audio device.
        lines << QStringLiteral("audio_output {\n  type \"null\"\n  name \"Null\"\n}");
        QFile file(m_conf);
        // Truncate replaces any configuration already at the detected path.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(u'\n') + u'\n').toUtf8());
    }

    RebuildPlan surveyedPlan()
    {
        MaintenanceSection *section = m_view->generalTab()->maintenance();
        QSignalSpy surveyed(section, &MaintenanceSection::planChanged);
        section->refreshPlan();
        // A survey whose answer is ready at once reports before refreshPlan() returns.
        if (surveyed.isEmpty() && !surveyed.wait(test::kProcessWait))
            return {};
        // Returns an empty plan when the survey never reported or produced no plan; callers then
        // fail on its way.
        return section->plan().value_or(RebuildPlan{});
    }

    // Presses "Rebuild", checks the confirmation and confirms it.
    void confirmRebuild()
    {
        MaintenanceSection *section = m_view->generalTab()->maintenance();
        click(m_view.get(), QStringLiteral("rebuildButton"));
        QTRY_VERIFY_WITH_TIMEOUT(section->confirmation(), test::kProcessWait);
        // The confirmation must name this test's database path.
        QCOMPARE(section->confirmation()->text(),
                 QStringLiteral(
                     "This will stop MPD, delete its database (%1) and start it again. The library will be "
                     "re-scanned from scratch. Favorites and preferred versions (stickers) are preserved.")
                     .arg(database()));
        click(section, QStringLiteral("confirmRebuildButton"));
        // Confirming starts the rebuild at once: before the test yields, the rebuild is in
        // progress, the spinner shows and the button is hidden.
        QVERIFY(DatabaseRebuild::shared()->inProgress());
        QVERIFY(shown(m_view.get(), QStringLiteral("rebuildSpinner")));
        QVERIFY(!shown(m_view.get(), QStringLiteral("rebuildButton")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        MpdService::pinDirectWay(true);
        AppSettings::shared()->setHasCompletedSetup(true);
        const std::optional<QString> mpd = ProgramFinder::mpdPath();
        QVERIFY2(mpd, "mpd is not installed");
        m_mpdProgram = *mpd;
        QVERIFY(!test::musicLibrary().isEmpty());
        // State goes under the home's .mpd folder and the configuration at the path the app
        // detects, so the rebuild finds this MPD through its own detection.
        m_state = QDir::homePath() + QStringLiteral("/.mpd");
        m_conf = MPDConfFile::installedMPDConfPath();
        QVERIFY(QDir().mkpath(m_state));
        QVERIFY(QDir().mkpath(QFileInfo(m_conf).path()));
        m_port = test::freePort();
        writeConf();
        // MPD daemonises and exits with 0 once started; the test then waits for its first scan to
        // finish.
        QCOMPARE(QProcess::execute(m_mpdProgram, {m_conf}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(scanned(), test::kProcessWait);
        // The settings point at this server before the view model below is made and loads the
        // library.
        AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
        AppSettings::shared()->setMpdPort(m_port);

        // A process named "mpd" that is not this MPD: nothing may stop it.
        const QString decoy = m_scratch.filePath(QStringLiteral("mpd"));
        // Copies sleep under the name mpd; the tests later check that this process is still
        // running after the rebuilds.
        QVERIFY(QFile::copy(ProgramFinder::findBinary(QStringLiteral("sleep")).value_or(QString()), decoy));
        QVERIFY(QFile::setPermissions(decoy, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        m_decoy.start(decoy, {QStringLiteral("600")});
        QVERIFY(m_decoy.waitForStarted());

        m_vm = std::make_unique<PlayerViewModel>();
        m_vm->library()->setGenreLookup(std::make_shared<test::FakeGenreLookup>());
        QCoro::waitFor(m_vm->loadLibrary());
        // The test library holds four albums; the rebuild test later compares album ids against
        // this load.
        QCOMPARE(m_vm->library()->albums().size(), 4);
        m_view = std::make_unique<SettingsView>();
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanupTestCase()
    {
        // The view and the model are released before MPD is stopped.
        m_view.reset();
        m_vm.reset();
        // Stops the daemon through its configuration, which names the pid file.
        QProcess::execute(m_mpdProgram, {QStringLiteral("--kill"), m_conf});
        // Kills the decoy only if it is still running.
        if (m_decoy.state() != QProcess::NotRunning) {
            m_decoy.kill();
            m_decoy.waitForFinished();
        }
    }

    void healthRowsShowTheTestsConfiguration()
    {
        GeneralTab *tab = m_view->generalTab();
        // The health rows read this test's configuration: the detected path, its db_file,
        // replaygain (which the configuration leaves unset) and auto_update set to no.
        QVERIFY(shown(tab, QStringLiteral("mpdConfSection")));
        QCOMPARE(textOf(tab, QStringLiteral("mpdConfPath")), m_conf);
        QCOMPARE(textOf(tab, QStringLiteral("healthDetail_db_file")), database());
        QCOMPARE(textOf(tab, QStringLiteral("healthDetail_replaygain")),
                 QStringLiteral("not set (bitperfect)"));
        QCOMPARE(textOf(tab, QStringLiteral("healthDetail_auto_update")),
                 QStringLiteral("no \u2014 run `mpc update` manually after adding music"));
    }

    void rebuildRestartsOurMpdAndTheLibraryReloads()
    {
        // The survey must choose the direct way before the rebuild runs.
        QCOMPARE(surveyedPlan().way, RebuildPlan::Way::Direct);
        // A rating sticker is set before the rebuild so its survival can be checked afterwards;
        // setting it answers with no lines.
        QCOMPARE(command(QStringLiteral("sticker set song \"%1\" rating 4").arg(kRatedSong)), QStringList());
        const QStringList albumsBefore = sortedIds(m_vm->library()->albums());
        const QString pidBefore = readAll(pidFile());
        // Seconds since the epoch at the start, compared below with MPD's last database update.
        const qint64 startedAt = QDateTime::currentSecsSinceEpoch();
        QSignalSpy posted(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt);
        QSignalSpy albumsChanged(m_vm.get()->library(), &LibraryStore::albumsChanged);

        confirmRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(!DatabaseRebuild::shared()->inProgress(), test::kProcessWait);

        const std::optional<DatabaseRebuild::Outcome> outcome = DatabaseRebuild::shared()->result();
        QVERIFY(outcome);
        QVERIFY2(outcome->success, qPrintable(outcome->message));
        QCOMPARE(textOf(m_view.get(), QStringLiteral("rebuildResultText")),
                 QStringLiteral("Database rebuilt \u2014 library will reload automatically"));
        QCOMPARE(part<TextLabel>(m_view.get(), QStringLiteral("rebuildResultText"))->colorRole(),
                 SystemColor::Green);
        // Another MPD process, which found no database and scanned anew.
        QVERIFY(!readAll(pidFile()).isEmpty());
        QVERIFY(readAll(pidFile()) != pidBefore);
        const MPDRecord stats = MPDClient::parseResponse(command(QStringLiteral("stats")));
        // A db_update at or after the start shows that the new database was scanned during this
        // rebuild.
        QVERIFY(stats.value(QStringLiteral("db_update")).toLongLong() >= startedAt);

        QTRY_COMPARE(posted.size(), 1);
        // The library changes at least twice and ends non-empty, holding the same albums as
        // before.
        QTRY_VERIFY_WITH_TIMEOUT(albumsChanged.size() >= 2 && !m_vm->library()->albums().isEmpty(),
                                 test::kProcessWait);
        QCOMPARE(sortedIds(m_vm->library()->albums()), albumsBefore);
        QCOMPARE(command(QStringLiteral("sticker get song \"%1\" rating").arg(kRatedSong)),
                 QStringList{QStringLiteral("sticker: rating=4")});
        // The decoy named mpd kept running through the stop and the start.
        QCOMPARE(m_decoy.state(), QProcess::Running);

        snapshot(m_view->generalTab()->findChild<QWidget *>(QStringLiteral("mpdConfSection")),
                 QStringLiteral("settings-mpdconf"));
        snapshot(m_view->generalTab()->findChild<QWidget *>(QStringLiteral("maintenanceSection")),
                 QStringLiteral("settings-maintenance"));
    }

    void cancelRunsNothing()
    {
        MaintenanceSection *section = m_view->generalTab()->maintenance();
        // The pid must stay as it was, showing that MPD was neither stopped nor started.
        const QString pidBefore = readAll(pidFile());
        click(m_view.get(), QStringLiteral("rebuildButton"));
        QTRY_VERIFY_WITH_TIMEOUT(section->confirmation(), test::kProcessWait);
        click(section, QStringLiteral("cancelRebuildButton"));
        QTRY_VERIFY(!section->confirmation());
        QVERIFY(!DatabaseRebuild::shared()->inProgress());
        QCOMPARE(readAll(pidFile()), pidBefore);
        QVERIFY(DatabaseRebuild::shared()->result()->success); // the last result stays
    }

    void aDatabaseThatCannotBeRemovedIsReportedWithMpdRunningAgain()
    {
        RebuildPlan plan = surveyedPlan();
        QCOMPARE(plan.way, RebuildPlan::Way::Direct);
        // A folder in the database's place by the time MPD has stopped.
        const QString folder = m_scratch.filePath(QStringLiteral("not-a-database"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        // Pointing the plan's file at a non-empty folder makes the deletion fail, while the stop
        // and the start still happen.
        plan.removeFile = folder;
        const QString pidBefore = readAll(pidFile());
        QSignalSpy posted(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt);

        // Started directly, without the confirmation, so the altered plan is used.
        DatabaseRebuild::shared()->start(plan);
        QTRY_VERIFY_WITH_TIMEOUT(!DatabaseRebuild::shared()->inProgress(), test::kProcessWait);

        const QString text = textOf(m_view.get(), QStringLiteral("rebuildResultText"));
        QVERIFY2(text.startsWith(QStringLiteral("Could not delete the database %1").arg(folder)),
                 qPrintable(text));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/inside")));
        // MPD answers with a new pid, so it was started again after the failed deletion.
        QVERIFY(!command(QStringLiteral("status")).isEmpty());
        QVERIFY(readAll(pidFile()) != pidBefore);
        // Once the queued calls have been delivered, any notification would already have arrived,
        // so a count of zero means none was posted.
        QVERIFY(test::queuedCallsDelivered());
        QCOMPARE(posted.size(), 0);
    }

    // Last: MPD stays stopped afterwards.
    void aStartThatFailsSaysSoAndPostsNothing()
    {
        // Stops through the real program; refuses to start.
        const QString wrapper = m_scratch.filePath(QStringLiteral("mpd-that-will-not-start"));
        // The script passes --kill on to the real MPD so that stopping works; for anything else it
        // prints to stderr and exits with 1, so the restart fails.
        QVERIFY(writeExecutable(wrapper, QStringLiteral("#!/bin/sh\n[ \"$1\" = --kill ] && exec '%1' \"$@\"\n"
                                                        "echo refusing >&2\nexit 1\n")
                                             .arg(m_mpdProgram)
                                             .toUtf8()));
        DatabaseRebuild::shared()->setMpdProgram(wrapper);
        QSignalSpy posted(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt);
        QStringList resultTexts;
        // Records the result text each time the rebuild changes while the result is shown, to
        // check that no other result appeared before the final one.
        connect(DatabaseRebuild::shared(), &DatabaseRebuild::changed, this, [&] {
            if (!part<QWidget>(m_view.get(), QStringLiteral("rebuildResult"))->isHidden())
                resultTexts << textOf(m_view.get(), QStringLiteral("rebuildResultText"));
        });

        confirmRebuild();
        QTRY_VERIFY_WITH_TIMEOUT(!DatabaseRebuild::shared()->inProgress(), test::kProcessWait);
        // Clears the wrapper once the rebuild has finished.
        DatabaseRebuild::shared()->setMpdProgram(std::nullopt);

        const QString text = textOf(m_view.get(), QStringLiteral("rebuildResultText"));
        QVERIFY2(text.startsWith(QStringLiteral("Could not start MPD: ")), qPrintable(text));
        QCOMPARE(part<TextLabel>(m_view.get(), QStringLiteral("rebuildResultText"))->colorRole(),
                 SystemColor::Orange);
        // The only result shown during this rebuild was the final failure.
        QCOMPARE(resultTexts, QStringList{text});
        QVERIFY(test::queuedCallsDelivered());
        QCOMPARE(posted.size(), 0);
        QCOMPARE(m_decoy.state(), QProcess::Running);
    }
};

QUENLARK_TEST_MAIN(MaintenanceOnMpdTest)
#include "tst_maintenanceonmpd.moc"
