#include "core/AppPaths.h"
#include "core/PlayHistory.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

QString historyPath()
{
    return AppPaths::dataDir() + QStringLiteral("/play_history.tsv");
}

void writeHistory(const QByteArray &content)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(historyPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readHistory()
{
    QFile file(historyPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes this process has read from files so far ("rchar" of /proc/self/io).
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

PlayHistory::Entry entry(qint64 time, const QString &file, const QString &artist, const QString &album,
                         const QString &title, double duration)
{
    return {QDateTime::fromSecsSinceEpoch(time, Qt::UTC), file, artist, album, title, duration};
}

struct ReadRow {
    QByteArray content;
    QList<PlayHistory::Entry> entries;
};

} // namespace

Q_DECLARE_METATYPE(ReadRow)

class PlayHistoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QFile::remove(historyPath()); }

    void readsGoodLinesAndSkipsBadOnes_data()
    {
        QTest::addColumn<ReadRow>("row");
        const auto song = [](double duration) {
            return entry(1700000000, QStringLiteral("A/01 x.flac"), QStringLiteral("Artist"),
                         QStringLiteral("Album"), QStringLiteral("Title"), duration);
        };
        QTest::newRow("one line") << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t245\n",
                                             {song(245)}};
        QTest::newRow("time not a number") << ReadRow{
            "abc\tA/01 x.flac\tArtist\tAlbum\tTitle\t245\n1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t1\n",
            {song(1)}};
        QTest::newRow("time with a space") << ReadRow{"17 \tA/01 x.flac\tArtist\tAlbum\tTitle\t245\n", {}};
        QTest::newRow("five fields") << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\n", {}};
        QTest::newRow("duration not a number")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\tx\n", {song(0)}};
        QTest::newRow("fractional duration")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t12.5\n", {song(12.5)}};
        // A length no play can have is no length: one damaged line cannot swell the listening time.
        QTest::newRow("a day is a length")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t86400\n", {song(86400)}};
        QTest::newRow("longer than a day")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t86401\n", {song(0)}};
        QTest::newRow("damaged length")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t99999999999999\n", {song(0)}};
        QTest::newRow("largest double")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t1e308\n", {song(0)}};
        QTest::newRow("negative length")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t-245\n", {song(0)}};
        QTest::newRow("seventh field ignored")
            << ReadRow{"1700000000\tA/01 x.flac\tArtist\tAlbum\tTitle\t245\textra\n", {song(245)}};
        QTest::newRow("empty album kept")
            << ReadRow{"5\tf.mp3\tArtist\t\tTitle\t3\n", {entry(5, "f.mp3", "Artist", "", "Title", 3)}};
        QTest::newRow("signed times")
            << ReadRow{"+5\tf\ta\tb\tc\t1\n-5\tf\ta\tb\tc\t1\n",
                       {entry(5, "f", "a", "b", "c", 1), entry(-5, "f", "a", "b", "c", 1)}};
        QTest::newRow("empty lines and no final line feed")
            << ReadRow{"\n\n1\tf\ta\tb\tc\t1\n\n2\tg\ta\tb\tc\t2",
                       {entry(1, "f", "a", "b", "c", 1), entry(2, "g", "a", "b", "c", 2)}};
        QTest::newRow("accented text")
            << ReadRow{"1\tCafé/Été.flac\tZoë\tCafé\tÉté\t60\n",
                       {entry(1, QString::fromUtf8("Café/Été.flac"), QString::fromUtf8("Zoë"),
                              QString::fromUtf8("Café"), QString::fromUtf8("Été"), 60)}};
        QTest::newRow("a line not UTF-8 is skipped, the others kept")
            << ReadRow{"1\tf\ta\tb\tc\t1\n2\t\xff\ta\tb\tc\t1\n3\tg\ta\tb\tc\t3\n",
                       {entry(1, "f", "a", "b", "c", 1), entry(3, "g", "a", "b", "c", 3)}};
        // A write cut short inside "É" (two bytes in UTF-8), then a whole line on a line of its own.
        QTest::newRow("torn line inside a character")
            << ReadRow{"1\tf\ta\tb\tc\t1\n2\tg\ta\tb\t\xc3\n3\th\ta\tb\tc\t3\n",
                       {entry(1, "f", "a", "b", "c", 1), entry(3, "h", "a", "b", "c", 3)}};
        QTest::newRow("torn line at the end")
            << ReadRow{"1\tf\ta\tb\tc\t1\n2\tg\ta\xc3", {entry(1, "f", "a", "b", "c", 1)}};

        // No play writes a line of more than 64 KiB: a longer one is damage, and the lines around it stand.
        const auto withTitle = [](qint64 time, qsizetype titleBytes) {
            return QByteArray::number(time) + "\tf\ta\tb\t" + QByteArray(titleBytes, 'x') + "\t1";
        };
        const auto titled = [](qint64 time, qsizetype titleBytes) {
            return entry(time, "f", "a", "b", QString(titleBytes, u'x'), 1);
        };
        const qsizetype longest = 64 * 1024 - withTitle(2, 0).size(); // the title of a 64 KiB line
        QTest::newRow("a line of 64 KiB is read") << ReadRow{
            "1\tf\ta\tb\tc\t1\n" + withTitle(2, longest) + "\n3\tg\ta\tb\tc\t3\n",
            {entry(1, "f", "a", "b", "c", 1), titled(2, longest), entry(3, "g", "a", "b", "c", 3)}};
        QTest::newRow("a line one byte longer is skipped")
            << ReadRow{"1\tf\ta\tb\tc\t1\n" + withTitle(2, longest + 1) + "\n3\tg\ta\tb\tc\t3\n",
                       {entry(1, "f", "a", "b", "c", 1), entry(3, "g", "a", "b", "c", 3)}};
        QTest::newRow("a line of 8 MiB is skipped")
            << ReadRow{"1\tf\ta\tb\tc\t1\n" + withTitle(2, 8 << 20) + "\n3\tg\ta\tb\tc\t3\n",
                       {entry(1, "f", "a", "b", "c", 1), entry(3, "g", "a", "b", "c", 3)}};
        QTest::newRow("a long last line without a line feed is skipped")
            << ReadRow{"1\tf\ta\tb\tc\t1\n" + withTitle(2, 1 << 20), {entry(1, "f", "a", "b", "c", 1)}};
        QByteArray many;
        QList<PlayHistory::Entry> manyEntries;
        for (qint64 time = 1; time <= 3000; ++time) {
            many += withTitle(time, time % 100) + '\n';
            manyEntries.append(titled(time, time % 100));
        }
        QTest::newRow("lines across the reader's blocks") << ReadRow{many, manyEntries};
    }
    void readsGoodLinesAndSkipsBadOnes()
    {
        QFETCH(ReadRow, row);
        writeHistory(row.content);
        QCOMPARE(PlayHistory::loadAll(), row.entries);
    }

    void missingFileIsNoHistory() { QCOMPARE(PlayHistory::loadAll(), QList<PlayHistory::Entry>()); }

    void appendAddsOneLinePerPlay()
    {
        writeHistory("1\told.flac\ta\tb\tc\t1\n");
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        PlayHistory::append(QStringLiteral("Zoë/Été.flac"), QStringLiteral("Zoë Martin"), QString(),
                            QStringLiteral("Été"), 245.97);
        PlayHistory::append(QStringLiteral("b.flac"), QStringLiteral("Tab\tArtist"),
                            QStringLiteral("Line\nBreak"), QStringLiteral("Return\r\nTitle"), 9.5);
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const QList<QByteArray> lines = readHistory().split('\n');
        QCOMPARE(lines.size(), 4); // three lines and what follows the last line feed
        QCOMPARE(lines.at(0), QByteArray("1\told.flac\ta\tb\tc\t1"));
        QCOMPARE(lines.at(3), QByteArray());
        const QList<QByteArray> first = lines.at(1).split('\t');
        QVERIFY(first.at(0).toLongLong() >= before && first.at(0).toLongLong() <= after);
        QCOMPARE(first.mid(1), (QList<QByteArray>{"Zoë/Été.flac", "Zoë Martin", "", "Été", "245"}));
        QCOMPARE(lines.at(2).split('\t').mid(1),
                 (QList<QByteArray>{"b.flac", "Tab Artist", "Line Break", "Return  Title", "9"}));

        const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).album, QString());
        QCOMPARE(entries.at(2).title, QStringLiteral("Return  Title"));
    }

    // MPD sends tags of up to a MiB: the line of such a play keeps to the longest line the reader takes, its
    // file whole and its tags cut at a character, and the play reads back as it was counted.
    void playWithLongTagsIsReadBack_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("title");
        const QString longTitle(70000, u'x');
        QTest::newRow("a title of 70,000 characters") << "Artist"
                                                      << "Album" << longTitle;
        // Two bytes a character: the cut falls inside one unless it is looked for.
        QTest::newRow("accented title") << "Artist"
                                        << "Album" << QString(40000, u'é');
        // A character outside the BMP is two UTF-16 units and four UTF-8 bytes.
        QTest::newRow("emoji title") << "Artist"
                                     << "Album" << QString::fromUtf8("\U0001F3B5").repeated(20001);
        QTest::newRow("every tag long")
            << QString(30000, u'a') << QString(30000, u'b') << QString(30000, u'c');
        QTest::newRow("a tab in a long title") << "Artist"
                                               << "Album" << longTitle + u'\t' + longTitle;
    }
    void playWithLongTagsIsReadBack()
    {
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, title);
        const QString file = QStringLiteral("Test Pattern/Long Tags/01 - x.flac");
        PlayHistory::append(file, artist, album, title, 245);

        const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
        QCOMPARE(entries.size(), 1);
        const PlayHistory::Entry &read = entries.first();
        QCOMPARE(read.file, file);
        QCOMPARE(read.duration, 245.0);
        QVERIFY(readHistory().size() <= PlayHistory::kLongestLine + 1);
        // Each tag is its own start, and none is cut to less than an equal share of the room.
        const qsizetype share = (PlayHistory::kLongestLine - 100 - file.size()) / 3;
        const QList<std::pair<QString, QString>> tags{
            {read.artist, artist}, {read.album, album}, {read.title, QString(title).replace(u'\t', u' ')}};
        for (const auto &[kept, given] : tags) {
            QVERIFY(given.startsWith(kept));
            QVERIFY(kept.toUtf8().size() >= std::min(given.toUtf8().size(), share) - 3);
        }
        // What the counting kept of the play is what the file gives back.
        const PlayHistory::Entry counted = PlayHistory::entryNow(file, artist, album, title, 245);
        QCOMPARE(read.title, counted.title);
        QCOMPARE(read.artist, counted.artist);
        QCOMPARE(read.album, counted.album);
    }

    // The lines since a time are read from the end of the file back to the first line before it, however
    // many blocks they take; what they give is what the whole file gives for them.
    void theLinesSinceATimeAreReadFromTheEnd_data()
    {
        QTest::addColumn<qint64>("from"); // seconds after the first line's time
        QTest::newRow("the last line") << qint64(2999);
        QTest::newRow("back past a long line, blocks away") << qint64(2500);
        QTest::newRow("the whole file") << qint64(-1);
        QTest::newRow("after the last line") << qint64(3000);
    }
    void theLinesSinceATimeAreReadFromTheEnd()
    {
        QFETCH(qint64, from);
        constexpr qint64 kFirst = 1700000000;
        QByteArray content;
        for (qint64 line = 0; line < 3000; ++line) {
            const QByteArray title =
                line == 2950 ? QByteArray(60000, 't') : "Title " + QByteArray::number(line);
            content += QByteArray::number(kFirst + line) + "\tA/" + QByteArray::number(line) +
                       ".flac\tArtist\tAlbum\t" + title + "\t245\n";
        }
        writeHistory(content);

        const QDateTime since = QDateTime::fromSecsSinceEpoch(kFirst + from, Qt::UTC);
        QList<PlayHistory::Entry> expected = PlayHistory::loadAll();
        expected.removeIf([&](const PlayHistory::Entry &entry) { return entry.timestamp < since; });
        QCOMPARE(PlayHistory::loadSince(since), expected);
        QCOMPARE(expected.size(), std::clamp<qint64>(3000 - from, 0, 3000));
    }

    // A damaged end (a line far longer than any play writes, or one that is not a line at all) is passed
    // over as the whole file's reading passes it over; the read back stops at a bound no history needs, so
    // that however large the damage, reading back costs the same small read.
    void theLinesSinceATimeReadBackOverADamagedEndAreBounded_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<qsizetype>("found"); // the plays read back: all, or the three after the damage
        QTest::newRow("a line of 100 KiB") << QByteArray(100 * 1024, 'x') << qsizetype(5003);
        QTest::newRow("a line of 24 MiB") << QByteArray(24 << 20, 'x') << qsizetype(3);
        QTest::newRow("a line of 24 MiB, not UTF-8") << QByteArray(24 << 20, '\xff') << qsizetype(3);
    }
    void theLinesSinceATimeReadBackOverADamagedEndAreBounded()
    {
        QFETCH(QByteArray, damage);
        QFETCH(qsizetype, found);
        constexpr qint64 kFirst = 1700000000;
        QByteArray content;
        for (qint64 line = 0; line < 5000; ++line)
            content += QByteArray::number(kFirst + line) + "\tA/" + QByteArray::number(line) +
                       ".flac\tArtist\tAlbum\tTitle\t245\n";
        content += damage + '\n';
        for (qint64 line = 5000; line < 5003; ++line)
            content += QByteArray::number(kFirst + line) + "\tA/" + QByteArray::number(line) +
                       ".flac\tArtist\tAlbum\tTitle\t245\n";
        writeHistory(content);
        content = QByteArray();
        damage = QByteArray();

        const qint64 before = bytesRead();
        const QList<PlayHistory::Entry> since =
            PlayHistory::loadSince(QDateTime::fromSecsSinceEpoch(kFirst, Qt::UTC));
        const qint64 read = bytesRead() - before;
        QVERIFY(before >= 0);
        QVERIFY2(read <= 2 * 1024 * 1024, qPrintable(QString::number(read)));
        QCOMPARE(since.size(), found);
        QCOMPARE(since.constLast().file, QStringLiteral("A/5002.flac"));
    }

    // A length no play can have is written as none.
    void damagedLengthIsWrittenAsNone()
    {
        PlayHistory::append(QStringLiteral("a.flac"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), 1e308);
        PlayHistory::append(QStringLiteral("b.flac"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), PlayHistory::kLongestPlay);
        const QList<QByteArray> lines = readHistory().split('\n');
        QCOMPARE(lines.at(0).split('\t').last(), QByteArray("0"));
        QCOMPARE(lines.at(1).split('\t').last(), QByteArray("86400"));
    }

    // Only a file name longer than any file system holds makes a line too long to read: it is not written.
    void playWhoseFileNameOutrunsALineIsNotWritten()
    {
        PlayHistory::append(QString(PlayHistory::kLongestLine, u'f'), QStringLiteral("A"),
                            QStringLiteral("B"), QStringLiteral("C"), 1);
        PlayHistory::append(QStringLiteral("b.flac"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), 1);
        QCOMPARE(readHistory().count('\n'), 1);
        const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().file, QStringLiteral("b.flac"));
    }

    void aLineAfterATornWriteStartsOnALineOfItsOwn()
    {
        writeHistory("1\tf\ta\tb\tc\t1\n2\tg\ta\tb\t\xc3");
        PlayHistory::append(QStringLiteral("h.flac"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), 3);
        const QList<QByteArray> lines = readHistory().split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), QByteArray("2\tg\ta\tb\t\xc3"));
        QCOMPARE(lines.at(2).split('\t').mid(1), (QList<QByteArray>{"h.flac", "A", "B", "C", "3"}));
        const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(1).file, QStringLiteral("h.flac"));
    }

    void historyIsCreatedForTheUserOnly()
    {
        QDir(AppPaths::dataDir()).removeRecursively();
        PlayHistory::append(QStringLiteral("a.flac"), QStringLiteral("A"), QStringLiteral("B"),
                            QStringLiteral("C"), 1);
        // Owner, group and others (the "user" bits of QFileDevice repeat the owner's).
        const QFileDevice::Permissions everyone(0x7077);
        QCOMPARE(QFile::permissions(historyPath()) & everyone,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(PlayHistory::loadAll().size(), 1);
    }
};

QUENLARK_TEST_MAIN(PlayHistoryTest)
#include "tst_playhistory.moc"
