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
};

QUENLARK_TEST_MAIN(PollBoundsTest)
#include "tst_pollbounds.moc"
