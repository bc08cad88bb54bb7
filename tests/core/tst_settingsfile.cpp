#include "core/SettingsFile.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using Values = QMap<QString, QVariant>;

// Each file has a name of its own, so that every QSettings reads it from the disk rather than from what Qt
// still holds of an earlier file of that name.
QString newPath(const QTemporaryDir &dir)
{
    static int files = 0;
    return dir.filePath(QStringLiteral("file%1.conf").arg(++files));
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a file that holds the values, as written in the given format.
QByteArray written(const QTemporaryDir &dir, const Values &values, QSettings::Format format)
{
    const QString path = newPath(dir);
    {
        QSettings settings(path, format);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    return contentOf(path);
}

// The keys and values of a file that holds the text, as read in the given format.
Values read(const QTemporaryDir &dir, const QByteArray &text, QSettings::Format format)
{
    const QString path = newPath(dir);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    file.close();
    QSettings settings(path, format);
    Values values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

QByteArray allBytes()
{
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += char(byte);
    return bytes;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The writer of the preferences that runs beside others: "--write <name>" sets "<name>/count" to 1, 2, …,
// kWrites, writing the file each time.
constexpr int kWrites = 10;

int writerProcess(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    SettingsFile::install();
    const QString key = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/count");
    for (int count = 1; count <= kWrites; ++count) {
        QSettings settings;
        settings.setValue(key, count);
    }
    return 0;
}

} // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

    // The program writes the values as Qt writes an INI file, byte for byte, and reads Qt's file of them
    // as Qt reads it.
    static void writesAndReadsAsQtDoes(const Values &values)
    {
        QTemporaryDir dir;
        const QByteArray byQt = written(dir, values, QSettings::IniFormat);
        const Values qtReads = read(dir, byQt, QSettings::IniFormat);
        QCOMPARE(qtReads.keys(), values.keys());

        QCOMPARE(written(dir, values, QSettings::defaultFormat()), byQt);
        QCOMPARE(read(dir, byQt, QSettings::defaultFormat()), qtReads);
    }

private Q_SLOTS:
    // The kinds of values the program keeps in its preferences, and texts that need quoting or escaping.
    void valuesAreWrittenAndReadAsQtDoes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain text") << QVariant(QStringLiteral("localhost"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("comma, semicolon and equals") << QVariant(QStringLiteral("a,b;c=d"));
        QTest::newRow("spaces around") << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("quotes and backslashes") << QVariant(QStringLiteral("say \"hi\" \\ there\\"));
        QTest::newRow("control characters")
            << QVariant(QStringLiteral("line\nbreak\ttab\rbell\a\x01x\x1f\x7f"));
        QTest::newRow("a nul inside") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("17"));
        QTest::newRow("accents, CJK and an emoji") << QVariant(
            QString::fromUtf8("Zo\xc3\xab \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5"));
        QTest::newRow("text that starts with @") << QVariant(QStringLiteral("@home"));
        QTest::newRow("every byte") << QVariant(allBytes());
        QTest::newRow("JSON bytes") << QVariant(
            QByteArray("[{\"name\":\"Caf\xc3\xa9, \\\"late\\\"\",\"n\":1}]"));
        QTest::newRow("port") << QVariant(6600);
        QTest::newRow("large integer") << QVariant(qint64(1) << 40);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("fraction") << QVariant(1.5);
        QTest::newRow("list of texts") << QVariant(
            QStringList{QStringLiteral("a"), QStringLiteral("b,c"), QString(), QStringLiteral("@d")});
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("list of one") << QVariant(QStringList{QStringLiteral("only")});
        QTest::newRow("list of byte arrays")
            << QVariant(QVariantList{QByteArray("{\"x\":1}"), QByteArray("\xff\x00 ,", 4)});
        QTest::newRow("no value") << QVariant();
        QTest::newRow("a date") << QVariant(QDate(2024, 1, 2));
        QTest::newRow("a date and time") << QVariant(QDateTime(QDate(2024, 12, 1), QTime(10, 30), Qt::UTC));
        QTest::newRow("a rectangle") << QVariant(QRect(1, -2, 3, 4));
        QTest::newRow("a size") << QVariant(QSize(3, 4));
        QTest::newRow("a point") << QVariant(QPoint(-1, 2));
    }
    void valuesAreWrittenAndReadAsQtDoes()
    {
        QFETCH(QVariant, value);
        writesAndReadsAsQtDoes({{QStringLiteral("value"), value}});
    }

    // Keys outside any group, in groups, in a group named "General" and with characters that keys spell.
    void keysAreWrittenAndReadAsQtDoes()
    {
        writesAndReadsAsQtDoes({
            {QStringLiteral("mpdHost"), QStringLiteral("localhost")},
            {QStringLiteral("MainWindow/geometry"), QByteArray("\x01\xd9\xd0\xcb", 4)},
            {QStringLiteral("a/b/c"), 3},
            {QStringLiteral("General/x"), 1},
            {QStringLiteral("with space"), 2},
            {QString::fromUtf8("Zo\xc3\xab/\xe6\x9d\xb1"), 4},
            {QStringLiteral("percent%key=x;y"), 5},
            {QStringLiteral("%General/y"), 6},
        });
    }

    // What people write by hand: comments, blank lines, spaces around "=", a line continued on the next, a
    // line that is no setting.
    void handWrittenFileReadsAsQtReadsIt()
    {
        QTemporaryDir dir;
        const QByteArray text =
            "; my settings\r\n\r\n# hand edited\n[General]\n  mpdHost = my.host  \n"
            "mpdPort=6601 ; the second MPD\nlong=first \\\nsecond\nnot a setting\n[Player]\nvolume=\"80\"\n";
        const Values qtReads = read(dir, text, QSettings::IniFormat);
        QCOMPARE(qtReads.value(QStringLiteral("mpdHost")), QVariant(QStringLiteral("my.host")));
        QCOMPARE(read(dir, text, QSettings::defaultFormat()), qtReads);
    }

    // Files read one after another, each as long as the one before, read as what each holds, not as what
    // the one before held.
    void filesReadOneAfterAnotherReadAsTheyAre()
    {
        QTemporaryDir dir;
        for (int file = 0; file < 200; ++file) {
            const QString host = file % 2 ? QStringLiteral("one.example") : QStringLiteral("two.example");
            const Values values =
                read(dir, "[General]\nmpdHost=" + host.toUtf8() + '\n', QSettings::defaultFormat());
            QCOMPARE(values.value(QStringLiteral("mpdHost")).toString(), host);
        }
    }

    // Preferences that could not be read (no copy of them could be made: here the process may not write
    // that much) are not replaced by a write of only the values set since.
    void preferencesThatDidNotReadAreNotOverwritten()
    {
        QTemporaryDir dir;
        const QString path = newPath(dir);
        const QByteArray mine = "[General]\nmpdHost=mine.example\nmpdPort=6601\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(mine) == mine.size());
        file.close();

        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
        const rlimit lowered{8, limit.rlim_max};
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &lowered) == 0);
        std::optional<QSettings> settings(std::in_place, path, QSettings::defaultFormat());
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        ::signal(SIGXFSZ, oldHandler);

        settings->setValue(QStringLiteral("theme"), QStringLiteral("dark"));
        settings.reset();
        QCOMPARE(contentOf(path), mine);
    }

    // A write of the preferences needs no folder but their own: with $TMPDIR unusable, the value is in the
    // file right after the write, and nothing is left beside it.
    void aWriteNeedsNoTemporaryFolder_data()
    {
        QTest::addColumn<QString>("temporary"); // what $TMPDIR names
        QTest::newRow("a missing folder") << QStringLiteral("missing");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("a full disk") << QStringLiteral("full");
    }
    void aWriteNeedsNoTemporaryFolder()
    {
        QFETCH(QString, temporary);
        QTemporaryDir dir;
        const QString path = dir.filePath(temporary);
        const QByteArray name = QFile::encodeName(path);
        if (temporary == QStringLiteral("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const auto unmount = qScopeGuard([&] {
            if (temporary == QStringLiteral("full"))
                ::umount2(name.constData(), MNT_DETACH);
        });
        if (temporary == QStringLiteral("full")) {
            QVERIFY(QDir().mkpath(path));
            if (::mount("tmpfs", name.constData(), "tmpfs", 0, "size=16k") != 0)
                QSKIP("the system does not let this test mount a small disk");
            QFile filler(path + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) > 0) {
            }
        }
        const std::optional<QByteArray> before =
            qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
        qputenv("TMPDIR", name);
        const QString preferences = QSettings().fileName();
        const QString host = QStringLiteral("host-%1.example").arg(temporary);
        QSettings().setValue(QStringLiteral("mpdHost"), host);
        if (before)
            qputenv("TMPDIR", *before);
        else
            qunsetenv("TMPDIR");

        QTemporaryDir readHere;
        QCOMPARE(
            read(readHere, contentOf(preferences), QSettings::IniFormat).value(QStringLiteral("mpdHost")),
            QVariant(host));
        QCOMPARE(entriesOf(QFileInfo(preferences).absolutePath()),
                 QStringList{QFileInfo(preferences).fileName()});
    }

    // Writers in several processes and threads write the preferences at once: every value reaches the file,
    // and nothing but the file is left beside it.
    void writersAtOnceKeepEveryValue()
    {
        const QString path = QSettings().fileName();
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int writer = 0; writer < 3; ++writer) {
            writers.push_back(std::make_unique<QProcess>());
            writers.back()->start(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--write"), QStringLiteral("process%1").arg(writer)});
        }
        const auto writeCounts = [](const QString &key) {
            for (int count = 1; count <= kWrites; ++count) {
                QSettings settings;
                settings.setValue(key, count);
            }
        };
        std::unique_ptr<QThread> thread(QThread::create(writeCounts, QStringLiteral("thread1/count")));
        thread->start();
        writeCounts(QStringLiteral("thread0/count"));
        QVERIFY(thread->wait(QDeadlineTimer(test::kProcessWait)));
        for (const auto &writer : writers) {
            QVERIFY(writer->waitForFinished(test::kProcessWait));
            QCOMPARE(writer->exitCode(), 0);
        }

        QTemporaryDir dir;
        const Values values = read(dir, contentOf(path), QSettings::IniFormat);
        for (const QString &name :
             {QStringLiteral("thread0"), QStringLiteral("thread1"), QStringLiteral("process0"),
              QStringLiteral("process1"), QStringLiteral("process2")})
            QCOMPARE(values.value(name + QStringLiteral("/count")).toInt(), kWrites);
        QCOMPARE(entriesOf(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
    }
};

QUENLARK_TEST_MAIN_WITH_CHILD(SettingsFileTest, "--write", writerProcess)

#include "tst_settingsfile.moc"
