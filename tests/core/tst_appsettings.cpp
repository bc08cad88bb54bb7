/*
 * Tests for AppSettings and the helpers beside it. They cover how startup values are chosen
 * between stored QSettings preferences and a detected MPD configuration, and how property
 * assignment stores and announces values. They also cover how MusicSources lists, adds and removes
 * links inside the music library folder, and how ProgramFinder finds programs. init empties the
 * preferences before every test so nothing stored leaks between rows, and each test writes what it
 * needs before constructing AppSettings. Filesystem cases run inside a QTemporaryDir, built with
 * writeFile, which makes parent folders and can set the owner's execute bit.
 */
#include "core/AppSettings.h"
#include "core/MPDConf.h"
#include "core/MPDConfFile.h"
#include "core/MusicSources.h"
#include "core/ProgramFinder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

struct CreationRow {
    QVariantMap stored; // preferences before the settings object is made
    MPDConf detected;
    QString musicLibraryPath; // "~" stands for the home folder
    QString mpdHost;
    qint64 mpdPort;
};

// Every detected configuration gets the same file path, so rows differ only in folder, host and
// port. Passing QString() gives a present but empty folder, which the rows treat as no configured
// folder.
MPDConf conf(std::optional<QString> musicDir, std::optional<QString> host, std::optional<qint64> port)
{
    MPDConf c;
    c.musicDir = musicDir;
    c.host = host;
    c.port = port;
    c.confPath = QStringLiteral("/somewhere/mpd.conf");
    return c;
}

// A configuration file on disk, where detection finds it, and what the preferences hold beside it.
struct FolderRow {
    bool systemWide = false; // /etc/mpd.conf rather than the user's ~/.mpd/mpd.conf
    QByteArray portLine;     // the file's port line; empty: none (MPD's default 6600)
    std::optional<qint64> storedPort;
    QString storedPath;       // empty: none stored
    QString musicLibraryPath; // what the settings then use
};

// The property name is looked up through the meta-object and is also the QSettings key; first and
// second must differ so the last assignment has a change to announce.
struct AssignmentRow {
    const char *property;
    QVariant first;
    QVariant second;
};

struct ToolRow {
    QString whichScript;          // body of a fake `which`; empty: the which program does not exist
    QStringList executables;      // "<folder>/<name>" made executable in the temporary folder
    QStringList plainFiles;       // "<folder>/<name>" made but not executable
    QStringList folders;          // the fallback folders, in order
    QString expected;             // relative to the temporary folder; empty: none
    QStringList directories = {}; // "<folder>/<name>" made as a folder
};

void writeFile(const QString &path, const QByteArray &data, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    // Only the owner's execute bit is added; files written with false stay non-executable for the
    // findBinary rows.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

Q_DECLARE_METATYPE(CreationRow)
Q_DECLARE_METATYPE(FolderRow)
Q_DECLARE_METATYPE(AssignmentRow)
Q_DECLARE_METATYPE(ToolRow)

class AppSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init before every data row, so each row starts from empty preferences.
    void init() { QSettings().clear(); }

    // The rows fix one precedence per value. The music folder comes from the configuration, else
    // the stored path, else ~/.mpd/music. The host comes from the stored preference, else the
    // configuration, else localhost. The port comes from a stored value in 1 to 65535, else a
    // configured one in that range, else 6600.
    void creationPrecedence_data()
    {
        QTest::addColumn<CreationRow>("row");
        const auto port = [](qint64 p) { return QVariantMap{{QStringLiteral("mpdPort"), p}}; };
        QTest::newRow("nothing stored, no configuration")
            << CreationRow{{}, {}, QStringLiteral("~/.mpd/music"), QStringLiteral("localhost"), 6600};
        QTest::newRow("configuration's folder wins over a stored path")
            << CreationRow{{{QStringLiteral("musicLibraryPath"), QStringLiteral("/stored/music")}},
                           conf(QStringLiteral("/conf/music"), std::nullopt, std::nullopt),
                           QStringLiteral("/conf/music"),
                           QStringLiteral("localhost"),
                           6600};
        QTest::newRow("stored path without a configured folder")
            << CreationRow{{{QStringLiteral("musicLibraryPath"), QStringLiteral("/stored/music")}},
                           conf(QString(), std::nullopt, std::nullopt),
                           QStringLiteral("/stored/music"),
                           QStringLiteral("localhost"),
                           6600};
        QTest::newRow("stored host wins over the configuration's address")
            << CreationRow{{{QStringLiteral("mpdHost"), QStringLiteral("stored.example")}},
                           conf(QStringLiteral("/m"), QStringLiteral("192.168.1.2"), std::nullopt),
                           QStringLiteral("/m"),
                           QStringLiteral("stored.example"),
                           6600};
        QTest::newRow("configuration's address without a stored host")
            << CreationRow{{},
                           conf(QStringLiteral("/m"), QStringLiteral("192.168.1.2"), 6700),
                           QStringLiteral("/m"),
                           QStringLiteral("192.168.1.2"),
                           6700};
        QTest::newRow("stored port wins over the configuration's port")
            << CreationRow{port(6601), conf(QStringLiteral("/m"), std::nullopt, 6700), QStringLiteral("/m"),
                           QStringLiteral("localhost"), 6601};
        // Zero, negative, above 65535 and non-numeric stored ports all count as absent, so the
        // configured 6700 is used.
        QTest::newRow("stored port 0 falls back to the configuration")
            << CreationRow{port(0), conf(QStringLiteral("/m"), std::nullopt, 6700), QStringLiteral("/m"),
                           QStringLiteral("localhost"), 6700};
        QTest::newRow("negative stored port falls back to the configuration")
            << CreationRow{port(-5), conf(QStringLiteral("/m"), std::nullopt, 6700), QStringLiteral("/m"),
                           QStringLiteral("localhost"), 6700};
        QTest::newRow("stored port above 65535 falls back to the configuration")
            << CreationRow{port(65536), conf(QStringLiteral("/m"), std::nullopt, 6700), QStringLiteral("/m"),
                           QStringLiteral("localhost"), 6700};
        QTest::newRow("stored port that is not a number")
            << CreationRow{{{QStringLiteral("mpdPort"), QStringLiteral("abc")}},
                           conf(QStringLiteral("/m"), std::nullopt, 6700),
                           QStringLiteral("/m"),
                           QStringLiteral("localhost"),
                           6700};
        // Traced: the stored 70000 and the configured 99999 are both outside 1 to 65535, so
        // neither applies and the default 6600 is used.
        QTest::newRow("both ports out of range give 6600")
            << CreationRow{port(70000), conf(QStringLiteral("/m"), std::nullopt, 99999), QStringLiteral("/m"),
                           QStringLiteral("localhost"), 6600};
        QTest::newRow("configured port 0 gives 6600")
            << CreationRow{{},
                           conf(QStringLiteral("/m"), std::nullopt, 0),
                           QStringLiteral("/m"),
                           QStringLiteral("localhost"),
                           6600};
        QTest::newRow("highest port is kept") << CreationRow{
            port(65535), {}, QStringLiteral("~/.mpd/music"), QStringLiteral("localhost"), 65535};
    }
    void creationPrecedence()
    {
        QFETCH(CreationRow, row);
        {
            QSettings preferences;
            for (auto it = row.stored.cbegin(); it != row.stored.cend(); ++it)
                preferences.setValue(it.key(), it.value());
        }
        const AppSettings settings(row.detected);
        QString expectedPath = row.musicLibraryPath;
        // Only a leading ~ is replaced, matching how the rows spell the default folder.
        if (expectedPath.startsWith(u'~'))
            expectedPath.replace(0, 1, QDir::homePath());
        QCOMPARE(settings.musicLibraryPath(), expectedPath);
        QCOMPARE(settings.mpdHost(), row.mpdHost);
        QCOMPARE(settings.mpdPort(), row.mpdPort);
    }

    // The user's own MPD may run from a file detection does not look at, beside the system's: the
    // system file's folder is MPD's only when its port is the one connected to.
    void configuredFolderIsTakenOnlyFromTheServerConnectedTo_data()
    {
        QTest::addColumn<FolderRow>("row");
        const QString conf = QStringLiteral("/var/lib/mpd/music");
        const QString chosen = QStringLiteral("/home/user/Music");
        // Traced: no port line means MPD's default 6600, while the connection is on the stored
        // 6601. The file therefore describes another server, and the stored folder is kept.
        QTest::newRow("system file of another port: the chosen folder stands")
            << FolderRow{true, {}, 6601, chosen, chosen};
        QTest::newRow("system file naming another port: the chosen folder stands")
            << FolderRow{true, "port \"6700\"\n", 6601, chosen, chosen};
        QTest::newRow("system file of the port connected to: its folder")
            << FolderRow{true, {}, 6600, chosen, conf};
        QTest::newRow("system file, nothing stored: its folder") << FolderRow{true, {}, {}, {}, conf};
        // With no folder stored, the configured folder is used even though its port differs.
        QTest::newRow("system file of another port, no folder stored: its folder")
            << FolderRow{true, {}, 6601, {}, conf};
        // A file in the user's own ~/.mpd gives its folder whatever the stored port.
        QTest::newRow("own file of another port: its folder") << FolderRow{false, {}, 6601, chosen, conf};
    }
    void configuredFolderIsTakenOnlyFromTheServerConnectedTo()
    {
        QFETCH(FolderRow, row);
        const QString path =
            row.systemWide ? test::systemMpdConf() : QDir::homePath() + QStringLiteral("/.mpd/mpd.conf");
        writeFile(path, "music_directory \"/var/lib/mpd/music\"\n" + row.portLine, false);
        // The guard removes the written file even when a later check fails and returns early, so
        // it cannot affect the next row.
        const auto removeConf = qScopeGuard([&] { QFile::remove(path); });
        // Guards the premise: the system-wide path must not count as the user's own, or these rows
        // would test the other case.
        QVERIFY(!row.systemWide || !MPDConfFile::isUsersOwn(path));
        if (row.storedPort)
            QSettings().setValue(QStringLiteral("mpdPort"), *row.storedPort);
        if (!row.storedPath.isEmpty())
            QSettings().setValue(QStringLiteral("musicLibraryPath"), row.storedPath);

        const AppSettings settings(MPDConfFile::detectFromMPDConf());
        QCOMPARE(settings.musicLibraryPath(), row.musicLibraryPath);
    }

    void creationReadsTheOtherPlainSettings()
    {
        const AppSettings empty{MPDConf{}};
        QCOMPARE(empty.hasCompletedSetup(), false);
        QCOMPARE(empty.sampleRateDeviceUID(), QString());
        QCOMPARE(empty.mpdPassword(), QString());

        QSettings().setValue(QStringLiteral("hasCompletedSetup"), true);
        QSettings().setValue(QStringLiteral("sampleRateDeviceUID"), QStringLiteral("hw:CARD=DAC,DEV=0"));
        const AppSettings stored{MPDConf{}};
        QCOMPARE(stored.hasCompletedSetup(), true);
        QCOMPARE(stored.sampleRateDeviceUID(), QStringLiteral("hw:CARD=DAC,DEV=0"));
    }

    void assignmentWritesAlwaysAndNotifiesOnChange_data()
    {
        QTest::addColumn<AssignmentRow>("row");
        QTest::newRow("musicLibraryPath")
            << AssignmentRow{"musicLibraryPath", QStringLiteral("/a"), QStringLiteral("/b")};
        QTest::newRow("mpdHost") << AssignmentRow{"mpdHost", QStringLiteral("host-a"),
                                                  QStringLiteral("host-b")};
        QTest::newRow("mpdPort") << AssignmentRow{"mpdPort", qint64(6601), qint64(6602)};
        QTest::newRow("hasCompletedSetup") << AssignmentRow{"hasCompletedSetup", true, false};
        QTest::newRow("sampleRateDeviceUID")
            << AssignmentRow{"sampleRateDeviceUID", QStringLiteral("hw:0"), QString()};
        QTest::newRow("analysisApplication") << AssignmentRow{
            "analysisApplication", QStringLiteral("ostrelin"), QStringLiteral("/opt/ostrelin/bin/ostrelin")};
    }
    // Traced for each row: the first assignment writes and announces once. After the key is
    // removed, assigning the same value writes it again without a signal. The second value
    // announces again, and a fresh AppSettings reads that second value back.
    void assignmentWritesAlwaysAndNotifiesOnChange()
    {
        QFETCH(AssignmentRow, row);
        AppSettings settings{MPDConf{}};
        // Looking the property up by name lets one body serve every row, with notifySignal giving
        // that property's own change signal.
        const QMetaProperty property =
            settings.metaObject()->property(settings.metaObject()->indexOfProperty(row.property));
        QSignalSpy changed(&settings, property.notifySignal());
        const QString key = QString::fromLatin1(row.property);

        QVERIFY(settings.setProperty(row.property, row.first));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.property(row.property), row.first);
        // Compared as text, so the check does not depend on the type QSettings returns for the
        // stored value.
        QCOMPARE(QSettings().value(key).toString(), row.first.toString());

        // Removing the key first is what shows the write happens even when the value is unchanged.
        QSettings().remove(key);
        QVERIFY(settings.setProperty(row.property, row.first));
        QCOMPARE(changed.count(), 1); // same value: written, not announced
        QVERIFY(QSettings().contains(key));

        QVERIFY(settings.setProperty(row.property, row.second));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(QSettings().value(key).toString(), row.second.toString());

        const AppSettings reread{MPDConf{}};
        QCOMPARE(reread.property(row.property), row.second);
    }

    void portOutsideTheRangeIsNotAssigned()
    {
        AppSettings settings{MPDConf{}};
        settings.setMpdPort(6700);
        // 6700 is set before the spy exists, so the spy sees only the three out-of-range attempts,
        // which must change neither the value, the stored preference nor any signal.
        QSignalSpy changed(&settings, &AppSettings::mpdPortChanged);
        for (const qint64 port : {qint64(0), qint64(-1), qint64(65536)})
            settings.setMpdPort(port);
        QCOMPARE(settings.mpdPort(), qint64(6700));
        QCOMPARE(QSettings().value(QStringLiteral("mpdPort")).toLongLong(), qint64(6700));
        QCOMPARE(changed.count(), 0);
    }

    // Only folders and links to existing targets are listed: the plain file, the hidden file and
    // the dangling link are left out, while a link to a file is kept. Entries come in
    // case-sensitive name order, so "Zed" precedes "alpha". The third field is the real path for a
    // folder and the stored link target for a link, so the relative link stays "../elsewhere". A
    // missing library folder gives an empty list.
    void listMusicSources()
    {
        QTemporaryDir root;
        const QString music = root.filePath(QStringLiteral("music"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(music + QStringLiteral("/alpha")));
        QVERIFY(QDir().mkpath(music + QStringLiteral("/Zed")));
        QVERIFY(QDir().mkpath(elsewhere));
        writeFile(root.filePath(QStringLiteral("a-file.flac")), "x", false);
        writeFile(music + QStringLiteral("/plain.flac"), "x", false);
        writeFile(music + QStringLiteral("/.hidden"), "x", false);
        QVERIFY(QFile::link(elsewhere, music + QStringLiteral("/beta")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), music + QStringLiteral("/dangling")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("a-file.flac")), music + QStringLiteral("/tofile")));
        QVERIFY(QFile::link(QStringLiteral("../elsewhere"), music + QStringLiteral("/relative")));

        AppSettings settings{MPDConf{}};
        settings.setMusicLibraryPath(music);
        const QList<MusicSource> expected{
            {QStringLiteral("Zed"), QStringLiteral("Zed"), music + QStringLiteral("/Zed")},
            {QStringLiteral("alpha"), QStringLiteral("alpha"), music + QStringLiteral("/alpha")},
            {QStringLiteral("beta"), QStringLiteral("beta"), elsewhere},
            {QStringLiteral("relative"), QStringLiteral("relative"), QStringLiteral("../elsewhere")},
            {QStringLiteral("tofile"), QStringLiteral("tofile"),
             root.filePath(QStringLiteral("a-file.flac"))},
        };
        QCOMPARE(MusicSources::listMusicSources(settings.musicLibraryPath()), expected);

        settings.setMusicLibraryPath(root.filePath(QStringLiteral("missing")));
        QVERIFY(MusicSources::listMusicSources(settings.musicLibraryPath()).isEmpty());
    }

    // The library folder does not exist yet; adding still succeeds and leaves a link named after
    // the source, pointing at the given target. A second add with the same name fails with an
    // error mentioning "exists" and leaves the first link's target unchanged.
    void addMusicSource()
    {
        QTemporaryDir root;
        const QString music = root.filePath(QStringLiteral("not/yet/music"));
        AppSettings settings{MPDConf{}};
        settings.setMusicLibraryPath(music);

        const Result<void> added = MusicSources::addMusicSource(
            settings.musicLibraryPath(), QStringLiteral("Vinyl rips"), QStringLiteral("/media/rips"));
        QVERIFY2(added.ok(), qPrintable(added.error()));
        QCOMPARE(QFile::symLinkTarget(music + QStringLiteral("/Vinyl rips")), QStringLiteral("/media/rips"));

        const Result<void> again = MusicSources::addMusicSource(
            settings.musicLibraryPath(), QStringLiteral("Vinyl rips"), QStringLiteral("/other"));
        QVERIFY(!again.ok());
        QVERIFY(again.error().contains(QStringLiteral("exists")));
        QCOMPARE(QFile::symLinkTarget(music + QStringLiteral("/Vinyl rips")), QStringLiteral("/media/rips"));
    }

    // Each name here is empty, a dot entry or contains a slash; add and remove must both refuse
    // it.
    void sourceNameMustBeOneComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("climbs out") << QStringLiteral("../outside");
        QTest::newRow("nested") << QStringLiteral("a/b");
    }
    void sourceNameMustBeOneComponent()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        const QString music = root.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(music));
        // outside is a link in the temporary root, so a name that climbed out of the library would
        // reach it; the remove attempt must leave it in place.
        QVERIFY(QFile::link(root.path(), root.filePath(QStringLiteral("outside"))));
        AppSettings settings{MPDConf{}};
        settings.setMusicLibraryPath(music);

        const Result<void> added =
            MusicSources::addMusicSource(settings.musicLibraryPath(), name, root.path());
        QVERIFY(!added.ok());
        QVERIFY(!added.error().isEmpty());
        // Hidden and system entries are included, so nothing at all may have been created in the
        // library folder.
        QVERIFY(QDir(music)
                    .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

        QVERIFY(!MusicSources::removeMusicSource(settings.musicLibraryPath(), name).ok());
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("outside"))).isSymLink());
    }

    // Removing a link deletes only the link, and its target's files stay; a dangling link is
    // removed too. A real folder of that name is reported as success and left in place. A name
    // with nothing behind it fails with a "No such file" error.
    void removeMusicSource()
    {
        QTemporaryDir root;
        const QString music = root.filePath(QStringLiteral("music"));
        const QString target = root.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(music + QStringLiteral("/real")));
        writeFile(target + QStringLiteral("/song.flac"), "x", false);
        QVERIFY(QFile::link(target, music + QStringLiteral("/linked")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("gone")), music + QStringLiteral("/dangling")));
        AppSettings settings{MPDConf{}};
        settings.setMusicLibraryPath(music);

        QVERIFY(MusicSources::removeMusicSource(settings.musicLibraryPath(), QStringLiteral("linked")).ok());
        QVERIFY(!QFileInfo(music + QStringLiteral("/linked")).isSymLink());
        QVERIFY(QFile::exists(target + QStringLiteral("/song.flac")));

        QVERIFY(
            MusicSources::removeMusicSource(settings.musicLibraryPath(), QStringLiteral("dangling")).ok());
        QVERIFY(!QFileInfo(music + QStringLiteral("/dangling")).isSymLink());

        QVERIFY(MusicSources::removeMusicSource(settings.musicLibraryPath(), QStringLiteral("real")).ok());
        QVERIFY(QFileInfo(music + QStringLiteral("/real")).isDir());

        const Result<void> missing =
            MusicSources::removeMusicSource(settings.musicLibraryPath(), QStringLiteral("nothing here"));
        QVERIFY(!missing.ok());
        QVERIFY(missing.error().contains(QStringLiteral("No such file")));
    }

    // The rows fix the search order. The which program runs first, and its trimmed output is taken
    // if not empty, without checking that path. When which fails, prints nothing or does not
    // exist, the folders are tried in order; the first holding an executable file of that name
    // wins, skipping plain files and folders. Paths in expected are relative to the temporary
    // folder unless they start with a slash.
    void findBinary_data()
    {
        QTest::addColumn<ToolRow>("row");
        const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("which answers") << ToolRow{QStringLiteral("echo /found/by/which/tool"),
                                                  {QStringLiteral("a/tool")},
                                                  {},
                                                  abc,
                                                  QStringLiteral("/found/by/which/tool")};
        QTest::newRow("which's answer is trimmed")
            << ToolRow{QStringLiteral("printf '  /x/tool \\n\\n'"), {}, {}, abc, QStringLiteral("/x/tool")};
        // Traced: a/tool exists but is not executable, so b/tool is the first match and c/tool is
        // never reached.
        QTest::newRow("which fails: first folder with an executable")
            << ToolRow{QStringLiteral("exit 1"),
                       {QStringLiteral("b/tool"), QStringLiteral("c/tool")},
                       {QStringLiteral("a/tool")},
                       abc,
                       QStringLiteral("b/tool")};
        QTest::newRow("which answers nothing") << ToolRow{
            QStringLiteral("exit 0"), {QStringLiteral("c/tool")}, {}, abc, QStringLiteral("c/tool")};
        QTest::newRow("no which program")
            << ToolRow{QString(), {QStringLiteral("a/tool")}, {}, abc, QStringLiteral("a/tool")};
        QTest::newRow("a folder named like the tool is not it")
            << ToolRow{QStringLiteral("exit 1"), {QStringLiteral("c/tool")}, {}, abc,
                       QStringLiteral("c/tool"), {QStringLiteral("a/tool")}};
        QTest::newRow("found nowhere")
            << ToolRow{QStringLiteral("exit 1"), {}, {QStringLiteral("b/tool")}, abc, QString()};
    }
    void findBinary()
    {
        QFETCH(ToolRow, row);
        QTemporaryDir root;
        for (const QString &file : std::as_const(row.executables))
            writeFile(root.filePath(file), "#!/bin/sh\n", true);
        for (const QString &file : std::as_const(row.plainFiles))
            writeFile(root.filePath(file), "#!/bin/sh\n", false);
        for (const QString &folder : std::as_const(row.directories))
            QVERIFY(QDir().mkpath(root.filePath(folder)));
        ProgramFinder::ToolSearch search;
        // The which path is always set inside the temporary folder; with no script nothing is
        // written there, giving the missing-program case.
        search.which = root.filePath(QStringLiteral("which"));
        if (!row.whichScript.isEmpty())
            writeFile(search.which, "#!/bin/sh\n" + row.whichScript.toUtf8() + "\n", true);
        for (const QString &folder : std::as_const(row.folders))
            search.folders << root.filePath(folder);

        const std::optional<QString> found = ProgramFinder::findBinary(QStringLiteral("tool"), search);
        if (row.expected.isEmpty()) {
            QCOMPARE(found, std::nullopt);
            return;
        }
        QVERIFY(found);
        QCOMPARE(*found, row.expected.startsWith(u'/') ? row.expected : root.filePath(row.expected));
    }

    void findBinaryRunsTheRealWhichOnTheProgramPath()
    {
        QTemporaryDir root;
        const QString tool = root.filePath(QStringLiteral("bin/quenlark-test-tool"));
        writeFile(tool, "#!/bin/sh\n", true);
        const QByteArray path = qgetenv("PATH");
        // The temporary bin folder goes first on PATH, and the old PATH is restored before any
        // comparison, so a failure cannot leave it changed.
        qputenv("PATH", QFile::encodeName(root.filePath(QStringLiteral("bin"))) + ':' + path);
        const std::optional<QString> found = ProgramFinder::findBinary(QStringLiteral("quenlark-test-tool"));
        qputenv("PATH", path);
        QCOMPARE(found, std::optional<QString>(tool));
        // Called with the name alone, an unknown program gives no result.
        QCOMPARE(ProgramFinder::findBinary(QStringLiteral("quenlark-no-such-tool")), std::nullopt);
    }

    // missing() reports absent programs in the fixed order mpd, ffmpeg, ffprobe, whatever order
    // the fields are filled in.
    void dependencyStatusListsMissingProgramsInOrder()
    {
        ProgramFinder::DependencyStatus status;
        QCOMPARE(status.missing(),
                 (QStringList{QStringLiteral("mpd"), QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}));
        status.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
        QCOMPARE(status.missing(), (QStringList{QStringLiteral("mpd"), QStringLiteral("ffprobe")}));
        status.mpdConf = QStringLiteral("/etc/mpd.conf"); // the configuration is not a program
        status.mpd = QStringLiteral("/usr/bin/mpd");
        status.ffprobe = QStringLiteral("/usr/bin/ffprobe");
        QVERIFY(status.missing().isEmpty());
    }
};

QUENLARK_TEST_MAIN(AppSettingsTest)
#include "tst_appsettings.moc"
