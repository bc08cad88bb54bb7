/*
 * Checks how RebuildPlan::make picks a way to rebuild MPD's database from a set of Facts, and what
 * its confirmation text says. Each row starts from ownServer(), a baseline where a direct restart
 * is chosen, and changes one or two facts to show which Way, file to remove and note follow.
 * choosesTheWay also asserts that a plan carries a configuration path exactly when it stops MPD,
 * and that this path is then kConf.
 */
#include "core/RebuildPlan.h"
#include "support/TestEnvironment.h"

using Facts = RebuildPlan::Facts;
using Kind = RebuildPlan::FileKind;
using Way = RebuildPlan::Way;

namespace {

// kConf and kDatabase lie under kHome, so the baseline passes the inside-the-home check that the
// lookalike row breaks.
const QString kHome = QStringLiteral("/home/ada");
const QString kConf = QStringLiteral("/home/ada/.config/mpd/mpd.conf");
const QString kDatabase = QStringLiteral("/home/ada/.mpd/database");

// This user's MPD, run from its own file with a live pid file, on the port the settings use.
Facts ownServer()
{
    // Every fact here is set so that make chooses Way::Direct and removes kDatabase.
    Facts facts;
    facts.home = kHome;
    facts.confPath = kConf;
    facts.confPort = 6600;
    facts.storedPort = 6600;
    facts.pidFileRunning = true;
    facts.dbFile = kDatabase;
    facts.dbKind = Kind::Regular;
    facts.stickerFile = QStringLiteral("/home/ada/.mpd/sticker.sql");
    return facts;
}

// Clears pidFileRunning so that only the unit counts as running, and sets the file the unit reads;
// the rows compare it with confPath.
Facts withUnit(Facts facts, bool socketActive, const QString &unitConf)
{
    facts.pidFileRunning = false;
    facts.unitActive = true;
    facts.socketActive = socketActive;
    facts.unitConf = unitConf;
    return facts;
}

// removed is std::nullopt whenever the plan is expected to delete nothing.
struct Row {
    Facts facts;
    Way way;
    std::optional<QString> removed;
};

} // namespace

// Needed so that QTest::addColumn<Row> and QFETCH can carry a Row.
Q_DECLARE_METATYPE(Row)

class RebuildPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesTheWay_data()
    {
        QTest::addColumn<Row>("row");
        QTest::newRow("own server with a live pid file: mpd --kill and mpd <conf>")
            << Row{ownServer(), Way::Direct, kDatabase};
        QTest::newRow("user unit active without its socket, reading this file")
            << Row{withUnit(ownServer(), false, kConf), Way::UserUnit, kDatabase};
        // Compared with the row above, only socketActive differs, and it turns UserUnit into
        // Rescan.
        QTest::newRow("user unit with its socket active would restart itself")
            << Row{withUnit(ownServer(), true, kConf), Way::Rescan, std::nullopt};
        QTest::newRow("user unit reading another file") << Row{
            withUnit(ownServer(), false, QStringLiteral("/home/ada/.mpdconf")), Way::Rescan, std::nullopt};

        Facts remote = ownServer();
        remote.remote = true;
        QTest::newRow("remote server") << Row{remote, Way::Rescan, std::nullopt};
        Facts system = ownServer();
        system.confPath = QStringLiteral("/etc/mpd.conf");
        QTest::newRow("system-wide file") << Row{system, Way::Rescan, std::nullopt};
        Facts lookalike = ownServer();
        // "/home/ada/..." starts with the text "/home/ad", so a plain prefix test would pass;
        // Rescan here means whole folder names are compared.
        lookalike.home = QStringLiteral("/home/ad");
        QTest::newRow("a folder whose name starts like the home is not inside it")
            << Row{lookalike, Way::Rescan, std::nullopt};
        Facts otherPort = ownServer();
        otherPort.storedPort = 6601;
        QTest::newRow("settings point at another port") << Row{otherPort, Way::Rescan, std::nullopt};
        Facts noProcess = ownServer();
        noProcess.pidFileRunning = false;
        QTest::newRow("no live pid file and no unit") << Row{noProcess, Way::Rescan, std::nullopt};
        Facts noFile = ownServer();
        noFile.confPath.reset();
        QTest::newRow("no configuration file") << Row{noFile, Way::Rescan, std::nullopt};
        Facts noDatabase = ownServer();
        noDatabase.dbFile.reset();
        QTest::newRow("own server without db_file") << Row{noDatabase, Way::Rescan, std::nullopt};

        Facts missing = ownServer();
        missing.dbKind = Kind::Missing;
        // A Missing database is still named in removeFile, so the plan keeps its restart.
        QTest::newRow("database not there yet: nothing to delete, still restarted")
            << Row{missing, Way::Direct, kDatabase};
        Facts link = ownServer();
        link.dbKind = Kind::Link;
        QTest::newRow("database is a link: not removed") << Row{link, Way::Rescan, std::nullopt};
        Facts folder = ownServer();
        folder.dbKind = Kind::Folder;
        QTest::newRow("database is a folder: not removed") << Row{folder, Way::Rescan, std::nullopt};
        Facts shared = ownServer();
        // With "." removed this is kDatabase, so the refusal depends on comparing paths as they
        // resolve, not as typed.
        shared.stickerFile = QStringLiteral("/home/ada/.mpd/./database");
        QTest::newRow("stickers kept in the database file: refused")
            << Row{shared, Way::Refused, std::nullopt};
    }
    void choosesTheWay()
    {
        QFETCH(Row, row);
        const RebuildPlan plan = RebuildPlan::make(row.facts);
        QCOMPARE(plan.way, row.way);
        QCOMPARE(plan.removeFile, row.removed);
        // Ties the two together: a plan that does not stop MPD must have no confPath.
        QCOMPARE(plan.confPath.has_value(), plan.stopsMpd());
        if (plan.stopsMpd())
            QCOMPARE(*plan.confPath, kConf);
    }

    void confirmationSaysWhatHappens()
    {
        // Expected at the end of the text whenever a sticker file is known, for a restart and for
        // a rescan alike.
        const QString kept = QStringLiteral("Favorites and preferred versions (stickers) are preserved.");
        const QString own = RebuildPlan::make(ownServer()).confirmationText();
        QVERIFY2(
            own.startsWith(QStringLiteral("This will stop MPD, delete its database (%1) and start it again.")
                               .arg(kDatabase)),
            qPrintable(own));
        QVERIFY(own.endsWith(kept));

        Facts noStickers = ownServer();
        noStickers.stickerFile.reset();
        QVERIFY(!RebuildPlan::make(noStickers).confirmationText().contains(kept));

        Facts remote = ownServer();
        remote.remote = true;
        const QString rescan = RebuildPlan::make(remote).confirmationText();
        QVERIFY2(rescan.contains(QStringLiteral("MPD will read every file")), qPrintable(rescan));
        // The rescan text must not mention stopping at all, even in passing.
        QVERIFY(!rescan.contains(QStringLiteral("stop")));
        QVERIFY(rescan.endsWith(kept));

        Facts link = ownServer();
        link.dbKind = Kind::Link;
        QVERIFY(RebuildPlan::make(link).confirmationText().startsWith(
            QStringLiteral("The database %1 is a link").arg(kDatabase)));

        Facts shared = ownServer();
        // Unlike the row in the data above, the path is identical here, and the refusal note must
        // say stickers are the reason.
        shared.stickerFile = kDatabase;
        const RebuildPlan refused = RebuildPlan::make(shared);
        QVERIFY2(refused.note.contains(QStringLiteral("stickers")), qPrintable(refused.note));
    }
};

QUENLARK_TEST_MAIN(RebuildPlanTest)
#include "tst_rebuildplan.moc"
