/*
 * Checks that NowPlayingBridge works without a reachable session bus. The bus address is pointed
 * at a socket that does not exist before anything looks for the bus. The bridge still keeps the
 * first commands and updates and clears its status, and it emits exactly one diagnostic line.
 */
#include "core/Diagnostics.h"
#include "platform/NowPlayingBridge.h"
#include "support/TestEnvironment.h"

class NowPlayingNoBusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWithoutASessionBusAndSaysSoOnce()
    {
        // Before anything in this process looks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quenlark-test-bus");
        QStringList lines;
        // Collects every diagnostic line; the sink is reset further down, so nothing keeps writing
        // into lines.
        Diagnostics::setSink([&lines](const QString &line) { lines << line; });

        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        int plays = 0;
        NowPlayingBridge::Commands commands;
        commands.play = [&plays] { ++plays; };
        bridge->setup(commands);
        bridge->setup({});
        NowPlayingBridge::Info info;
        info.title = QStringLiteral("Song");
        info.isPlaying = true;
        info.file = QStringLiteral("a.flac");
        bridge->update(info, QImage(8, 8, QImage::Format_RGB32));
        QCOMPARE(bridge->playbackStatus(), QStringLiteral("Playing"));
        bridge->clear();
        Diagnostics::setSink({});

        QVERIFY(!bridge->isOnBus());
        // Two setups, an update and a clear produce only this one line.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("[MPRIS] No session bus")), qPrintable(lines[0]));
        QCOMPARE(bridge->playbackStatus(), QStringLiteral("Stopped"));
        // The commands were taken all the same: the first set.
        bridge->commands().play();
        QCOMPARE(plays, 1);
    }
};

QUENLARK_TEST_MAIN(NowPlayingNoBusTest)
#include "tst_nowplayingnobus.moc"
