// ctest-serial (no other test program may hold the player's bus name meanwhile)
#include "core/WorkPool.h"
#include "platform/NowPlayingBridge.h"
#include "support/Playerctl.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrl>

namespace {

using Info = NowPlayingBridge::Info;

// Builds a 200-second song whose title comes from the file name; 200 s shows up as 200'000'000 µs
// in mpris:length.
Info song(const QString &file, double elapsed, bool playing)
{
    return {.title = QStringLiteral("Title of ") + file,
            .artist = QStringLiteral("Artist"),
            .album = QStringLiteral("Album"),
            .duration = 200,
            .elapsed = elapsed,
            .isPlaying = playing,
            .file = file};
}

// Width is what tells the pictures apart: the saved cover is loaded back and its width compared.
QImage picture(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// The PropertiesChanged signals of the player, as another program on the bus sees them.
class ChangeLog : public QObject {
    Q_OBJECT
public:
    // A separate named connection makes this another client on the bus; it subscribes to
    // PropertiesChanged from the bridge's name and path.
    ChangeLog()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("observer")))
    {
        m_bus.connect(NowPlayingBridge::busName(), NowPlayingBridge::objectPath(),
                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                      this, SLOT(changed(QString, QVariantMap, QStringList)));
    }

    // The changes announced so far, each as its changed properties. A question to the player first goes
    // there and back: its answer leaves the player after every signal sent before it, so none is still on
    // its way when the list is taken.
    QList<QVariantMap> take()
    {
        const QDBusMessage question = QDBusMessage::createMethodCall(
            NowPlayingBridge::busName(), NowPlayingBridge::objectPath(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        QDBusPendingCall answer =
            m_bus.asyncCall(QDBusMessage(question) << QStringLiteral("org.mpris.MediaPlayer2.Player")
                                                   << QStringLiteral("PlaybackStatus"));
        QDBusPendingCallWatcher watcher(answer);
        QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
        // An already finished answer needs no wait; on timeout only a warning is printed and the
        // list is taken anyway.
        if (!answer.isFinished() && !answered.wait(test::kProcessWait))
            qWarning("the player did not answer on the bus");
        // Delivers events still queued, so signals that arrived before the answer reach changed
        // before the list is read.
        QCoreApplication::sendPostedEvents();
        // Empties the list, so each take returns only the changes since the previous one.
        return std::exchange(m_changes, {});
    }

public Q_SLOTS:
    // Changes on other interfaces and the invalidated names are ignored.
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface == QStringLiteral("org.mpris.MediaPlayer2.Player"))
            m_changes.append(properties);
    }

private:
    QDBusConnection m_bus;
    QList<QVariantMap> m_changes;
};

using test::playerctl;

QVariantMap metadataOf(const QVariantMap &change)
{
    // Metadata arrives as a D-Bus argument that qdbus_cast turns into a map; a missing key gives
    // an empty map.
    return qdbus_cast<QVariantMap>(change.value(QStringLiteral("Metadata")));
}

} // namespace

class NowPlayingBridgeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // One bridge serves the whole process, so its state carries from test to test; init clears
        // it before each one.
        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        // Each command records its name in m_calls, so tests compare which commands ran and in
        // what order.
        bridge->setup({
            .play = [this] { m_calls << QStringLiteral("play"); },
            .pause = [this] { m_calls << QStringLiteral("pause"); },
            .playPause = [this] { m_calls << QStringLiteral("playPause"); },
            .next = [this] { m_calls << QStringLiteral("next"); },
            .previous = [this] { m_calls << QStringLiteral("previous"); },
            .stop = [this] { m_calls << QStringLiteral("stop"); },
            .seek = [this](double seconds) { m_calls << QStringLiteral("seek %1").arg(seconds); },
        });
        QVERIFY2(bridge->isOnBus(), "needs a D-Bus session bus (scripts/test provides one)");
        // Only the first setup counts.
        NowPlayingBridge::Commands second;
        second.play = [this] { m_calls << QStringLiteral("second setup"); };
        // The second setup is ignored: play still records "play", not "second setup".
        bridge->setup(second);
        bridge->commands().play();
        QCOMPARE(m_calls, QStringList{QStringLiteral("play")});
    }

    void init()
    {
        // Clears the song and the recorded calls; the ChangeLog of a test is made after this, so
        // it does not see the clear.
        NowPlayingBridge::shared()->clear();
        m_calls.clear();
    }

    void everyChangeIsAnnounced()
    {
        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        ChangeLog log;

        // The first update announces PlaybackStatus and Metadata together in one signal.
        bridge->update(song(QStringLiteral("a.flac"), 10, true), std::nullopt);
        QList<QVariantMap> changes = log.take();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        const QVariantMap metadata = metadataOf(changes[0]);
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Title of a.flac"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
                 QStringList{QStringLiteral("Artist")});
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Album"));
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 200'000'000);
        // No cover was given, so there is no art URL.
        QVERIFY(!metadata.contains(QStringLiteral("mpris:artUrl")));

        // The next second of the same song changes nothing that is announced.
        bridge->update(song(QStringLiteral("a.flac"), 11, true), std::nullopt);
        QCOMPARE(log.take().size(), 0);

        // Only pausing changes, so the signal carries PlaybackStatus alone.
        bridge->update(song(QStringLiteral("a.flac"), 11, false), std::nullopt);
        changes = log.take();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].keys(), QStringList{QStringLiteral("PlaybackStatus")});
        QCOMPARE(changes[0].value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));

        bridge->clear();
        changes = log.take();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0].value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        // Clearing announces Stopped along with empty metadata.
        QVERIFY(metadataOf(changes[0]).isEmpty());
    }

    void coverBelongsToItsSong()
    {
        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        bridge->update(song(QStringLiteral("a.flac"), 0, true), std::nullopt);
        // The cover is keyed by file and saved asynchronously, hence QTRY_VERIFY.
        bridge->setCover(QStringLiteral("a.flac"), picture(31));
        QString artUrl;
        QTRY_VERIFY(
            !(artUrl = bridge->metadata().value(QStringLiteral("mpris:artUrl")).toString()).isEmpty());
        // The art URL is a file URL of the saved image; a width of 31 shows it is this picture.
        QCOMPARE(QImage(QUrl(artUrl).toLocalFile()).width(), 31);

        // Later updates of the same song keep its cover.
        bridge->update(song(QStringLiteral("a.flac"), 1, true), std::nullopt);
        QCOMPARE(bridge->metadata().value(QStringLiteral("mpris:artUrl")).toString(), artUrl);

        // The next song has none until its own comes, and a late cover of the last song is ignored.
        bridge->update(song(QStringLiteral("b.flac"), 0, true), std::nullopt);
        QVERIFY(!bridge->metadata().contains(QStringLiteral("mpris:artUrl")));
        // Changing song also removes the previous cover's file.
        QVERIFY(!QFile::exists(QUrl(artUrl).toLocalFile()));
        bridge->setCover(QStringLiteral("a.flac"), picture(33));
        // The cover is saved on the thread pool and handed back through the event loop.
        QVERIFY(workPool()->waitForDone(20000));
        // Both calls are needed: the first delivers the posted result, the second runs whatever it
        // queues, and only then is the check meaningful.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!bridge->metadata().contains(QStringLiteral("mpris:artUrl")));

        // A cover given with a new song is its artwork at once.
        bridge->update(song(QStringLiteral("c.flac"), 0, true), picture(35));
        // Still saved off the main thread, so the check waits for it.
        QTRY_VERIFY(bridge->metadata().contains(QStringLiteral("mpris:artUrl")));
        artUrl = bridge->metadata().value(QStringLiteral("mpris:artUrl")).toString();
        QCOMPARE(QImage(QUrl(artUrl).toLocalFile()).width(), 35);
    }

    void positionJumpsAreSeeked()
    {
        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        QSignalSpy seeked(bridge, &NowPlayingBridge::seeked);
        bridge->update(song(QStringLiteral("a.flac"), 10, true), std::nullopt);
        // A half-second step within the same song emits nothing, while the jump to 93.5 s emits
        // seeked with the new position in microseconds.
        bridge->update(song(QStringLiteral("a.flac"), 10.5, true), std::nullopt);
        QCOMPARE(seeked.size(), 0);
        bridge->update(song(QStringLiteral("a.flac"), 93.5, true), std::nullopt);
        QCOMPARE(seeked.size(), 1);
        QCOMPARE(seeked[0][0].toLongLong(), 93'500'000);
        // A new song starting at 0 is no seek.
        bridge->update(song(QStringLiteral("b.flac"), 0, true), std::nullopt);
        QCOMPARE(seeked.size(), 1);
    }

    void seekCommands_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("trackFile");
        QTest::addColumn<QStringList>("calls");

        // Playback sits at 50 s of a 200 s song: +5 s gives 55, and -90 s would give -40, so it is
        // clamped to 0.
        QTest::newRow("forward by 5 s") << true << qint64(5'000'000) << "" << QStringList{"seek 55"};
        QTest::newRow("back past the start") << true << qint64(-90'000'000) << "" << QStringList{"seek 0"};
        // 50 + 160 = 210 s lies past the 200 s end, so the bridge skips to the next track instead
        // of seeking.
        QTest::newRow("forward past the end skips")
            << true << qint64(160'000'000) << "" << QStringList{"next"};
        QTest::newRow("set position") << false << qint64(93'500'000) << "a.flac" << QStringList{"seek 93.5"};
        // Absolute positions apply only when the track id matches the current song; another id,
        // 201 s past the end, or a negative value runs nothing.
        QTest::newRow("set position of another track")
            << false << qint64(5'000'000) << "b.flac" << QStringList{};
        QTest::newRow("set position past the end")
            << false << qint64(201'000'000) << "a.flac" << QStringList{};
        QTest::newRow("set negative position") << false << qint64(-1) << "a.flac" << QStringList{};
    }

    void seekCommands()
    {
        QFETCH(bool, relative);
        QFETCH(qint64, micros);
        QFETCH(QString, trackFile);
        QFETCH(QStringList, calls);
        NowPlayingBridge *bridge = NowPlayingBridge::shared();

        // The track id of a file, as the desktop reads it from the metadata.
        bridge->update(song(trackFile, 0, false), std::nullopt);
        // The id is read while trackFile is the current song; in relative rows the file is empty
        // and the id goes unused.
        const QString trackId =
            bridge->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();

        // a.flac at 50 s becomes the current song, so the id from above matches only in rows where
        // trackFile is a.flac.
        bridge->update(song(QStringLiteral("a.flac"), 50, false), std::nullopt);
        if (relative)
            bridge->seekBy(micros);
        else
            bridge->setPosition(trackId, micros);
        QCOMPARE(m_calls, calls);
    }

    void commandsArriveFromTheBus()
    {
        NowPlayingBridge::shared()->update(song(QStringLiteral("a.flac"), 50, true), std::nullopt);
        // A second named connection makes the calls come from another bus client; they are sent
        // without waiting, and QTRY_COMPARE waits for all six in order.
        QDBusConnection observer =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        for (const char *method : {"Play", "Pause", "PlayPause", "Next", "Previous", "Stop"}) {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                NowPlayingBridge::busName(), NowPlayingBridge::objectPath(),
                QStringLiteral("org.mpris.MediaPlayer2.Player"), QString::fromLatin1(method));
            observer.asyncCall(call);
        }
        QTRY_COMPARE(m_calls, (QStringList{"play", "pause", "playPause", "next", "previous", "stop"}));
    }

    void playerctlStopsButOpensNothing()
    {
        NowPlayingBridge::shared()->update(song(QStringLiteral("a.flac"), 50, true), std::nullopt);

        QCOMPARE(playerctl({QStringLiteral("stop")}).exitCode, 0);
        QTRY_COMPARE(m_calls, QStringList{"stop"});

        // Opening a URI is refused with NotSupported, and no command runs.
        const test::PlayerctlRun open =
            playerctl({QStringLiteral("open"), QStringLiteral("file:///music/a.flac")});
        QVERIFY(open.exitCode != 0);
        QVERIFY2(open.errors.contains("org.freedesktop.DBus.Error.NotSupported"), open.errors.constData());
        QCOMPARE(m_calls, QStringList{"stop"});

        // Stopping is one of the controls: the player stays controllable.
        QCOMPARE(playerctl({QStringLiteral("status")}).output, QByteArray("Playing"));
        const QDBusMessage canControl = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(NowPlayingBridge::busName(), NowPlayingBridge::objectPath(),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
            << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("CanControl"));
        QVERIFY(canControl.arguments().value(0).value<QDBusVariant>().variant().toBool());
    }

private:
    // Written by the command lambdas installed in initTestCase, which capture this test object.
    QStringList m_calls;
};

QUENLARK_TEST_MAIN(NowPlayingBridgeTest)
#include "tst_nowplayingbridge.moc"
