/*
 * Starts a private pipewire server in a temporary runtime directory, then checks that
 * PipeWireClock can force the graph rate and release it, that AudioDevices falls back to forcing
 * that rate, and that with no server found nothing is forced. Every test is skipped when the
 * server cannot be found, started or reached.
 */
#include "audio/AudioDevices.h"
#include "platform/AlsaAudioHardware.h"
#include "platform/PipeWireClock.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Forcing the graph rate against a real, headless PipeWire server started for this test alone.
class PipeWireClockTest : public QObject {
    Q_OBJECT
private:
    // Given as PIPEWIRE_RUNTIME_DIR before the server starts, so the server and the calls made in
    // this process use the same directory.
    QTemporaryDir m_runtime;
    QProcess m_server;

    bool serverAnswers()
    {
        // Polls every 50 ms until both calls test true or the wait runs out, since a freshly
        // started server may need time before it answers.
        const QDeadlineTimer deadline(test::kProcessWait);
        while (!deadline.hasExpired()) {
            if (PipeWireClock::isRunning() && PipeWireClock::forcedRate())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pipewire"));
        if (program.isEmpty())
            QSKIP("pipewire is not installed");
        // Must be set before start, because the server process inherits this environment.
        qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(program, {});
        if (!m_server.waitForStarted(test::kProcessWait))
            QSKIP("pipewire could not be started");
        if (!serverAnswers())
            QSKIP("pipewire started but did not answer within 5 s (no usable session here)");
    }

    void cleanupTestCase()
    {
        // After a skip in initTestCase the server may never have run, and there is nothing to
        // undo.
        if (m_server.state() == QProcess::NotRunning)
            return;
        // The forced rate is released while the server is still up to receive it; terminate gets 5
        // s before kill is used.
        PipeWireClock::release();
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    void forcedRateTakesEffectAndIsReleased()
    {
        QCOMPARE(PipeWireClock::forcedRate(), 0);
        // Starting at -2 shows that forceRate really wrote the status, which must be 0 on success.
        int status = -2;
        QVERIFY(PipeWireClock::forceRate(96000, &status));
        QCOMPARE(status, 0);
        QCOMPARE(PipeWireClock::forcedRate(), 96000);
        QVERIFY(PipeWireClock::release());
        QCOMPARE(PipeWireClock::forcedRate(), 0);
    }

    void settingADeviceRateForcesTheGraphRate()
    {
        // No sound card here: the device runs at no rate, so the request goes to PipeWire.
        QVERIFY(AudioDevices::setDeviceSampleRate(0, 88200));
        QCOMPARE(PipeWireClock::forcedRate(), 88200);
        AudioDevices::releaseSampleRate();
        QCOMPARE(PipeWireClock::forcedRate(), 0);
    }

    void withoutAServerNothingIsForced()
    {
        QTemporaryDir empty;
        const QByteArray running = qgetenv("PIPEWIRE_RUNTIME_DIR");
        // An empty directory hides the running server from this process; the old value is put back
        // at the end for the tests after this one.
        qputenv("PIPEWIRE_RUNTIME_DIR", QFile::encodeName(empty.path()));
        QVERIFY(!PipeWireClock::isRunning());
        // Starting at 0 shows that the failure is reported through status as well as through the
        // result.
        int status = 0;
        QVERIFY(!PipeWireClock::forceRate(96000, &status));
        QVERIFY(status != 0);
        QVERIFY(!PipeWireClock::forcedRate());
        qputenv("PIPEWIRE_RUNTIME_DIR", running);
    }
};

QUENLARK_TEST_MAIN(PipeWireClockTest)
#include "tst_pipewireclock.moc"
