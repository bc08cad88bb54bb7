// ctest-timeout: 120
#include "core/AppPaths.h"
#include "core/CacheKey.h"
#include "core/SettingsFile.h"
#include "core/SmartPlaylist.h"
#include "services/MetadataCache.h"
#include "support/OddEntries.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kCacheKey = QStringLiteral("lastfm_artist_Nova Lux");
const QString kRenames = QStringLiteral("rename,renameat,renameat2");
// The first file a write of the settings removes is one Qt made for it while it makes the file's text, before
// the file itself is written.
const QString kRemovals = QStringLiteral("unlink,unlinkat");

// The writer that is killed: "--write <what>" writes the settings, the smart playlists or a web answer
// to the cache once; "--write start" first does the clean-up of a start, then writes the settings;
// "--write clean" does only the clean-up. It keeps the home folder of the test that started it.
int writerProcess(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    SettingsFile::install();
    const QByteArray what = argv[2];
    if (what == "start" || what == "clean")
        SettingsFile::removeInterruptedWrites();
    if (what == "clean")
        return 0;
    if (what == "settings" || what == "start") {
        QSettings settings;
        settings.setValue(QStringLiteral("mpdHost"), QStringLiteral("killed.example"));
        settings.sync();
    } else if (what == "smart") {
        SmartPlaylist::saveAll({SmartPlaylist::make()});
    } else {
        MetadataCache::set(kCacheKey, QByteArray(256 * 1024, 'k'));
    }
    return 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Copies a careful user keeps beside the preferences file, under names of the form "<file>.XXXXXX" among
// others: files, a link and a folder. Gives their names.
QStringList makeUsersCopies(const QString &folder)
{
    const QStringList files{QStringLiteral("Quenlark.conf.backup"), QStringLiteral("Quenlark.conf.bak123"),
                            QStringLiteral("Quenlark.conf.202412"), QStringLiteral("Quenlark.conf.BACKUP"),
                            QStringLiteral("Quenlark.conf.bak")};
    for (const QString &name : files) {
        QFile copy(folder + QLatin1Char('/') + name);
        if (!copy.open(QIODevice::WriteOnly))
            return {};
        copy.write("[General]\nmpdHost=copy.example\n");
    }
    QFile::link(QStringLiteral("Quenlark.conf"), folder + QStringLiteral("/Quenlark.conf.link01"));
    QDir(folder).mkdir(QStringLiteral("Quenlark.conf.folder"));
    return files +
           QStringList{QStringLiteral("Quenlark.conf.link01"), QStringLiteral("Quenlark.conf.folder")};
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

class KilledWritesTest : public QObject {
    Q_OBJECT

    // Runs the writer under strace, which kills it with SIGKILL as it asks for its first of the system calls
    // given. By default its first rename: the moment the new file is complete beside the old one.
    static void killAt(const QString &what, const QString &calls = kRenames)
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        QVERIFY2(!strace.isEmpty(), "strace is needed (scripts/setup installs it)");
        QProcess writer;
        const QString temporary = temporaryFolder();
        QVERIFY(QDir().mkpath(temporary));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        writer.setProcessEnvironment(environment);
        writer.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                              QStringLiteral("-e"), QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                              QStringLiteral("inject=%1:signal=SIGKILL").arg(calls),
                              QCoreApplication::applicationFilePath(), QStringLiteral("--write"), what});
        QVERIFY(writer.waitForFinished(test::kProcessWait));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit || writer.exitCode() != 0,
                 writer.readAllStandardError().constData());
    }

    // The killed writers' temporary folder, inside the test's home.
    static QString temporaryFolder() { return QDir::home().filePath(QStringLiteral("tmp")); }

    // The preferences file, named once: a QSettings made here while a pipe has the file's name would wait on
    // it, as the program did.
    static QFileInfo preferencesFile()
    {
        static const QFileInfo file(QSettings().fileName());
        return file;
    }

    // Runs a start of the program (its clean-up, then a write of the settings; with `what` "clean", the
    // clean-up alone) in a process of its own; true when it ended by itself, and well. One that still runs
    // after a minute is stopped.
    static bool startEnds(const QString &what = QStringLiteral("start"))
    {
        QProcess start;
        start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), what});
        if (start.waitForFinished(test::kProcessWait))
            return start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0;
        start.kill();
        start.waitForFinished();
        return false;
    }

private Q_SLOTS:
    void cleanup()
    {
        const QString folder = preferencesFile().absolutePath();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QDir(temporaryFolder()).removeRecursively();
    }

    // A write of the preferences file (settings or smart playlists) killed at its rename leaves its new
    // file beside the old one, and one killed while it makes the file's text leaves the file's lock and the
    // folder it makes the text in; the clean-up at start, or the next write of the file, removes them and the
    // preferences read as before. Nothing was left in the temporary folder. The user's own copies beside the
    // file stay as they are.
    void whatAKilledPreferencesWriteLeftIsRemoved_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("byAWrite"); // else by the clean-up at start
        QTest::addColumn<QString>("killedAt");
        QTest::newRow("settings, at start") << QStringLiteral("settings") << false << kRenames;
        QTest::newRow("smart playlists, at start") << QStringLiteral("smart") << false << kRenames;
        QTest::newRow("settings, by the next write") << QStringLiteral("settings") << true << kRenames;
        QTest::newRow("settings making the text, at start")
            << QStringLiteral("settings") << false << kRemovals;
        QTest::newRow("settings making the text, by the next write")
            << QStringLiteral("settings") << true << kRemovals;
    }
    void whatAKilledPreferencesWriteLeftIsRemoved()
    {
        QFETCH(QString, what);
        QFETCH(bool, byAWrite);
        QFETCH(QString, killedAt);
        QSettings().setValue(QStringLiteral("mpdHost"), QStringLiteral("kept.example"));
        QSettings().sync();
        const QFileInfo file(QSettings().fileName());
        const QString folder = file.absolutePath();
        const QStringList copies = makeUsersCopies(folder);
        QVERIFY(!copies.isEmpty());

        killAt(what, killedAt);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(entriesOf(folder).size() > copies.size() + 1, qPrintable(entriesOf(folder).join(u' ')));

        if (byAWrite) {
            QSettings settings;
            settings.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
        } else {
            // In a process of its own, as at a start: a QSettings made here would write again the values this
            // process set, and so clean up as any write does.
            QVERIFY2(startEnds(QStringLiteral("clean")), "the clean-up failed");
        }
        QCOMPARE(entriesOf(folder), sorted(copies + QStringList{file.fileName()}));
        QCOMPARE(entriesOf(temporaryFolder()), QStringList());
        QCOMPARE(QSettings().value(QStringLiteral("mpdHost")).toString(), QStringLiteral("kept.example"));
        QCOMPARE(SmartPlaylist::loadAll().size(), 0);
    }

    // Files, links and folders named like the preferences file and a suffix are the user's: starts and
    // writes of the preferences leave them as they are.
    void usersCopiesOfThePreferencesSurviveStartsAndWrites()
    {
        const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
        QSettings().setValue(QStringLiteral("mpdHost"), QStringLiteral("kept.example"));
        QSettings().sync();
        const QStringList copies = makeUsersCopies(folder);
        QVERIFY(!copies.isEmpty());
        for (int start = 0; start < 3; ++start) {
            SettingsFile::removeInterruptedWrites();
            QSettings().setValue(QStringLiteral("mpdPort"), 6600 + start);
            SmartPlaylist::saveAll({SmartPlaylist::make()});
        }
        QCOMPARE(entriesOf(folder), sorted(copies + QStringList{QStringLiteral("Quenlark.conf")}));
        for (const QString &name : copies.first(5)) {
            QFile copy(folder + QLatin1Char('/') + name);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), QByteArray("[General]\nmpdHost=copy.example\n"));
        }
        QCOMPARE(QSettings().value(QStringLiteral("mpdPort")).toInt(), 6602);
    }

    // A folder, pipe or link under the preferences file's first temporary name is not the program's: a start
    // and a write of the settings pass it over (the write goes through another temporary name) and leave it.
    void oddEntryUnderThePreferencesTemporaryNameIsPassedOver_data() { test::addOddEntryRows(); }
    void oddEntryUnderThePreferencesTemporaryNameIsPassedOver()
    {
        QFETCH(test::OddEntry, kind);
        const QFileInfo file(QSettings().fileName());
        const QString slot = file.absolutePath() + QStringLiteral("/.Quenlark.conf.quenlark-0");
        QVERIFY(QDir().mkpath(file.absolutePath()));
        QVERIFY(test::makeOddEntry(slot, kind));

        QVERIFY2(startEnds(), "the start waited on the entry, or failed");
        QFile written(file.filePath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("mpdHost=killed.example"));
        QVERIFY(test::isOddEntry(slot, kind));
        QCOMPARE(entriesOf(file.absolutePath()),
                 (QStringList{QStringLiteral(".Quenlark.conf.quenlark-0"), file.fileName()}));
    }

    // A folder, pipe or link under the name of the preferences file's lock, or of the lock QLockFile takes
    // while it removes a stale one, is not the program's: a start does not wait on it and leaves it, and
    // its writes of the settings are kept for the run only (the file is not written). Under the name earlier
    // versions gave a scratch file beside the preferences, or its lock, nothing stops the writes.
    void oddEntryBesideThePreferencesIsLeftAlone_data()
    {
        QTest::addColumn<test::OddEntry>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        for (const QString &name :
             {QStringLiteral("Quenlark.conf.lock"), QStringLiteral("Quenlark.conf.lock.rmlock"),
              QStringLiteral(".Quenlark.conf.quenlark-scratch"),
              QStringLiteral(".Quenlark.conf.quenlark-scratch.lock")}) {
            const bool written = name.contains(QStringLiteral("scratch"));
            QTest::addRow("folder as %s", qPrintable(name)) << test::OddEntry::Folder << name << written;
            QTest::addRow("pipe as %s", qPrintable(name)) << test::OddEntry::Pipe << name << written;
            QTest::addRow("link as %s", qPrintable(name)) << test::OddEntry::Link << name << written;
        }
        // The folder a write makes its text in: a folder of this user's there is a killed write's, but
        // anything else stops the writes (which say so).
        const QString work = QStringLiteral(".Quenlark.conf.quenlark-work");
        QTest::addRow("pipe as %s", qPrintable(work)) << test::OddEntry::Pipe << work << false;
        QTest::addRow("link as %s", qPrintable(work)) << test::OddEntry::Link << work << false;
    }
    void oddEntryBesideThePreferencesIsLeftAlone()
    {
        QFETCH(test::OddEntry, kind);
        QFETCH(QString, name);
        QFETCH(bool, written);
        const QFileInfo file = preferencesFile();
        const QString folder = file.absolutePath();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(test::makeOddEntry(folder + QLatin1Char('/') + name, kind));

        QVERIFY2(startEnds(), "the start waited on the entry, or failed");
        QVERIFY(test::isOddEntry(folder + QLatin1Char('/') + name, kind));
        if (!written) {
            QCOMPARE(entriesOf(folder), QStringList{name});
            return;
        }
        QCOMPARE(entriesOf(folder), sorted({name, file.fileName()}));
        QFile preferences(file.filePath());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QVERIFY(preferences.readAll().contains("mpdHost=killed.example"));
    }

    // A pipe or folder under the preferences file's own name is left as it is, and a start does not wait on
    // it.
    void oddEntryUnderThePreferencesNameIsPassedOver_data()
    {
        test::addOddEntryRows({test::OddEntry::Pipe, test::OddEntry::Folder});
    }
    void oddEntryUnderThePreferencesNameIsPassedOver()
    {
        QFETCH(test::OddEntry, kind);
        const QFileInfo file = preferencesFile();
        QVERIFY(QDir().mkpath(file.absolutePath()));
        QVERIFY(test::makeOddEntry(file.filePath(), kind));
        QVERIFY2(startEnds(), "the start waited on the entry, or failed");
        QVERIFY(test::isOddEntry(file.filePath(), kind));
        QCOMPARE(entriesOf(file.absolutePath()), QStringList{file.fileName()});
    }

    // A web answer whose write was killed at the rename leaves nothing once that answer is written again.
    void theNextWriteOfACacheEntryRemovesWhatAKilledOneLeft()
    {
        MetadataCache::set(kCacheKey, "old answer");
        const QString folder = AppPaths::dataDir() + QStringLiteral("/metadata");
        const QString name = CacheKey::hash(kCacheKey) + QStringLiteral(".cache");

        killAt(QStringLiteral("cache"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(entriesOf(folder).size() > 1, qPrintable(entriesOf(folder).join(u' ')));
        QCOMPARE(MetadataCache::get(kCacheKey, 3600), std::optional<QByteArray>("old answer"));

        MetadataCache::set(kCacheKey, "new answer");
        QCOMPARE(entriesOf(folder), QStringList{name});
        QCOMPARE(MetadataCache::get(kCacheKey, 3600), std::optional<QByteArray>("new answer"));
    }
};

QUENLARK_TEST_MAIN_WITH_CHILD(KilledWritesTest, "--write", writerProcess)

#include "tst_killedwrites.moc"
