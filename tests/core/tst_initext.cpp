/*
 * Checks that IniText reads and writes INI text as QSettings does in IniFormat, with Qt itself as
 * the reference. writtenByQt and readByQt pass values through QSettings on a fresh file each time.
 * readsAndWritesAsQtDoes compares Qt's reading of its own file with IniText's reading of that
 * file, and checks that IniText's output reads the same through both. The data covers value types,
 * the escaping of texts and keys, and hand-edited files.
 */
#include "core/IniText.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

namespace {

// Each file is read by a QSettings of its own path, so that what Qt gives is what it parses from the
// file, not a value it still holds from writing it.
int files = 0;

QString newPath(const QTemporaryDir &dir)
{
    // The prefix increment makes the first name file1.ini; the counter is never reset, so names
    // keep rising across tests.
    return dir.filePath(QStringLiteral("file%1.ini").arg(++files));
}

QByteArray writtenByQt(const QTemporaryDir &dir, const IniText::Map &values)
{
    const QString path = newPath(dir);
    {
        // The QSettings lives only in this block, so its destructor writes the file before the
        // file is read.
        QSettings settings(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

IniText::Map readByQt(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = newPath(dir);
    QFile file(path);
    // A failed open or a short write gives an empty map.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    // Closed so the bytes are on disk before QSettings opens the same path.
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    IniText::Map values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

QByteArray allBytes()
{
    QByteArray bytes;
    // All 256 byte values once each, including nul and bytes that are not valid UTF-8.
    for (int byte = 0; byte < 256; ++byte)
        bytes += char(byte);
    return bytes;
}

} // namespace

class IniTextTest : public QObject {
    Q_OBJECT

    // The values, written by Qt, read the same here as through Qt; written here, they read through Qt (and
    // here) as Qt's own writing of them does.
    static void readsAndWritesAsQtDoes(const IniText::Map &values)
    {
        QTemporaryDir dir;
        const QByteArray byQt = writtenByQt(dir, values);
        const IniText::Map qtReadsItsOwn = readByQt(dir, byQt);
        // The keys must survive Qt's own round trip, so the later comparisons are not made against
        // a map that lost them.
        QCOMPARE(qtReadsItsOwn.keys(), values.keys());

        // The comparisons use Qt's reading, not the original values, since a value read back from
        // INI text need not keep its type.
        QCOMPARE(IniText::read(byQt), qtReadsItsOwn);
        const QByteArray written = IniText::write(values);
        // IniText's output must read through Qt, and through IniText, as Qt's own file does.
        QCOMPARE(readByQt(dir, written), qtReadsItsOwn);
        QCOMPARE(IniText::read(written), qtReadsItsOwn);
    }

private Q_SLOTS:
    // Whatever Qt writes reads the same here as through Qt, and what is written here reads through Qt as
    // Qt's own writing of the same value does.
    void readsAndWritesValuesAsQtDoes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain text") << QVariant(QStringLiteral("localhost"));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("comma, semicolon and equals") << QVariant(QStringLiteral("a,b;c=d"));
        QTest::newRow("spaces around") << QVariant(QStringLiteral("  padded  "));
        QTest::newRow("quotes and backslashes") << QVariant(QStringLiteral("say \"hi\" \\ there\\"));
        QTest::newRow("control characters")
            << QVariant(QStringLiteral("line\nbreak\ttab\rbell\a\x01x\x1f\x7f"));
        QTest::newRow("a nul and a digit after it") << QVariant(QString(QChar(0)) + QStringLiteral("17"));
        // The literal is split so C++ does not read "beef" as part of the \x02 escape.
        QTest::newRow("a control character and a hex digit after it") << QVariant(QStringLiteral("\x02"
                                                                                                 "beef"));
        QTest::newRow("accents, CJK and an emoji") << QVariant(
            QString::fromUtf8("Zo\xc3\xab \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5"));
        // Qt marks typed values with a leading @, so plain texts that start with one must come
        // back as texts.
        QTest::newRow("text that starts with @") << QVariant(QStringLiteral("@home"));
        QTest::newRow("text that starts with @@") << QVariant(QStringLiteral("@@twice"));
        QTest::newRow("text like a byte array") << QVariant(QStringLiteral("@ByteArray(x)"));
        QTest::newRow("every byte") << QVariant(allBytes());
        // An empty byte array, beside the empty text above.
        QTest::newRow("empty byte array") << QVariant(QByteArray(""));
        QTest::newRow("JSON bytes") << QVariant(
            QByteArray("[{\"name\":\"Caf\xc3\xa9, \\\"late\\\"\",\"n\":1}]"));
        QTest::newRow("port") << QVariant(6600);
        // 2^40, beyond 32 bits.
        QTest::newRow("large integer") << QVariant(qint64(1) << 40);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("fraction") << QVariant(1.5);
        // Items with a comma, an empty item and one starting with @ check escaping inside a list.
        QTest::newRow("list of texts") << QVariant(
            QStringList{QStringLiteral("a"), QStringLiteral("b,c"), QString(), QStringLiteral("@d")});
        QTest::newRow("empty list") << QVariant(QStringList());
        QTest::newRow("list of one") << QVariant(QStringList{QStringLiteral("only")});
        // The length 4 keeps the nul and the bytes after it, which a C string would cut off.
        QTest::newRow("list of byte arrays")
            << QVariant(QVariantList{QByteArray("{\"x\":1}"), QByteArray("\xff\x00 ,", 4)});
        QTest::newRow("list of one byte array") << QVariant(QVariantList{QByteArray("alone")});
        QTest::newRow("no value") << QVariant();
        QTest::newRow("a text with a nul inside")
            << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        QTest::newRow("a fraction in single precision") << QVariant(1.5f);
        QTest::newRow("a character") << QVariant(QChar(u'x'));
        // Qt writes these types in @-prefixed forms rather than as plain text.
        QTest::newRow("a date") << QVariant(QDate(2024, 1, 2));
        QTest::newRow("a rectangle") << QVariant(QRect(1, -2, 3, 4));
        QTest::newRow("a size") << QVariant(QSize(3, 4));
        QTest::newRow("a point") << QVariant(QPoint(-1, 2));
        QTest::newRow("a date and time") << QVariant(QDateTime(QDate(2024, 12, 1), QTime(10, 30), Qt::UTC));
    }
    void readsAndWritesValuesAsQtDoes()
    {
        QFETCH(QVariant, value);
        // Each row is stored under the single key "value".
        readsAndWritesAsQtDoes({{QStringLiteral("value"), value}});
    }

    // Keys outside any group, in groups, in a group named "General" and with characters that keys spell.
    void readsAndWritesKeysAsQtDoes()
    {
        // General is a special group name in Qt's INI files, so "General/x" and "%General/y" check
        // how it is escaped; the space, %, = and ; in other keys check key escaping.
        const IniText::Map values{
            {QStringLiteral("mpdHost"), QStringLiteral("localhost")},
            {QStringLiteral("MainWindow/geometry"), QStringLiteral("AdnQywADAAA=")},
            {QStringLiteral("a/b/c"), 3},
            {QStringLiteral("General/x"), 1},
            {QStringLiteral("with space"), 2},
            {QString::fromUtf8("Zo\xc3\xab/\xe6\x9d\xb1"), 4},
            {QStringLiteral("percent%key=x;y"), 5},
            {QStringLiteral("%General/y"), 6},
        };
        readsAndWritesAsQtDoes(values);
    }

    // What people write by hand: comments, blank lines, spaces around "=", a line continued on the next.
    void readsHandWrittenFiles()
    {
        QTemporaryDir dir;
        // CRLF and LF line ends, ; and # comments, a ; comment after a value, a backslash
        // continuation and a quoted value.
        const QByteArray text =
            "; my settings\r\n\r\n# hand edited\n[General]\n  mpdHost = my.host  \n"
            "mpdPort=6601 ; the second MPD\nlong=first \\\nsecond\n[Player]\nvolume=\"80\"\n";
        const IniText::Map qtReads = readByQt(dir, text);
        // One value is checked outright, so the final comparison is not between two empty maps.
        QCOMPARE(qtReads.value(QStringLiteral("mpdHost")), QVariant(QStringLiteral("my.host")));
        QCOMPARE(IniText::read(text), qtReads);
    }
};

QUENLARK_TEST_MAIN(IniTextTest)
#include "tst_initext.moc"
