#include "core/AppPaths.h"
#include "core/PendingPlayCounts.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

QString pendingPath()
{
    return AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv");
}

PendingPlayCounts::Play play(const QString &file, std::optional<qint64> target, const QString &server)
{
    return {PlayHistory::entryNow(file, QStringLiteral("Artist"), QStringLiteral("Album"),
                                  QStringLiteral("Title"), 245),
            file, target, server};
}

} // namespace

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
        QTest::newRow("a tab in the name") << play(QStringLiteral("A/01\tSong.flac"), 4, server);
        QTest::newRow("two spaces, a percent sign, a trailing space")
            << play(QStringLiteral("A/01  100% Song .flac"), 4, server);
        QTest::newRow("non-Latin") << play(QStringLiteral("Ä/夜の歌.flac"), 1, server);
        QTest::newRow("a server named by an IPv6 address")
            << play(QStringLiteral("a.flac"), std::nullopt, QStringLiteral("::1:6601"));
    }
    void aPlayComesBackAsKept()
    {
        QFETCH(PendingPlayCounts::Play, kept);
        const PendingPlayCounts::Play other =
            play(QStringLiteral("b.flac"), 7, QStringLiteral("elsewhere:6600"));
        PendingPlayCounts::save({kept, other});
        QCOMPARE(PendingPlayCounts::load(), (QList<PendingPlayCounts::Play>{kept, other}));
    }

    // A file kept by an earlier version holds the history's fields and the target only: its plays are read
    // with the history's file name and no server.
    void aFileOfAnEarlierVersionIsRead()
    {
        QDir().mkpath(AppPaths::dataDir());
        QFile file(pendingPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1700000000\tA/01 Song.flac\tArtist\tAlbum\tTitle\t245\t5\n"
                   "1700000001\tb.flac\tArtist\tAlbum\tTitle\t245\t\n"
                   "1700000002\tdamaged\n");
        file.close();

        const QList<PendingPlayCounts::Play> plays = PendingPlayCounts::load();
        QCOMPARE(plays.size(), 2);
        QCOMPARE(plays.at(0).file, QStringLiteral("A/01 Song.flac"));
        QCOMPARE(plays.at(0).target, std::optional<qint64>(5));
        QCOMPARE(plays.at(0).server, QString());
        QCOMPARE(plays.at(0).entry.timestamp.toSecsSinceEpoch(), 1700000000);
        QCOMPARE(plays.at(1).file, QStringLiteral("b.flac"));
        QCOMPARE(plays.at(1).target, std::nullopt);
        QCOMPARE(plays.at(1).server, QString());
    }
};

QUENLARK_TEST_MAIN(PendingPlayCountsTest)
#include "tst_pendingplaycounts.moc"
