#include "core/AppPaths.h"
#include "core/CountedPlays.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

const QString kServer = QStringLiteral("127.0.0.1:6600");
const QString kFile = QStringLiteral("a.flac");

// The play asked about began 100 s ago, well before this run.
qint64 playStart()
{
    return QDateTime::currentSecsSinceEpoch() - 100;
}

// Rows whose plays this run counts give them titles of their own, since the run keeps them to its end.
QByteArray line(qint64 time, const QString &file, const QByteArray &title = "Title")
{
    return QByteArray::number(time) + '\t' + file.toUtf8() + "\tArtist\tAlbum\t" + title + "\t30\n";
}

PendingPlayCounts::Play pending(qint64 time, const QString &server,
                                const QString &title = QStringLiteral("Title"))
{
    return {{QDateTime::fromSecsSinceEpoch(time, Qt::UTC), kFile, QStringLiteral("Artist"),
             QStringLiteral("Album"), title, 30},
            kFile,
            std::nullopt,
            server};
}

struct Row {
    QByteArray history;
    QByteArray own; // lines this run counted, after those of the history
    QList<PendingPlayCounts::Play> pending;
    QString file;
    bool counted = false;
};

} // namespace

Q_DECLARE_METATYPE(Row)

class CountedPlaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QFile::remove(AppPaths::dataDir() + QStringLiteral("/play_history.tsv")); }

    // An earlier run counted a play when a history line or a pending play of its file was written since the
    // play began; a line of an earlier play of the file, or of another file, a pending play of another
    // server, or a line this run wrote, is not that play.
    void aPlayIsCountedByALineOrPendingPlaySinceItBegan_data()
    {
        QTest::addColumn<Row>("row");
        const qint64 start = playStart();
        const QByteArray earlier = line(start - 50, kFile);
        QTest::newRow("its history line") << Row{earlier + line(start + 16, kFile), {}, {}, kFile, true};
        QTest::newRow("the line of the play before") << Row{earlier, {}, {}, kFile, false};
        QTest::newRow("a line of another file")
            << Row{line(start + 16, QStringLiteral("b.flac")), {}, {}, kFile, false};
        QTest::newRow("a name with a tab, a space in the history")
            << Row{line(start + 16, QStringLiteral("a b.flac")), {}, {}, QStringLiteral("a\tb.flac"), true};
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTest::newRow("a line this run wrote") << Row{{}, line(now, kFile, "Own"), {}, kFile, false};
        QTest::newRow("a line an earlier run wrote in the second this run began")
            << Row{line(now, kFile, "Earlier"), {}, {}, kFile, true};
        QTest::newRow("the same line twice, one of them this run's")
            << Row{line(now, kFile, "Twice"), line(now, kFile, "Twice"), {}, kFile, true};
        QTest::newRow("pending from this run")
            << Row{{}, {}, {pending(now, kServer, QStringLiteral("Own pending"))}, kFile, false};
        QTest::newRow("pending from an earlier run, in the second this run began")
            << Row{{}, {}, {pending(now, kServer, QStringLiteral("Earlier pending"))}, kFile, true};
        QTest::newRow("pending on the server, its line not written")
            << Row{{}, {}, {pending(start + 16, kServer)}, kFile, true};
        QTest::newRow("pending on another server")
            << Row{{}, {}, {pending(start + 16, QStringLiteral("elsewhere:6600"))}, kFile, false};
        QTest::newRow("pending, kept without its server")
            << Row{{}, {}, {pending(start + 16, QString())}, kFile, true};
        QTest::newRow("pending from the play before")
            << Row{{}, {}, {pending(start - 50, kServer)}, kFile, false};
    }
    void aPlayIsCountedByALineOrPendingPlaySinceItBegan()
    {
        QFETCH(Row, row);
        QDir().mkpath(AppPaths::dataDir());
        QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(row.history + row.own);
        file.close();
        for (const QByteArray &own : row.own.split('\n')) {
            if (!own.isEmpty())
                CountedPlays::countedHere(*PlayHistory::readLine(own));
        }
        for (const PendingPlayCounts::Play &play : std::as_const(row.pending)) {
            if (play.entry.title.startsWith(QLatin1String("Own")))
                CountedPlays::countedHere(play.entry);
        }
        const QDateTime start = QDateTime::fromSecsSinceEpoch(playStart(), Qt::UTC).addMSecs(300);
        QCOMPARE(CountedPlays::countedByAnEarlierRun(
                     row.file, [](const QString &server) { return server == kServer; }, start, row.pending),
                 row.counted);
    }
};

QUENLARK_TEST_MAIN(CountedPlaysTest)
#include "tst_countedplays.moc"
