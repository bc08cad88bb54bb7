/*
 * Tests how MPD configuration is read, chosen, generated, installed and edited through the static
 * MPDConfFile functions, using Qt Test. Parsing tests turn mpd.conf text into an MPDConf or a list
 * of MPDOutput and compare the result field by field. Installation tests write into the home path,
 * and editing tests write into a per-run temporary folder; cleanup empties the home path after
 * every test function so installed files and backups never carry over. Data-driven tests pair a
 * _data slot that adds typed rows with a slot that fetches one row per run. FakeOutputDevices is
 * plugged in through setOutputDevices to record which devices the code asks to aggregate, and is
 * unplugged again before any check.
 */
#include "core/MPDConfFile.h"
#include "core/OutputDevices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using MPDConf = MPDConf;
using MPDOutput = MPDOutput;

// One parser case: the raw bytes written to a file and the MPDConf expected back, where nullopt
// means the parser must reject the file as a whole.
struct ParseRow {
    QByteArray text;
    std::optional<MPDConf> expected; // confPath is filled in by the test
};

// One output-block case: text handed straight to parseAudioOutputs without a file, and the outputs
// expected in the order their blocks appear.
struct OutputsRow {
    QString text;
    QList<MPDOutput> expected;
};

// The machine's outputs by name; records the output-only devices it is asked to make, and makes none.
class FakeOutputDevices : public OutputDevices {
public:
    // Names may repeat; a repeated name is how a test models two devices that carry the same name.
    explicit FakeOutputDevices(const QStringList &names) : m_names(names) {}
    QStringList aggregatesAsked;

    // A conflict needs the name at least twice, so a name listed once or not at all is never a
    // conflict.
    bool hasNameConflict(const QString &name) override { return m_names.count(name) > 1; }
    // Returns nullopt on every call, so the code under test never gets an aggregate and has to
    // keep using the plain output name; aggregatesAsked lets a test check which devices were asked
    // for.
    std::optional<std::pair<QString, quint32>> createOutputAggregate(const QString &deviceName) override
    {
        aggregatesAsked.append(deviceName);
        return std::nullopt;
    }

private:
    QStringList m_names;
};

// name is what addAudioOutput receives and may be empty; aggregatesAsked is the exact list of
// requests the fake should have recorded.
struct SharedNameRow {
    QStringList devices; // the names the machine's devices carry
    QString name;
    QString device;
    QStringList aggregatesAsked;
};

// Builds an MPDConf with only the music folder set and every other field left at its default, so a
// row states only the settings it expects to be read.
MPDConf withMusic(const QString &musicDir)
{
    MPDConf conf;
    conf.musicDir = musicDir;
    return conf;
}

// The fifo path is always left unset here; visualizerOutput sets it afterwards for the one output
// that needs it.
MPDOutput output(const QString &name, const QString &type, std::optional<QString> device = std::nullopt,
                 std::optional<QString> mixerType = std::nullopt)
{
    return {name, type, device, mixerType, std::nullopt};
}

// The FIFO output Quenlark writes for its visualizer.
MPDOutput visualizerOutput()
{
    // Matches the name, type and path in fifoBlock, which is the form the parser returns when it
    // reads that block back.
    MPDOutput fifo = output("Visualizer", "fifo");
    fifo.path = QStringLiteral("/tmp/mpd.fifo");
    return fifo;
}

// A failed open returns a marker text rather than an empty string, so a comparison against an
// expected empty or short text still fails and shows why.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<unreadable>");
}

// Creates the parent folders first so nested paths such as "fifo/mpd.conf" can be written; a
// failed QVERIFY here only returns from this helper, and the calling test goes on after the
// failure has been recorded.
void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Owner, group and other bits (QFile::permissions also reports the current user's).
constexpr QFileDevice::Permissions modeBits = QFileDevice::Permissions(0x7077);

// The exact block expected at the end of a generated file and appended by ensureFifoOutput; it has
// no trailing newline, so such a file ends with the closing brace.
const QString fifoBlock = QStringLiteral("audio_output {\n"
                                         "    type            \"fifo\"\n"
                                         "    name            \"Visualizer\"\n"
                                         "    path            \"/tmp/mpd.fifo\"\n"
                                         "    format          \"44100:16:2\"\n"
                                         "}");

// A minimal valid file with a music folder and one ALSA output, ending in a newline; the editing
// tests start from it and compare against it.
const QString plainConf = QStringLiteral("music_directory \"/srv/music\"\n"
                                         "audio_output {\n"
                                         "    type \"alsa\"\n"
                                         "    name \"Speakers\"\n"
                                         "}\n");

} // namespace

// These registrations let QTest::addColumn and QFETCH carry the row structs as single typed
// columns.
Q_DECLARE_METATYPE(SharedNameRow)
Q_DECLARE_METATYPE(ParseRow)
Q_DECLARE_METATYPE(OutputsRow)

class MPDConfTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every file a test writes by name lands inside m_dir, which is removed together with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Runs after each test function and removes everything under the home path, then recreates the
    // home and config folders empty, so an mpd.conf, .bak or .mpd folder from one test cannot
    // satisfy the next.
    void cleanup()
    {
        QDir(QDir::homePath()).removeRecursively();
        QDir().mkpath(QDir::homePath());
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
    }

    void parseMPDConf_data()
    {
        QTest::addColumn<ParseRow>("row");
        // Expected values spell out the home folder because the parser expands a leading "~" to
        // it.
        const QString home = QDir::homePath();

        // Covers each top-level key the parser reads; bind_to_address lands in host and the three
        // yes flags set the three booleans.
        MPDConf full = withMusic(home + QStringLiteral("/Music"));
        full.host = QStringLiteral("127.0.0.1");
        full.port = 6601;
        full.stickerFile = home + QStringLiteral("/.mpd/sticker.sql");
        full.dbFile = home + QStringLiteral("/.mpd/database");
        full.pidFile = home + QStringLiteral("/.mpd/pid");
        full.replaygain = QStringLiteral("album");
        full.followOutsideSymlinks = full.followInsideSymlinks = full.autoUpdate = true;
        QTest::newRow("every setting, quoted, with ~ expanded") << ParseRow{
            "music_directory \"~/Music\"\nbind_to_address \"127.0.0.1\"\nport \"6601\"\n"
            "sticker_file \"~/.mpd/sticker.sql\"\ndb_file \"~/.mpd/database\"\nreplaygain \"album\"\n"
            "pid_file \"~/.mpd/pid\"\n"
            "follow_outside_symlinks \"yes\"\nfollow_inside_symlinks \"yes\"\nauto_update \"yes\"\n",
            full};

        // "~name" expands to that user's home, so this row expects root's home to be /root.
        QTest::newRow("~user is that user's home")
            << ParseRow{"music_directory \"~root/m\"", withMusic("/root/m")};
        // Quotes are stripped only as a pair; with the closing quote missing the opening quote
        // stays in the value.
        QTest::newRow("quote at one end only is kept")
            << ParseRow{"music_directory \"/srv/music\n", withMusic(QStringLiteral("\"/srv/music"))};
        QTest::newRow("unquoted value") << ParseRow{"music_directory /srv/music", withMusic("/srv/music")};
        // Once the quoted value is closed, the rest of the line from "#" on is a comment.
        QTest::newRow("comment after a quoted value is not part of it")
            << ParseRow{"music_directory \"/srv/music\"   # the big disk", withMusic("/srv/music")};
        QTest::newRow("escapes read as MPD reads them") << ParseRow{
            "music_directory \"/srv/\\\"odd\\\" \\\\ # name\"", withMusic("/srv/\"odd\" \\ # name")};
        // An empty quoted music_directory still produces a configuration, with an empty music
        // folder, rather than nullopt.
        QTest::newRow("empty music folder still counts")
            << ParseRow{"music_directory \"\"", withMusic(QString())};
        // The commented line is ignored, and the tabs, leading blanks and the CRLF ending around
        // the real line are trimmed.
        QTest::newRow("comments and indentation") << ParseRow{
            "# music_directory \"/commented\"\n\t  music_directory\t\"/m\"  \r\n", withMusic("/m")};

        MPDConf noPort = withMusic(QStringLiteral("/m"));
        // A port that does not parse as a whole number leaves port unset instead of taking its
        // leading digits.
        QTest::newRow("port that is not a number is absent")
            << ParseRow{"music_directory \"/m\"\nport \"66oo\"", noPort};
        // The last port line decides even when it does not parse, so the valid 6601 before it is
        // dropped.
        QTest::newRow("invalid later port replaces an earlier one")
            << ParseRow{"music_directory \"/m\"\nport \"6601\"\nport \"x\"", noPort};
        MPDConf laterPort = withMusic(QStringLiteral("/m"));
        laterPort.port = 6700;
        QTest::newRow("later port wins")
            << ParseRow{"music_directory \"/m\"\nport \"6600\"\nport \"6700\"", laterPort};
        // The parser applies no range check, so a negative port is stored as written; only
        // generation refuses it.
        MPDConf signedPort = withMusic(QStringLiteral("/m"));
        signedPort.port = -3;
        QTest::newRow("signed port is read") << ParseRow{"music_directory \"/m\"\nport \"-3\"", signedPort};

        // Keys inside an audio_output block belong to that output, so the top-level host and port
        // stay unset, and the output's device and mixer stay unset as well.
        MPDConf streaming = withMusic(QStringLiteral("/m"));
        streaming.outputs = {output(QStringLiteral("Stream"), QStringLiteral("httpd"))};
        QTest::newRow("port and address inside an output block are the output's")
            << ParseRow{"music_directory \"/m\"\naudio_output {\n type \"httpd\"\n name \"Stream\"\n"
                        " port \"8000\"\n bind_to_address \"0.0.0.0\"\n}\n",
                        streaming};
        // Top-level settings are taken only outside every block, whatever the block's name.
        QTest::newRow("settings inside any block are skipped")
            << ParseRow{"input {\n  music_directory \"/inner\"\n}\nmusic_directory \"/m\"", withMusic("/m")};

        // Only "yes" counts as true, compared without case, so "true" and "1" leave their flags
        // false.
        MPDConf flags = withMusic(QStringLiteral("/m"));
        flags.followOutsideSymlinks = true;
        QTest::newRow("YES is yes, anything else is no") << ParseRow{
            "music_directory \"/m\"\nfollow_outside_symlinks \"YES\"\nfollow_inside_symlinks \"true\"\n"
            "auto_update \"1\"",
            flags};
        // Keys are matched whole, so keys that merely begin with auto_update, port or replaygain
        // set nothing.
        QTest::newRow("a longer key is another setting") << ParseRow{
            "music_directory \"/m\"\nauto_update_depth \"yes\"\nporter \"7\"\nreplaygain_preamp \"1\"",
            withMusic("/m")};

        // Without a top-level music_directory there is no configuration at all, even when other
        // settings were read.
        QTest::newRow("no music folder")
            << ParseRow{"bind_to_address \"localhost\"\nport \"6600\"", std::nullopt};
        QTest::newRow("music folder only in a block")
            << ParseRow{"x {\nmusic_directory \"/m\"\n}", std::nullopt};
        // Bytes that are not valid UTF-8 make the whole file rejected, not just that value.
        QTest::newRow("not UTF-8") << ParseRow{"music_directory \"/m\xff\xfe\"", std::nullopt};
    }
    // Writes the row as raw bytes so invalid UTF-8 reaches the parser unchanged.
    void parseMPDConf()
    {
        QFETCH(ParseRow, row);
        const QString file = path(QStringLiteral("parse.conf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.text);
        out.close();
        // The parser records which file it read, so the expected confPath is set only on rows that
        // expect a result; nullopt rows stay nullopt.
        std::optional<MPDConf> expected = row.expected;
        if (expected)
            expected->confPath = file;
        QCOMPARE(MPDConfFile::parseMPDConf(file), expected);
    }

    void parseMissingFile()
    {
        // A file that does not exist gives nullopt, the same as a file without a music folder.
        QCOMPARE(MPDConfFile::parseMPDConf(path(QStringLiteral("none.conf"))), std::nullopt);
    }

    void parseAudioOutputs_data()
    {
        QTest::addColumn<OutputsRow>("row");
        // device and mixer_type are read where present; an output without them has both unset.
        QTest::newRow("two outputs in file order, all fields") << OutputsRow{
            "audio_output {\n  type \"alsa\"\n  name \"DAC\"\n  device \"hw:CARD=DAC,DEV=0\"\n"
            "  mixer_type \"none\"\n}\naudio_output {\n  type \"fifo\"\n  name \"Visualizer\"\n}\n",
            {output("DAC", "alsa", QStringLiteral("hw:CARD=DAC,DEV=0"), QStringLiteral("none")),
             output("Visualizer", "fifo")}};
        // A fifo output's path has a leading "~" expanded the same way as top-level values.
        QTest::newRow("a fifo output's path, home folder expanded")
            << OutputsRow{"audio_output {\n type \"fifo\"\n name \"V\"\n path \"~/mpd.fifo\"\n}",
                          {MPDOutput{QStringLiteral("V"), QStringLiteral("fifo"), std::nullopt, std::nullopt,
                                     QDir::homePath() + QStringLiteral("/mpd.fifo")}}};
        // A block without a name is dropped, while a named block without a type is kept with an
        // empty type.
        QTest::newRow("block without a name is left out") << OutputsRow{
            "audio_output {\n type \"null\"\n}\naudio_output {\n name \"N\"\n}", {output("N", QString())}};
        QTest::newRow("commented-out block gives nothing")
            << OutputsRow{"#audio_output {\n#\ttype \"alsa\"\n#\tname \"Old\"\n#}\n", {}};
        // Within a block the last name line wins, and a trailing comment or a commented-out name
        // line changes nothing.
        QTest::newRow("later line wins, comments inside ignored") << OutputsRow{
            "audio_output {\n name \"A\" # first\n # name \"C\"\n name \"B\"\n type \"alsa\"\n}",
            {output("B", "alsa")}};
        // A brace inside a quoted name does not close the block, and escapes in the name are
        // decoded as for top-level values.
        QTest::newRow("brace and escapes inside a quoted name")
            << OutputsRow{"audio_output {\n name \"Desk } \\\"DAC\\\"\"\n type \"alsa\"\n}",
                          {output("Desk } \"DAC\"", "alsa")}};
        // Only audio_output blocks yield outputs; other blocks with a name key give none.
        QTest::newRow("other blocks are not outputs")
            << OutputsRow{"decoder {\n name \"ffmpeg\"\n}\nresampler {\n plugin \"soxr\"\n}", {}};
        // A block that is never closed is discarded, so an output needs its closing brace.
        QTest::newRow("unclosed block gives nothing") << OutputsRow{"audio_output {\n name \"Open\"\n", {}};
    }
    void parseAudioOutputs()
    {
        QFETCH(OutputsRow, row);
        QCOMPARE(MPDConfFile::parseAudioOutputs(row.text), row.expected);
    }

    // a.conf has no music folder, b.conf does not exist and c.conf is usable, so c.conf is chosen
    // even though d.conf is usable too.
    void detectionTakesTheFirstUsableCandidate()
    {
        writeText(path(QStringLiteral("a.conf")), QStringLiteral("port \"1\"\n")); // no music folder
        writeText(path(QStringLiteral("c.conf")), QStringLiteral("music_directory \"/from/c\""));
        writeText(path(QStringLiteral("d.conf")), QStringLiteral("music_directory \"/from/d\""));
        const QStringList candidates{path(QStringLiteral("a.conf")), path(QStringLiteral("b.conf")),
                                     path(QStringLiteral("c.conf")), path(QStringLiteral("d.conf"))};
        const MPDConf found = MPDConfFile::detectFromMPDConf(candidates);
        QCOMPARE(found.confPath, std::optional<QString>(path(QStringLiteral("c.conf"))));
        QCOMPARE(found.musicDir, std::optional<QString>(QStringLiteral("/from/c")));

        // With no usable candidate the result is a default-constructed MPDConf rather than an
        // error.
        QCOMPARE(MPDConfFile::detectFromMPDConf(candidates.mid(0, 2)), MPDConf{});
    }

    // No value means the variable is unset and the three built-in system paths are used; a value
    // replaces them, split at colons with the empty piece between "::" dropped; an empty value
    // leaves no system candidates.
    void candidatesStartWithMpdsOwnFirstChoice_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("systemFiles");
        QTest::addColumn<QStringList>("system");
        QTest::newRow("the machine's")
            << std::optional<QByteArray>()
            << QStringList{QStringLiteral("/etc/mpd.conf"), QStringLiteral("/usr/local/etc/mpd.conf"),
                           QStringLiteral("/opt/homebrew/etc/mpd.conf")};
        QTest::newRow("replaced") << std::optional<QByteArray>("/srv/a/mpd.conf::/srv/b/mpd.conf")
                                  << QStringList{QStringLiteral("/srv/a/mpd.conf"),
                                                 QStringLiteral("/srv/b/mpd.conf")};
        QTest::newRow("none") << std::optional<QByteArray>("") << QStringList();
    }
    void candidatesStartWithMpdsOwnFirstChoice()
    {
        QFETCH(std::optional<QByteArray>, systemFiles);
        QFETCH(QStringList, system);
        // The variable is saved and put back by a scope guard, so later tests see it again even
        // when a check below returns early.
        const QByteArray kept = qgetenv("QUENLARK_SYSTEM_MPD_CONFS");
        const auto restore = qScopeGuard([&] { qputenv("QUENLARK_SYSTEM_MPD_CONFS", kept); });
        if (systemFiles)
            qputenv("QUENLARK_SYSTEM_MPD_CONFS", *systemFiles);
        else
            qunsetenv("QUENLARK_SYSTEM_MPD_CONFS");

        const QString home = QDir::homePath();
        // The three per-user candidates come first, in this order, and the system candidates
        // follow.
        const QStringList expected =
            QStringList{qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mpd/mpd.conf"),
                        home + QStringLiteral("/.mpd/mpd.conf"), home + QStringLiteral("/.mpdconf")} +
            system;
        QCOMPARE(MPDConfFile::mpdConfCandidates(), expected);
        // Installation targets the first candidate, the file under XDG_CONFIG_HOME.
        QCOMPARE(MPDConfFile::installedMPDConfPath(), expected.first());
    }

    // Checks the generated text character for character: home paths for MPD's own files, the host
    // and port given, one ALSA output without a mixer, and the fifo block last with no newline
    // after it.
    void generatedConfiguration()
    {
        const QString home = QDir::homePath();
        const Result<QString> text =
            MPDConfFile::generateMPDConf(QStringLiteral("/srv/music"), QStringLiteral("localhost"), 6600);
        QVERIFY2(text.ok(), qPrintable(text.error()));
        QCOMPARE(text.value(), QStringLiteral("music_directory     \"/srv/music\"\n"
                                              "follow_outside_symlinks \"yes\"\n"
                                              "follow_inside_symlinks  \"yes\"\n"
                                              "playlist_directory  \"%1/.mpd/playlists\"\n"
                                              "db_file             \"%1/.mpd/database\"\n"
                                              "state_file          \"%1/.mpd/state\"\n"
                                              "sticker_file        \"%1/.mpd/sticker.sql\"\n"
                                              "log_file            \"%1/.mpd/log\"\n"
                                              "pid_file            \"%1/.mpd/pid\"\n"
                                              "\n"
                                              "bind_to_address     \"localhost\"\n"
                                              "port                \"6600\"\n"
                                              "\n"
                                              "auto_update         \"yes\"\n"
                                              "replaygain          \"off\"\n"
                                              "\n"
                                              "audio_output {\n"
                                              "    type            \"alsa\"\n"
                                              "    name            \"Default Output\"\n"
                                              "    mixer_type      \"none\"\n"
                                              "}\n"
                                              "\n")
                                       .arg(home) +
                                   fifoBlock);
    }

    // A quote, a backslash and a "#" in the music folder and a quote in the host must survive
    // escaping and come back unchanged from the parser; 65535 is the highest port generation
    // accepts.
    void generatedValuesReadBackUnchanged()
    {
        const QString music = QStringLiteral("/srv/\"Quoted\" \\ music # not a comment");
        const QString host = QStringLiteral("host\"name");
        const Result<QString> text = MPDConfFile::generateMPDConf(music, host, 65535);
        QVERIFY2(text.ok(), qPrintable(text.error()));
        writeText(path(QStringLiteral("generated.conf")), text.value());
        const std::optional<MPDConf> read = MPDConfFile::parseMPDConf(path(QStringLiteral("generated.conf")));
        QVERIFY(read);
        QCOMPARE(read->musicDir, std::optional<QString>(music));
        QCOMPARE(read->host, std::optional<QString>(host));
        QCOMPARE(read->port, std::optional<qint64>(65535));
        QCOMPARE(read->outputs,
                 (QList<MPDOutput>{output("Default Output", "alsa", std::nullopt, QStringLiteral("none")),
                                   visualizerOutput()}));
    }

    // The error column is a word the message must contain, naming the value that was refused.
    void generationRefusesBadValues_data()
    {
        QTest::addColumn<QString>("musicDir");
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("error");
        QTest::newRow("port 0") << "/m"
                                << "localhost" << qint64(0) << "port";
        QTest::newRow("port above 65535") << "/m"
                                          << "localhost" << qint64(65536) << "port";
        QTest::newRow("negative port") << "/m"
                                       << "localhost" << qint64(-6600) << "port";
        // A line break in a value would start a new line in the file, here a second port
        // directive, so it is refused; a carriage return in the host is refused the same way.
        QTest::newRow("line break in the music folder") << "/m\"\nport \"1"
                                                        << "localhost" << qint64(6600) << "music folder";
        QTest::newRow("carriage return in the host") << "/m"
                                                     << "a\rb" << qint64(6600) << "host";
    }
    void generationRefusesBadValues()
    {
        QFETCH(QString, musicDir);
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QString, error);
        // Validation happens before any disk access: installMPDConf fails with the same message
        // and creates neither the .mpd folder nor the configuration file.
        const Result<QString> text = MPDConfFile::generateMPDConf(musicDir, host, port);
        QVERIFY(!text.ok());
        QVERIFY2(text.error().contains(error), qPrintable(text.error()));

        const auto installed = MPDConfFile::installMPDConf(musicDir, host, port);
        QVERIFY(!installed.ok());
        QCOMPARE(installed.error(), text.error());
        QVERIFY(!QFile::exists(QDir::homePath() + QStringLiteral("/.mpd")));
        QVERIFY(!QFile::exists(MPDConfFile::installedMPDConfPath()));
    }

    // Installing creates the playlists folder and the music folder, writes a .mpdignore holding
    // "*.cue", and writes the configuration exactly as generateMPDConf produces it.
    void installWritesFoldersConfigurationAndIgnoreFile()
    {
        const QString music = path(QStringLiteral("install/music"));
        const auto installed = MPDConfFile::installMPDConf(music, QStringLiteral("127.0.0.1"), 6601);
        QVERIFY2(installed.ok(), qPrintable(installed.error()));

        QVERIFY(QFileInfo(QDir::homePath() + QStringLiteral("/.mpd/playlists")).isDir());
        QVERIFY(QFileInfo(music).isDir());
        QCOMPARE(readText(music + QStringLiteral("/.mpdignore")), QStringLiteral("*.cue\n"));
        const QString conf = MPDConfFile::installedMPDConfPath();
        QCOMPARE(readText(conf),
                 MPDConfFile::generateMPDConf(music, QStringLiteral("127.0.0.1"), 6601).value());

        // With nothing else installed, detection from the default candidates finds the file just
        // installed and reads its music folder and port back.
        const MPDConf detected = MPDConfFile::detectFromMPDConf();
        QCOMPARE(detected.confPath, std::optional<QString>(conf));
        QCOMPARE(detected.musicDir, std::optional<QString>(music));
        QCOMPARE(detected.port, std::optional<qint64>(6601));
    }

    // An existing .mpdignore is left with its own content, and the owner-only mode set between the
    // two installs carries over to both the new file and its .bak.
    void reinstallKeepsModeBackupAndIgnoreFile()
    {
        const QString music = path(QStringLiteral("again/music"));
        writeText(music + QStringLiteral("/.mpdignore"), QStringLiteral("*.log\n"));
        QVERIFY(MPDConfFile::installMPDConf(music, QStringLiteral("localhost"), 6600).ok());
        const QString conf = MPDConfFile::installedMPDConfPath();
        const QString first = readText(conf);
        const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(conf, privateMode));

        QVERIFY(MPDConfFile::installMPDConf(music, QStringLiteral("localhost"), 6602).ok());
        QCOMPARE(readText(conf),
                 MPDConfFile::generateMPDConf(music, QStringLiteral("localhost"), 6602).value());
        QCOMPARE(readText(conf + QStringLiteral(".bak")), first);
        QCOMPARE(QFile::permissions(conf) & modeBits, privateMode);
        QCOMPARE(QFile::permissions(conf + QStringLiteral(".bak")) & modeBits, privateMode);
        QCOMPARE(readText(music + QStringLiteral("/.mpdignore")), QStringLiteral("*.log\n"));
    }

    // Before the first install the user's own file and an older .bak already exist; across two
    // installs both must end up in mpd.conf.bak-* files, and .bak ends up holding the first
    // generated file.
    void reinstallNeverLosesAnEarlierBackup()
    {
        const QString music = path(QStringLiteral("thrice/music"));
        const QString conf = MPDConfFile::installedMPDConfPath();
        writeText(conf, QStringLiteral("# the user's own file\n"));
        writeText(conf + QStringLiteral(".bak"), QStringLiteral("# the user's older backup\n"));

        const auto first = MPDConfFile::installMPDConf(music, QStringLiteral("localhost"), 6600);
        QVERIFY2(first.ok(), qPrintable(first.error()));
        // The result names the file written and the backup that now holds the previous content.
        QCOMPARE(first.value().confPath, conf);
        QCOMPARE(first.value().backupPath, std::optional<QString>(conf + QStringLiteral(".bak")));
        QCOMPARE(readText(conf + QStringLiteral(".bak")), QStringLiteral("# the user's own file\n"));
        QVERIFY(MPDConfFile::installMPDConf(music, QStringLiteral("localhost"), 6601).ok());

        QStringList kept;
        for (const QFileInfo &file :
             QDir(QFileInfo(conf).path()).entryInfoList({QStringLiteral("mpd.conf.bak-*")}))
            kept << readText(file.filePath());
        // The kept files' names are not fixed, so their contents are sorted before comparing.
        kept.sort();
        QCOMPARE(kept, (QStringList{QStringLiteral("# the user's older backup\n"),
                                    QStringLiteral("# the user's own file\n")}));
        QCOMPARE(readText(conf + QStringLiteral(".bak")),
                 MPDConfFile::generateMPDConf(music, QStringLiteral("localhost"), 6600).value());
    }

    // A second call finds the block the first one added and writes nothing, so the file has one
    // fifo block after a separating newline and .bak still holds the original; the original mode
    // is kept.
    void ensureFifoOutputAddsOneBlock()
    {
        const QString conf = path(QStringLiteral("fifo/mpd.conf"));
        writeText(conf, plainConf);
        QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));

        MPDConfFile::ensureFifoOutput({conf});
        MPDConfFile::ensureFifoOutput({conf});
        QCOMPARE(readText(conf), plainConf + u'\n' + fifoBlock);
        QCOMPARE(readText(conf + QStringLiteral(".bak")), plainConf);
        QCOMPARE(QFile::permissions(conf) & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        // Reading the edited file gives the original output followed by the visualizer output.
        QCOMPARE(MPDConfFile::parseMPDConf(conf)->outputs,
                 (QList<MPDOutput>{output("Speakers", "alsa"), visualizerOutput()}));
    }

    // In both rows the file is left unchanged and no backup is made.
    void ensureFifoOutputLeavesFilesAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("has a FIFO output") << plainConf + fifoBlock;
        QTest::newRow("mentions \"fifo\" in a comment")
            << plainConf + QStringLiteral("# type \"fifo\" later\n");
    }
    void ensureFifoOutputLeavesFilesAlone()
    {
        QFETCH(QString, text);
        const QString conf = path(QStringLiteral("has-fifo.conf"));
        writeText(conf, text);
        MPDConfFile::ensureFifoOutput({conf});
        QCOMPARE(readText(conf), text);
        QVERIFY(!QFile::exists(conf + QStringLiteral(".bak")));
    }

    // A candidate that does not exist is not created.
    void ensureFifoOutputWithoutAFileOrAWriteDoesNothing()
    {
        const QString missing = path(QStringLiteral("nowhere/mpd.conf"));
        MPDConfFile::ensureFifoOutput({missing});
        QVERIFY(!QFile::exists(missing));

        // A folder where the backup should go makes the write fail, also for root.
        const QString conf = path(QStringLiteral("blocked/mpd.conf"));
        writeText(conf, plainConf);
        QVERIFY(QDir().mkpath(conf + QStringLiteral(".bak")));
        MPDConfFile::ensureFifoOutput({conf});
        // The backup path is a folder, so no backup can be written and the file keeps its original
        // content; ensureFifoOutput gives no result to check, only the file.
        QCOMPARE(readText(conf), plainConf);
    }

    // The block is appended after a blank line with the device, no mixer and dop on, and no
    // trailing newline; .bak holds the file as it was before.
    void addAudioOutputAppendsAnAlsaBlock()
    {
        const QString conf = path(QStringLiteral("outputs.conf"));
        writeText(conf, plainConf);
        const Result<QString> added = MPDConfFile::addAudioOutput(
            QStringLiteral("USB DAC"), QStringLiteral("hw:CARD=DAC,DEV=0"), {conf});
        QVERIFY2(added.ok(), qPrintable(added.error()));
        QCOMPARE(added.value(), QStringLiteral("USB DAC"));
        QCOMPARE(readText(conf), plainConf + QStringLiteral("\n\naudio_output {\n"
                                                            "    type            \"alsa\"\n"
                                                            "    name            \"USB DAC\"\n"
                                                            "    device          \"hw:CARD=DAC,DEV=0\"\n"
                                                            "    mixer_type      \"none\"\n"
                                                            "    dop             \"yes\"\n"
                                                            "}"));
        QCOMPARE(readText(conf + QStringLiteral(".bak")), plainConf);

        // With an empty name the device stands in as the output name, and that name is returned.
        const Result<QString> unnamed =
            MPDConfFile::addAudioOutput(QString(), QStringLiteral("hw:1"), {conf});
        QCOMPARE(unnamed.value(), QStringLiteral("hw:1"));
        QCOMPARE(MPDConfFile::parseMPDConf(conf)->outputs.last(),
                 output("hw:1", "alsa", QStringLiteral("hw:1"), QStringLiteral("none")));
    }

    // Two devices named E30 make a conflict, so an aggregate is asked for E30; one E30 beside a
    // DAC asks for nothing; an unnamed output is checked under its device name.
    void addAudioOutputAsksForAnOutputOfASharedName_data()
    {
        QTest::addColumn<SharedNameRow>("row");
        // A converter whose input and output carry one name.
        QTest::newRow("shared name") << SharedNameRow{{"E30", "E30"}, "E30", "hw:CARD=E30,DEV=0", {"E30"}};
        QTest::newRow("unique name") << SharedNameRow{{"E30", "DAC"}, "E30", "hw:CARD=E30,DEV=0", {}};
        QTest::newRow("unnamed output goes by its device")
            << SharedNameRow{{"hw:1", "hw:1"}, QString(), "hw:1", {"hw:1"}};
    }
    void addAudioOutputAsksForAnOutputOfASharedName()
    {
        QFETCH(SharedNameRow, row);
        FakeOutputDevices devices(row.devices);
        // The fake is unplugged before any check, so a failing check cannot leave a pointer to
        // this stack object in place for later tests.
        MPDConfFile::setOutputDevices(&devices);
        const QString conf = path(QStringLiteral("shared-name.conf"));
        writeText(conf, plainConf);
        const Result<QString> added = MPDConfFile::addAudioOutput(row.name, row.device, {conf});
        MPDConfFile::setOutputDevices(nullptr);

        // Whatever the machine made of it, the output keeps its plain name.
        const QString inUse = row.name.isEmpty() ? row.device : row.name;
        QCOMPARE(added.value(), inUse);
        QCOMPARE(MPDConfFile::parseMPDConf(conf)->outputs.last(),
                 output(inUse, "alsa", row.device, QStringLiteral("none")));
        QCOMPARE(devices.aggregatesAsked, row.aggregatesAsked);
    }

    // With no candidate file the call fails with this exact message rather than creating a file.
    void addAudioOutputWithoutConfigurationFails()
    {
        const Result<QString> added = MPDConfFile::addAudioOutput(
            QStringLiteral("DAC"), QStringLiteral("hw:0"), {path(QStringLiteral("missing.conf"))});
        QVERIFY(!added.ok());
        QCOMPARE(added.error(), QStringLiteral("mpd.conf not found"));
    }

    // Quotes, "#" and a backslash are escaped and accepted; each refused row contains a line break
    // or a carriage return.
    void hostileDeviceNameCannotAddADirective_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("quotes and a comment sign stay in the name")
            << QStringLiteral("Evil\" mixer_type \"software\" # \\") << true;
        QTest::newRow("closing brace stays in the name")
            << QStringLiteral("Evil\" }\naudio_output {") << false;
        QTest::newRow("line break is refused")
            << QStringLiteral("Evil\"\n    mixer_type \"software") << false;
        QTest::newRow("carriage return is refused")
            << QStringLiteral("Evil\r    mixer_type \"software") << false;
    }
    void hostileDeviceNameCannotAddADirective()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        const QString conf = path(QStringLiteral("hostile.conf"));
        writeText(conf, plainConf);
        // The same text is passed as both name and device, so both fields have to hold it without
        // breaking the block.
        const Result<QString> added = MPDConfFile::addAudioOutput(name, name, {conf});
        QCOMPARE(added.ok(), accepted);
        // A refused name leaves the file untouched and gives a non-empty error.
        if (!accepted) {
            QVERIFY(!added.error().isEmpty());
            QCOMPARE(readText(conf), plainConf);
            return;
        }
        // An accepted name yields exactly the original output plus one new output whose name and
        // device read back unchanged.
        const std::optional<MPDConf> read = MPDConfFile::parseMPDConf(conf);
        QVERIFY(read);
        QCOMPARE(read->outputs, (QList<MPDOutput>{output("Speakers", "alsa"),
                                                  output(name, "alsa", name, QStringLiteral("none"))}));
        // With the outputs removed, the top-level settings must still be only the music folder, so
        // no directive escaped the block.
        MPDConf topLevel = *MPDConfFile::parseMPDConf(conf);
        topLevel.outputs.clear();
        MPDConf expected = withMusic(QStringLiteral("/srv/music"));
        expected.confPath = conf;
        QCOMPARE(topLevel, expected);
    }

    // A folder at the backup path blocks the write; unlike ensureFifoOutput this reports an error
    // naming the configuration file, and the file stays unchanged.
    void addAudioOutputReportsAWriteFailure()
    {
        const QString conf = path(QStringLiteral("blocked-output/mpd.conf"));
        writeText(conf, plainConf);
        QVERIFY(QDir().mkpath(conf + QStringLiteral(".bak")));
        const Result<QString> added =
            MPDConfFile::addAudioOutput(QStringLiteral("DAC"), QStringLiteral("hw:0"), {conf});
        QVERIFY(!added.ok());
        QVERIFY2(added.error().contains(conf), qPrintable(added.error()));
        QCOMPARE(readText(conf), plainConf);
    }
};

QUENLARK_TEST_MAIN(MPDConfTest)
#include "tst_mpdconf.moc"
