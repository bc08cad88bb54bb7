/*
 * Checks that the pending play counts file gives back each play through a save and a load: the
 * history entry, MPD's file name, the target count and the server. Some tests save and load;
 * others write raw lines in each layout the file has had, then expect load to read the older
 * layouts, drop damaged lines while keeping the sound ones after them, and write the target last
 * so that older readers still find it. cleanup removes the file after every test function, so no
 * test reads another's lines.
 */
#include "core/AppPaths.h"
#include "core/PendingPlayCounts.h"
#include "core/Text.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

QString pendingPath()
{
    return AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv");
}

// Writes the given bytes as the whole pending file, making the data directory first so the open
// can succeed on a fresh environment.
void writePending(const QByteArray &text)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(pendingPath());
    // QVERIFY here returns only from this helper, so a failed open leaves the calling test to fail
    // later, at its comparisons.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The history side of the play is fixed apart from its time, which entryNow takes from the clock,
// so two plays made here differ in their file, target and server.
PendingPlayCounts::Play play(const QString &file, std::optional<qint64> target, const QString &server)
{
    return {PlayHistory::entryNow(file, QStringLiteral("Artist"), QStringLiteral("Album"),
                                  QStringLiteral("Title"), 245),
            file, target, server};
}

} // namespace

// Lets a whole Play be the value of a data-driven test column.
Q_DECLARE_METATYPE(PendingPlayCounts::Play)

class PendingPlayCountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QFile::remove(pendingPath()); }

    // A pending play comes back as it was kept: MPD's exact file name, whatever characters it holds, and
    // the server it played on.
    void aPlayComesBackAsKept_data()
    {
        QTest::addColumn<PendingPlayCounts::Play>("kept");
        const QString server = QStringLiteral("127.0.0.1:6600");
        QTest::newRow("plain") << play(QStringLiteral("A/01 Song.flac"), std::nullopt, server);
        // A raw tab would split the line into an extra field, so this row shows that the kept file
        // name is escaped on write and decoded on read.
        QTest::newRow("a tab in the name") << play(QStringLiteral("A/01\tSong.flac"), 4, server);
        QTest::newRow("two spaces, a percent sign, a trailing space")
            << play(QStringLiteral("A/01  100% Song .flac"), 4, server);
        QTest::newRow("non-Latin") << play(QStringLiteral("Ä/夜の歌.flac"), 1, server);
        // An IPv6 server holds several colons, so the port cannot be found by splitting at the
        // first one.
        QTest::newRow("a server named by an IPv6 address")
            << play(QStringLiteral("a.flac"), std::nullopt, QStringLiteral("::1:6601"));
        QTest::newRow("a name of digits alone") << play(QStringLiteral("42"), 3, server);
        QTest::newRow("a name that reads as a negative number")
            << play(QStringLiteral("-7"), std::nullopt, server);
    }
    void aPlayComesBackAsKept()
    {
        QFETCH(PendingPlayCounts::Play, kept);
        // A second play with different values is saved alongside, to show that lines keep their
        // order and that no field leaks from one play into the next.
        const PendingPlayCounts::Play other =
            play(QStringLiteral("b.flac"), 7, QStringLiteral("elsewhere:6600"));
        PendingPlayCounts::save({kept, other});
        QCOMPARE(PendingPlayCounts::load(), (QList<PendingPlayCounts::Play>{kept, other}));
    }

    // A file kept by an earlier version holds the history's fields and the target only: its plays are read
    // with the history's file name and no server.
    void aFileOfAnEarlierVersionIsRead()
    {
        // Oldest layout: six history fields and then the target, empty when there is none; the
        // third line has two fields and is dropped.
        writePending("1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t5\n"
                     "1700000001\tb.flac\tArtist\tAlbum\tTitle\t245\t\n"
                     "1700000002\tdamaged\n");

        const QList<PendingPlayCounts::Play> plays = PendingPlayCounts::load();
        QCOMPARE(plays.size(), 2);
        QCOMPARE(plays.at(0).file, QStringLiteral("A/01 Song.flac"));
        QCOMPARE(plays.at(0).target, std::optional<qint64>(5));
        // With no server field, the server comes back empty rather than being guessed.
        QCOMPARE(plays.at(0).server, QString());
        QCOMPARE(plays.at(0).entry.timestamp.toSecsSinceEpoch(), 1700000000);
        QCOMPARE(plays.at(1).file, QStringLiteral("b.flac"));
        QCOMPARE(plays.at(1).target, std::nullopt);
        QCOMPARE(plays.at(1).server, QString());
    }

    // The version that added the file and server kept them after the target; its lines are read as it
    // kept them.
    void aLineWithTheTargetBeforeTheFileIsRead_data()
    {
        // Middle layout: target, percent-encoded file, percent-encoded server. For example
        // "A%2F01%09Song.flac" decodes to "A/01\tSong.flac".
        QTest::addColumn<QByteArray>("rest"); // the fields after the history's six
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<QString>("server");
        QTest::newRow("target, file, server")
            << QByteArray("5\tA%2F01%09Song.flac\t127.0.0.1%3A6600") << QStringLiteral("A/01\tSong.flac")
            << std::optional<qint64>(5) << QStringLiteral("127.0.0.1:6600");
        // An empty first field means no target, and an empty last field means no server.
        QTest::newRow("a play kept before servers were, stored again")
            << QByteArray("\tb.flac\t") << QStringLiteral("b.flac") << std::optional<qint64>() << QString();
        QTest::newRow("a name of digits alone")
            << QByteArray("3\t42\t127.0.0.1%3A6600") << QStringLiteral("42") << std::optional<qint64>(3)
            << QStringLiteral("127.0.0.1:6600");
    }
    void aLineWithTheTargetBeforeTheFileIsRead()
    {
        QFETCH(QByteArray, rest);
        QFETCH(QString, file);
        // The history's second field is written as PlayHistory gives it, so that the decoded file
        // in the extra fields can match the history's file.
        writePending("1700000000\t" + PlayHistory::fieldOf(file).toUtf8() + "\tArtist\tAlbum\tTitle\t245\t" +
                     rest + '\n');
        const QList<PendingPlayCounts::Play> plays = PendingPlayCounts::load();
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.at(0).file, file);
        QTEST(plays.at(0).target, "target");
        QTEST(plays.at(0).server, "server");
        QCOMPARE(plays.at(0).entry.title, QStringLiteral("Title"));
    }

    // A line is taken only when every field reads as its layout writes it; a damaged one is dropped and
    // the sound line after it is read.
    void aDamagedLineIsDropped_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray history = "1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245";
        const QByteArray server = "127.0.0.1%3A6600";
        // Today's layout is the six history fields, then the file, the server and the target, nine
        // fields in all; this line and the next stop short of the target field.
        QTest::newRow("today's line cut after its file") << history + "\tA%2F01%20Song.flac";
        QTest::newRow("cut after its server") << history + "\tA%2F01%20Song.flac\t" + server;
        QTest::newRow("a negative target") << history + "\tA%2F01%20Song.flac\t" + server + "\t-3";
        // A target must be a positive count: zero is rejected just as a negative one is.
        QTest::newRow("a target of 0") << history + "\tA%2F01%20Song.flac\t" + server + "\t0";
        QTest::newRow("a negative target, of the oldest layout") << history + "\t-3";
        QTest::newRow("a target that is not a number, of the oldest layout") << history + "\tx";
        QTest::newRow("a time beyond the year 9999")
            << QByteArray("300000000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t5");
        QTest::newRow("a time before 1970") << QByteArray("-5\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t5");
        QTest::newRow("a length that is not a number")
            << QByteArray("1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\tx\t5");
        QTest::newRow("a raw seventh field of digits")
            << QByteArray("1700000000\t42\tArtist\tAlbum\tTitle\t245\t42\t") + server + "\t5";
        // A file that disagrees with the history's own file field marks the line as damaged rather
        // than taking either one.
        QTest::newRow("a file other than the history's")
            << history + "\tB%2F02%20Other.flac\t" + server + "\t5";
        QTest::newRow("a server without a port") << history + "\tA%2F01%20Song.flac\tsomewhere\t5";
        QTest::newRow("a broken percent sign") << history + "\tA%2F01%2Song.flac\t" + server + "\t5";
        QTest::newRow("a file that is not UTF-8") << history + "\tA%2F01%20Song%FF.flac\t" + server + "\t5";
        // In the middle layout an empty file field is not replaced with the history's file; the
        // line is dropped.
        QTest::newRow("an empty file, of the layout before") << history + "\t5\t\t" + server;
        QTest::newRow("ten fields") << history + "\tA%2F01%20Song.flac\t" + server + "\t5\t5";
        // Pads the file field to the history's longest line, so the line as a whole is over that
        // limit.
        QTest::newRow("a history line over its limit")
            << "1700000000\t" + QByteArray(PlayHistory::kLongestLine, 'f') + "\tArtist\tAlbum\tTitle\t245\t5";
        // A 2 MiB line with no tabs at all, longer than any that save writes.
        QTest::newRow("a line longer than any a writer makes") << QByteArray(2 << 20, 'x');
    }
    void aDamagedLineIsDropped()
    {
        QFETCH(QByteArray, line);
        // Every row is followed by the same sound line in today's layout, with an empty target, so
        // each case shows the damage dropped and the read carrying on past it.
        writePending(line + "\n1700000001\tb.flac\tArtist\tAlbum\tTitle\t245\tb.flac\t127.0.0.1%3A6600\t\n");
        const QList<PendingPlayCounts::Play> plays = PendingPlayCounts::load();
        QCOMPARE(plays.size(), 1);
        QCOMPARE(plays.at(0).file, QStringLiteral("b.flac"));
    }

    // Versions that knew only the target read it from a line's last field and the play from the six
    // before: the target is written last, so after going back to such a version a play whose count MPD
    // holds is not counted again.
    void anEarlierVersionReadsTheTarget_data()
    {
        QTest::addColumn<std::optional<qint64>>("target");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("worked out") << std::optional<qint64>(5)
                                    << QByteArray("1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t"
                                                  "A%2F01%20Song.flac\t127.0.0.1%3A6600\t5\n");
        QTest::newRow("not yet worked out")
            << std::optional<qint64>()
            << QByteArray("1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t"
                          "A%2F01%20Song.flac\t127.0.0.1%3A6600\t\n");
    }
    void anEarlierVersionReadsTheTarget()
    {
        QFETCH(std::optional<qint64>, target);
        QFETCH(QByteArray, line);
        PendingPlayCounts::Play kept =
            play(QStringLiteral("A/01 Song.flac"), target, QStringLiteral("127.0.0.1:6600"));
        // The timestamp is pinned because entryNow takes the current time, and the written bytes
        // are compared exactly.
        kept.entry.timestamp = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        PendingPlayCounts::save({kept});

        QFile file(pendingPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QCOMPARE(written, line);

        // Reads the saved line as an older version would: the last field is the target, and
        // everything before it goes to the history reader.
        const QByteArray bare = written.chopped(1);
        const qsizetype lastTab = bare.lastIndexOf('\t');
        const QByteArray lastField = bare.sliced(lastTab + 1);
        // An empty last field stands for no target; anything else must parse as the same number
        // that was saved.
        QCOMPARE(lastField.isEmpty() ? std::nullopt : Text::toInt64(QString::fromLatin1(lastField)), target);
        // Passing the file and server fields to PlayHistory::readLine as well shows that the
        // history reader skips extra fields, so an older version still recovers the entry.
        QCOMPARE(PlayHistory::readLine(bare.first(lastTab)), std::optional(kept.entry));
    }
};

QUENLARK_TEST_MAIN(PendingPlayCountsTest)
#include "tst_pendingplaycounts.moc"
