#include "core/AppSettings.h"
#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

using Reply = test::FakeMpd::Reply;

namespace {

struct Case {
    QByteArray status;   // MPD's "status" while the song plays
    QByteArray song;     // its "currentsong"
    double recorded = 0; // the length the play's history line gives
};

QByteArray statusAt(const char *elapsed, const char *duration)
{
    return QByteArray("state: play\nplaylist: 4\nsongid: 1\nelapsed: ") + elapsed +
           "\nduration: " + duration + "\nOK\n";
}

} // namespace

Q_DECLARE_METATYPE(Case)

class PlayLengthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A counted play's length is the song's own. When the next song is in another audio format, MPD's
    // status gives the next song's length for the whole of the song before it; only a song that gives no
    // length of its own (a stream) takes the status's.
    void aPlayIsCountedWithTheSongsOwnLength_data()
    {
        QTest::addColumn<Case>("row");
        const QByteArray twelveSeconds =
            "file: a.flac\nTitle: A\nTime: 12\nduration: 12.000\nPos: 0\nId: 1\nOK\n";
        QTest::newRow("the status gives the next song's length")
            << Case{statusAt("9.000", "16.000"), twelveSeconds, 12};
        QTest::newRow("past half of its own length, not yet of the status's")
            << Case{statusAt("7.000", "16.000"), twelveSeconds, 12};
        QTest::newRow("a server that gives only Time")
            << Case{statusAt("9.000", "16.000"), "file: a.flac\nTitle: A\nTime: 12\nPos: 0\nId: 1\nOK\n", 12};
        QTest::newRow("a stream without a length of its own") << Case{
            statusAt("9.000", "16.000"), "file: http://radio.example/a\nTitle: A\nPos: 0\nId: 1\nOK\n", 16};
    }
    void aPlayIsCountedWithTheSongsOwnLength()
    {
        QFETCH(Case, row);
        test::FakeMpd fake;
        AppSettings::shared()->setMpdHost(fake.host());
        AppSettings::shared()->setMpdPort(fake.port());
        PlayerViewModel model;
        fake.setReply(QStringLiteral("status"), row.status);
        fake.setReply(QStringLiteral("currentsong"), row.song);
        fake.setReply(QStringLiteral("playlistinfo"), row.song);
        const qsizetype historyBefore = PlayHistory::loadAll().size();

        QCoro::waitFor(model.refresh());
        QTRY_COMPARE(PlayHistory::loadAll().size(), historyBefore + 1);
        QCOMPARE(PlayHistory::loadAll().constLast().duration, row.recorded);
    }
};

QUENLARK_TEST_MAIN(PlayLengthTest)
#include "tst_playlength.moc"
