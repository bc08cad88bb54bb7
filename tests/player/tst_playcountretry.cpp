#include "core/AppSettings.h"
#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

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
    qsizetype reads = 0; // of the count, in all
    qsizetype writes = 0;
};

} // namespace

Q_DECLARE_METATYPE(Case)

class PlayCountRetryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A play is counted while the connection drops. The count is sent again at the next reading only when
    // nothing of it can have reached MPD; a write that was sent is never sent twice.
    void countThatDidNotReachMpdIsSentOnce_data()
    {
        QTest::addColumn<Case>("row");
        const Reply stored = Reply::text("sticker: play_count=4\nOK\n");
        QTest::newRow("read cut off: counted at the next reading")
            << Case{Reply::thenClose({}), Reply::text("OK\n"), 2, 1};
        QTest::newRow("write cut off after it was sent: not sent again")
            << Case{stored, Reply::thenClose({}), 1, 1};
        QTest::newRow("counted: nothing more") << Case{stored, Reply::text("OK\n"), 1, 1};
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
        QTRY_COMPARE(PlayHistory::loadAll().size(), historyBefore + 1); // the play's steps are done
        fake.setReply(kRead, Reply::text("sticker: play_count=4\nOK\n"));
        fake.setReply(kWrite, Reply::text("OK\n"));

        QCoro::waitFor(model.refresh()); // MPD answers again
        QTRY_COMPARE(sent(kRead), row.reads);
        QTRY_COMPARE(sent(kWrite), row.writes);
        QCoro::waitFor(model.refresh());
        QCoro::waitFor(model.refresh());
        // An exchange begun after those readings proves that a count they started would have been asked for.
        QCoro::waitFor(model.mpd().send(QStringLiteral("ping")));
        QCOMPARE(sent(kRead), row.reads);
        QCOMPARE(sent(kWrite), row.writes);
        QCOMPARE(PlayHistory::loadAll().size(), historyBefore + 1);
    }
};

QUENLARK_TEST_MAIN(PlayCountRetryTest)
#include "tst_playcountretry.moc"
