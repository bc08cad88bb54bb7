#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/EndlessMpd.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

using namespace std::chrono_literals;

class PollBoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A server that sends a line of "status" every moment, and never its end line, would hold the poll
    // forever; the tick's own limit ends the reading as a lost connection, and a sane server is polled as
    // before.
    void tricklingServerShowsAsNoConnection()
    {
        test::EndlessMpd trickling("state: play\n", 200ms);
        AppSettings::shared()->setMpdHost(trickling.host());
        AppSettings::shared()->setMpdPort(trickling.port());
        PlayerViewModel model;

        QCoro::waitFor(model.refresh());
        QCOMPARE(model.connection()->error(), std::optional<QString>(PlayerViewModel::noConnectionText()));
        QVERIFY(!model.connection()->connected());
        QTRY_COMPARE(trickling.hangUps(), 1);

        test::FakeMpd sane;
        sane.setReply(QStringLiteral("status"), "state: stop\nplaylist: 1\nOK\n");
        AppSettings::shared()->setMpdPort(sane.port());
        model.reconnect();
        QTRY_VERIFY(model.connection()->connected());
        QCOMPARE(model.connection()->error(), std::nullopt);
    }

    // A status reply of megabytes, within what a listing may take, is no status: the tick fails as a lost
    // connection once the reply passes the bound of a reading, instead of decoding it every second, and the
    // next tick, on a new connection, reads MPD again.
    void oversizedStatusFailsTheTickAndThePollRecovers()
    {
        test::FakeMpd mpd;
        QByteArray flood;
        const QByteArray line = "volume: 100\n";
        flood.reserve(8 << 20);
        while (flood.size() < (8 << 20))
            flood += line;
        mpd.setReply(QStringLiteral("status"), flood + "state: play\nplaylist: 1\nOK\n");
        AppSettings::shared()->setMpdHost(mpd.host());
        AppSettings::shared()->setMpdPort(mpd.port());
        PlayerViewModel model;

        QCoro::waitFor(model.refresh());
        QCOMPARE(model.connection()->error(), std::optional<QString>(PlayerViewModel::noConnectionText()));
        QVERIFY(!model.connection()->connected());

        mpd.setReply(QStringLiteral("status"), "state: stop\nplaylist: 1\nOK\n");
        const qsizetype connectionsBefore = mpd.connections().size();
        QCoro::waitFor(model.refresh());
        QVERIFY(model.connection()->connected());
        QCOMPARE(model.connection()->error(), std::nullopt);
        QVERIFY(mpd.connections().size() > connectionsBefore); // the flooded connection was dropped
    }
};

QUENLARK_TEST_MAIN(PollBoundsTest)
#include "tst_pollbounds.moc"
