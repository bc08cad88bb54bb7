/*
 * Tests the first-run setup page on the values the user types. For each typed host, port and
 * folder it checks what the page allows, with a fake mpd program placed in, or removed from, the
 * folder the tool look-up searches. Completing may write AppSettings only when the page allows it.
 * A music folder holding sources makes completion ask the typed server for an "update". With a
 * system MPD file present, the chosen folder and port reach a file that the next start's detection
 * reads back. init resets the shared settings, so each test begins with setup not completed.
 */
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/MPDConfFile.h"
#include "core/ProgramFinder.h"
#include "player/FirstRunSetup.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using test::FakeMpd;

namespace {

// Makes a stand-in mpd the only program the look-up finds, or none.
void installMpd(const QTemporaryDir &dir, bool present)
{
    const QString folder = dir.filePath(QStringLiteral("bin"));
    // The folder is emptied each time, so a program left by an earlier row cannot be found.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (present) {
        QFile file(folder + QStringLiteral("/mpd"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script only exits with an error; the tests need just a file the look-up accepts as
        // an executable program.
        file.write("#!/bin/sh\nexit 1\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The first entry points at a path that does not exist, which leaves the folder list as the
    // only place to search; refreshToolPaths then runs the look-up again with this setting.
    ProgramFinder::setToolSearch({dir.filePath(QStringLiteral("no-which")), {folder}});
    ProgramFinder::refreshToolPaths();
}

} // namespace

// What the page may do for what the user typed.
struct RuleRow {
    bool mpdInstalled = true;
    QString host;
    QString port;
    QString musicPath;
    bool blocked = false;     // what needs MPD here is held back
    bool canComplete = false; // "Start" stores the settings
};
Q_DECLARE_METATYPE(RuleRow)

class FirstRunSetupStateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        AppSettings *settings = AppSettings::shared();
        settings->setMpdHost(QStringLiteral("localhost"));
        settings->setMpdPort(6600);
        settings->setMusicLibraryPath(m_dir.filePath(QStringLiteral("music")));
        // Setting the stored host and port to known values gives rulesFollowTheTypedValues a fixed
        // value to compare against when completion is refused.
        settings->setHasCompletedSetup(false);
    }

    void rulesFollowTheTypedValues_data()
    {
        QTest::addColumn<RuleRow>("row");
        const QString music = QStringLiteral("~/Music");
        // Only a missing mpd with a host on this machine (localhost or a socket path) blocks;
        // blocking does not stop completion, while a port above 65535 or a folder that is relative
        // or empty does.
        QTest::newRow("all given") << RuleRow{true, "localhost", "6600", music, false, true};
        QTest::newRow("no mpd, this machine") << RuleRow{false, "localhost", "6600", music, true, true};
        QTest::newRow("no mpd, another machine")
            << RuleRow{false, "music-server.lan", "6600", music, false, true};
        QTest::newRow("no mpd, local socket") << RuleRow{false, "/run/mpd/socket", "6600", music, true, true};
        QTest::newRow("port out of range") << RuleRow{true, "localhost", "70000", music, false, false};
        QTest::newRow("relative folder") << RuleRow{true, "localhost", "6600", "Music", false, false};
        QTest::newRow("no folder") << RuleRow{true, "localhost", "6600", "", false, false};
    }
    void rulesFollowTheTypedValues()
    {
        QFETCH(RuleRow, row);
        installMpd(m_dir, row.mpdInstalled);
        FirstRunSetup setup;
        setup.setMpdHost(row.host);
        setup.setMpdPort(row.port);
        setup.setMusicPath(row.musicPath);
        QCOMPARE(setup.mpdFound(), row.mpdInstalled);
        QCOMPARE(setup.blockedByMissingMpd(), row.blocked);
        QCOMPARE(setup.canComplete(), row.canComplete);
        // The host is read before complete(), so a refused completion must leave it unchanged.
        const QString storedHost = AppSettings::shared()->mpdHost();
        QCOMPARE(setup.complete(), row.canComplete);
        QCOMPARE(AppSettings::shared()->hasCompletedSetup(), row.canComplete);
        QCOMPARE(AppSettings::shared()->mpdHost(), row.canComplete ? row.host : storedHost);
    }

    void completingWithSourcesAsksTheTypedServerToRescan_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::newRow("a source") << true;
        QTest::newRow("no source") << false;
    }
    void completingWithSourcesAsksTheTypedServerToRescan()
    {
        QFETCH(bool, withSource);
        installMpd(m_dir, true);
        FakeMpd mpd;
        const QString music = m_dir.filePath(QStringLiteral("music"));
        QDir(music).removeRecursively();
        QVERIFY(QDir().mkpath(music));
        if (withSource)
            QVERIFY(QFile::link(m_dir.path(), music + QStringLiteral("/linked")));
        FirstRunSetup setup;
        setup.setMpdHost(mpd.host());
        setup.setMpdPort(QString::number(mpd.port()));
        setup.setMusicPath(music);
        QCOMPARE(setup.sources().size(), withSource ? 1 : 0);
        QVERIFY(setup.complete());
        QCOMPARE(AppSettings::shared()->musicLibraryPath(), music);
        QCOMPARE(AppSettings::shared()->mpdPort(), qint64(mpd.port()));
        // A command sent afterwards on a connection of its own: a rescan request would have connected
        // before it.
        QCoro::waitFor(MPDClient(mpd.host(), mpd.port()).send(QStringLiteral("ping")));
        if (withSource)
            QTRY_VERIFY(mpd.allLines().contains(QStringLiteral("update")));
        else
            QCOMPARE(mpd.connections().size(), 1);
    }

    // Debian's system-wide file beside the user's own MPD, which runs from a file of its own on another
    // port: the folder chosen here is the one the next start uses.
    void folderChosenBesideASystemFileOutlivesTheNextStart()
    {
        installMpd(m_dir, true);
        const QString system = test::systemMpdConf();
        test::writeSystemMpdConf("music_directory \"/var/lib/mpd/music\"\n");
        // The guard removes the system file even if a QVERIFY returns early.
        const auto removeSystem = qScopeGuard([&] { QFile::remove(system); });

        FirstRunSetup setup;
        QCOMPARE(setup.systemConf(), system);
        const QString music = m_dir.filePath(QStringLiteral("My Music"));
        setup.setMusicPath(music);
        setup.setMpdPort(QStringLiteral("6601"));
        QVERIFY(setup.complete());

        // Settings built from a fresh detection stand for the next program start, which must find
        // the folder and port written by complete().
        const AppSettings nextStart(MPDConfFile::detectFromMPDConf());
        QCOMPARE(nextStart.musicLibraryPath(), music);
        QCOMPARE(nextStart.mpdPort(), qint64(6601));
    }
};

QUENLARK_TEST_MAIN(FirstRunSetupStateTest)
#include "tst_firstrunsetupstate.moc"
