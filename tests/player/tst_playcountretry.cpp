#include "core/AppSettings.h"
#include "core/PendingPlayCounts.h"
#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"

#include <memory>

using Reply = test::FakeMpd::Reply;

namespace {

const QByteArray kPastHalf = "state: play\nplaylist: 4\nsongid: 1\nelapsed: 6.000\nduration: 10.000\nOK\n";
const QByteArray kSong = "file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n";
const QString kRead = QStringLiteral("sticker get song \"a.flac\" \"play_count\"");
const QString kWrite = QStringLiteral("sticker set song \"a.flac\" \"play_count\" \"5\"");

struct Case {
    Reply read; // the answers to the count's exchanges while MPD is away; later ones are MPD's own
    Reply write;
    qsizetype firstTry = 0; // the count's exchanges before MPD answers again
    QByteArray heldAfter;   // the count MPD holds when it answers again
    qsizetype reads = 0;    // of the count, in all
    qsizetype writes = 0;
};

} // namespace

Q_DECLARE_METATYPE(Case)

class PlayCountRetryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A play is counted while the connection drops. When MPD answers again the count is read again, and
    // written only when MPD does not hold it: a write whose answer was lost is not made twice.
    void countThatDidNotReachMpdIsSentOnce_data()
    {
        QTest::addColumn<Case>("row");
        const Reply stored = Reply::text("sticker: play_count=4\nOK\n");
        QTest::newRow("read cut off: counted at the next reading")
            << Case{Reply::thenClose({}), Reply::text("OK\n"), 1, "4", 2, 1};
        QTest::newRow("write cut off after MPD stored it: not written again")
            << Case{stored, Reply::thenClose({}), 2, "5", 2, 1};
        QTest::newRow("write cut off before MPD stored it: written again")
            << Case{stored, Reply::thenClose({}), 2, "4", 2, 2};
        QTest::newRow("counted: nothing more") << Case{stored, Reply::text("OK\n"), 2, "5", 1, 1};
    }
    void countThatDidNotReachMpdIsSentOnce()
    {
        QFETCH(Case, row);
        test::FakeMpd fake;
        AppSettings::shared()->setMpdHost(fake.host());
        AppSettings::shared()->setMpdPort(fake.port());
        PlayerViewModel model;
        fake.setReply(QStringLiteral("status"), kPastHalf);
        fake.setReply(QStringLiteral("currentsong"), kSong);
        fake.setReply(QStringLiteral("playlistinfo"), kSong);
        fake.setReply(kRead, row.read);
        fake.setReply(kWrite, row.write);
        const auto sent = [&fake](const QString &line) { return fake.allLines().count(line); };
        const qsizetype historyBefore = PlayHistory::loadAll().size();

        QCoro::waitFor(model.refresh());
        QTRY_COMPARE(PlayHistory::loadAll().size(), historyBefore + 1); // written before the count
        QTRY_COMPARE(sent(kRead) + sent(kWrite), row.firstTry);
        fake.setReply(kRead, Reply::text("sticker: play_count=" + row.heldAfter + "\nOK\n"));
        fake.setReply(kWrite, Reply::text("OK\n"));

        // MPD answers again; the count is tried again at a reading after its first try has ended.
        const auto afterAReading = [&](const QString &line) {
            QCoro::waitFor(model.refresh());
            return sent(line);
        };
        QTRY_COMPARE(afterAReading(kRead), row.reads);
        QTRY_COMPARE(sent(kWrite), row.writes);
        QCoro::waitFor(model.refresh());
        QCoro::waitFor(model.refresh());
        // An exchange begun after those readings proves that a count they started would have been asked for.
        QCoro::waitFor(model.mpd().send(QStringLiteral("ping")));
        QCOMPARE(sent(kRead), row.reads);
        QCOMPARE(sent(kWrite), row.writes);
        QCOMPARE(PlayHistory::loadAll().size(), historyBefore + 1);
    }

    // A play an earlier run left pending (stopped after keeping it, before or after its history line) is
    // counted at the first reading, and its line written when the history lacks it, once.
    void aPlayLeftPendingByAnEarlierRunIsCountedWithItsLine_data()
    {
        QTest::addColumn<bool>("lineWritten");
        QTest::newRow("its line written") << true;
        QTest::newRow("its line missing") << false;
    }
    void aPlayLeftPendingByAnEarlierRunIsCountedWithItsLine()
    {
        QFETCH(bool, lineWritten);
        const PlayHistory::Entry play =
            PlayHistory::entryNow(QStringLiteral("a.flac"), QStringLiteral("Artist"), QStringLiteral("Album"),
                                  QString::fromLatin1(QTest::currentDataTag()), 245);
        const qsizetype historyBefore = PlayHistory::loadAll().size();
        if (lineWritten)
            PlayHistory::append(play);
        PendingPlayCounts::save({{play, play.file, std::nullopt, QString()}}); // kept without its server

        test::FakeMpd fake;
        AppSettings::shared()->setMpdHost(fake.host());
        AppSettings::shared()->setMpdPort(fake.port());
        fake.setReply(QStringLiteral("status"), "state: stop\nplaylist: 4\nOK\n");
        fake.setReply(kRead, "sticker: play_count=4\nOK\n");
        PlayerViewModel model;
        QCoro::waitFor(model.refresh());

        const QString lastPlayed = QStringLiteral("sticker set song \"a.flac\" \"last_played\" \"%1\"")
                                       .arg(play.timestamp.toSecsSinceEpoch());
        QTRY_VERIFY(fake.allLines().contains(lastPlayed));
        QCOMPARE(fake.allLines().count(kWrite), 1);
        QCOMPARE(PendingPlayCounts::load(), QList<PendingPlayCounts::Play>());
        const QList<PlayHistory::Entry> history = PlayHistory::loadAll();
        QCOMPARE(history.size(), historyBefore + 1);
        QCOMPARE(history.constLast(), play);
    }

    // A play left pending goes to the server it was played on, under MPD's exact file name: after a switch
    // of server it stays pending, and is counted once its own server answers again.
    void aPendingPlayGoesOnlyToItsOwnServer()
    {
        test::FakeMpd played;
        test::FakeMpd other;
        test::useMpd(played);
        const QString file = QStringLiteral("A/01\tSong.flac");
        const PlayHistory::Entry entry = PlayHistory::entryNow(
            file, QStringLiteral("Artist"), QStringLiteral("Album"), QStringLiteral("Song"), 245);
        PlayHistory::append(entry);
        PendingPlayCounts::save({{entry, file, std::nullopt, MPDClient::fromSettings().server()}});
        const QString read =
            QStringLiteral("sticker get song %1 \"play_count\"").arg(MPDClient::quoteArgument(file));
        const QString write =
            QStringLiteral("sticker set song %1 \"play_count\" \"5\"").arg(MPDClient::quoteArgument(file));
        played.setReply(read, "sticker: play_count=4\nOK\n");

        test::useMpd(other);
        {
            PlayerViewModel model;
            QCoro::waitFor(model.refresh());
            QCoro::waitFor(model.refresh());
            // An exchange begun after those readings proves that a count they started would have been sent.
            QCoro::waitFor(model.mpd().send(QStringLiteral("ping")));
        }
        QVERIFY(!other.allLines().join(QLatin1Char('\n')).contains(QLatin1String("sticker")));
        QCOMPARE(PendingPlayCounts::load().size(), 1);

        test::useMpd(played);
        PlayerViewModel model;
        QCoro::waitFor(model.refresh());
        QTRY_VERIFY(played.allLines().contains(QStringLiteral("sticker set song %1 \"last_played\" \"%2\"")
                                                   .arg(MPDClient::quoteArgument(file))
                                                   .arg(entry.timestamp.toSecsSinceEpoch())));
        QCOMPARE(played.allLines().count(write), 1);
        QCOMPARE(PendingPlayCounts::load(), QList<PendingPlayCounts::Play>());
    }
};

QUENLARK_TEST_MAIN(PlayCountRetryTest)
#include "tst_playcountretry.moc"
