// ctest-timeout: 180
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/Waits.h"

#include <memory>

using namespace std::chrono_literals;
using test::filesOf;

namespace {

// An MPD whose replies may not outgrow 64 KiB, and a queue several times larger than that.
constexpr int kBufferKiB = 64;
constexpr qsizetype kQueueLength = 600;

} // namespace

class PollWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>(test::RealMpd::Options{QString(), QString(), kBufferKiB});
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
        m_queue = m_mpd->fillQueue(kQueueLength);
        QVERIFY(!m_queue.isEmpty());
        // One reply cannot hold the queue.
        const QStringList whole = m_mpd->command(QStringLiteral("playlistinfo"));
        QVERIFY(whole.isEmpty() || whole.last() != QLatin1String("OK"));
        AppSettings::shared()->setMpdHost(m_mpd->host());
        AppSettings::shared()->setMpdPort(m_mpd->port());
    }

    // The poll, the queue commands and the library load all see the whole queue, and the window follows
    // the entry MPD plays however far down the queue it is.
    void aQueueLargerThanMpdsBufferIsReadWhole()
    {
        PlayerViewModel model;
        model.setTickInterval(100ms);
        model.library()->setUpdateWait({5s, 20ms});
        model.start();
        QTRY_COMPARE_WITH_TIMEOUT(filesOf(model.queue()->playlist()), m_queue, test::kProcessWait);
        QVERIFY(model.connection()->connected());
        QCOMPARE(model.connection()->error(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!model.library()->albums().isEmpty(),
                                 test::kProcessWait); // the load read the queue too

        const qint64 far = kQueueLength - 7;
        QCoro::waitFor(model.playTrack(far));
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentPos(), std::optional<qint64>(far),
                                  test::kProcessWait);
        QCOMPARE(model.nowPlaying()->currentFile(), m_queue.at(far));
        QCOMPARE(model.nowPlaying()->state(), QStringLiteral("play"));
        QCOMPARE(model.queue()->playlist().at(far).pos, far);

        QCoro::waitFor(model.removeFromQueue(0)); // re-reads the queue by itself
        QCOMPARE(filesOf(model.queue()->playlist()), m_queue.mid(1));
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentPos(), std::optional<qint64>(far - 1),
                                  test::kProcessWait);
        QVERIFY(model.connection()->connected());
        model.stop();
        m_mpd->command(QStringLiteral("stop"));
    }

private:
    std::unique_ptr<test::RealMpd> m_mpd;
    QStringList m_queue;
};

QUENLARK_TEST_MAIN(PollWindowsTest)
#include "tst_pollwindows.moc"
