/*
 * Checks that a sample-rate change read by a PlayerViewModel's poll switches the chosen audio
 * device, using a fake MPD and fake audio hardware. init scripts the current song, the queue and
 * two outputs, and installs one DAC device. It keeps only the [SampleRate] diagnostic lines and
 * selects the DAC by its UID, then builds the model and reads the outputs. Each case sets the
 * status reply to a given audio format and refreshes. It then checks the log, the disable, enable
 * and outputs lines sent to MPD, and the requests made to the hardware.
 */
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "player/PlayerViewModel.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"

#include <memory>

using test::FakeAudioHardware;

namespace {

// The UID the settings select. It matches the fake device's UID, so the DAC is the device whose
// rate follows the stream.
const QString DacUid = QStringLiteral("hw:CARD=DAC,DEV=0");

// A playing status whose audio field carries the format as rate:bits:channels, for example
// "96000:24:2" for 96 kHz.
QByteArray playing(const QByteArray &format)
{
    return "state: play\nplaylist: 4\nelapsed: 3.250\nduration: 10.000\naudio: " + format + "\nOK\n";
}

} // namespace

// A rate change seen by the player state's poll switches the device through the player's own MPD
// client: the output is disabled and enabled around the change, and the outputs are read again.
class PlayerSampleRateTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::FakeMpd> m_mpd;
    std::shared_ptr<FakeAudioHardware> m_hardware;
    std::unique_ptr<PlayerViewModel> m_model;
    QStringList m_log;

    // Sets only the status reply and waits for a whole refresh, so each call is one poll reading
    // the given format.
    void refreshWith(const QByteArray &status)
    {
        m_mpd->setReply(QStringLiteral("status"), status);
        QCoro::waitFor(m_model->refresh());
    }

private Q_SLOTS:
    void init()
    {
        m_mpd = std::make_unique<test::FakeMpd>();
        m_mpd->setReply(QStringLiteral("currentsong"),
                        QByteArray("file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n"));
        m_mpd->setReply(QStringLiteral("playlistinfo"),
                        QByteArray("file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n"));
        // Output 1 is the DAC on ALSA, and it is the output the cases expect to be cycled. Output
        // 0 is a FIFO.
        m_mpd->setReply(QStringLiteral("outputs"),
                        QByteArray("outputid: 0\noutputname: Visualizer\nplugin: fifo\noutputenabled: 1\n"
                                   "outputid: 1\noutputname: DAC\nplugin: alsa\noutputenabled: 1\nOK\n"));
        m_hardware = FakeAudioHardware::install();
        m_hardware->setDevices({FakeAudioHardware::outputDevice(7, "DAC", DacUid, 48000)});
        m_log.clear();
        // Keeps only lines tagged [SampleRate], so other diagnostics cannot upset the exact log
        // comparisons.
        Diagnostics::setSink([this](const QString &line) {
            if (line.startsWith(QLatin1String("[SampleRate]")))
                m_log.append(line);
        });
        test::useMpd(*m_mpd);
        AppSettings::shared()->setSampleRateDeviceUID(DacUid);
        m_model = std::make_unique<PlayerViewModel>();
        // Reads the outputs before any poll, so the model already has them when the first rate
        // arrives.
        QCoro::waitFor(m_model->refreshOutputs());
    }
    void cleanup()
    {
        // The model goes before the settings, sink and hardware it used are reset.
        m_model.reset();
        AppSettings::shared()->setSampleRateDeviceUID(QString());
        Diagnostics::setSink({});
        FakeAudioHardware::uninstall();
        m_mpd.reset();
    }

    void rateChangeSeenByThePollCyclesTheDevicesOutput()
    {
        // The first rate is logged as a change from 0 Hz, and no disableoutput is sent for it.
        refreshWith(playing("44100:16:2"));
        QVERIFY(m_model->sampleRate()->sampleRateMatched());
        QCOMPARE(m_model->sampleRate()->matchedSampleRate(), 44100.0);
        QCOMPARE(m_model->sampleRate()->matchedDeviceName(), "DAC");
        QCOMPARE(m_log, QStringList{"[SampleRate] 0 Hz → 44.1 kHz"});
        QVERIFY(!m_mpd->allLines().contains("disableoutput 1"));

        refreshWith(playing("96000:24:2"));
        QCOMPARE(m_log.last(), "[SampleRate] 44.1 kHz → 96 kHz");
        const QStringList lines = m_mpd->allLines();
        const qsizetype disabled = lines.indexOf("disableoutput 1");
        QVERIFY(disabled >= 0);
        // The output is enabled right after it is disabled, and the outputs are then read again,
        // in that order.
        QCOMPARE(lines.value(disabled + 1), "enableoutput 1");
        QCOMPARE(lines.value(disabled + 2), "outputs");
        QCOMPARE(m_model->sampleRate()->matchedSampleRate(), 96000.0);
        // One hardware request for each rate, first 44.1 kHz and then 96 kHz.
        QCOMPARE(m_hardware->requests().size(), 2);
    }

    // Three windows' player states read the same stream: the device is switched once for each rate, and
    // every window shows the match.
    void threeWindowsSwitchTheDeviceOnce()
    {
        PlayerViewModel second;
        PlayerViewModel third;
        const QList<PlayerViewModel *> windows{m_model.get(), &second, &third};
        // The models poll one after another against the same status reply.
        const auto refreshAll = [&](const QByteArray &status) {
            m_mpd->setReply(QStringLiteral("status"), status);
            for (PlayerViewModel *model : windows)
                QCoro::waitFor(model->refresh());
        };
        refreshAll(playing("44100:16:2"));
        refreshAll(playing("96000:24:2"));
        // A repeated 96 kHz adds no log line and no third request.
        refreshAll(playing("96000:24:2"));
        QCOMPARE(m_log, (QStringList{"[SampleRate] 0 Hz → 44.1 kHz", "[SampleRate] 44.1 kHz → 96 kHz"}));
        // Only one disable is sent, although all three states read the change to 96 kHz.
        QCOMPARE(m_mpd->allLines().count("disableoutput 1"), 1);
        QCOMPARE(m_hardware->requests().size(), 2);
        for (PlayerViewModel *model : windows) {
            QVERIFY(model->sampleRate()->sampleRateMatched());
            QCOMPARE(model->sampleRate()->matchedSampleRate(), 96000.0);
            QCOMPARE(model->sampleRate()->matchedDeviceName(), "DAC");
        }
    }
};

QUENLARK_TEST_MAIN(PlayerSampleRateTest)
#include "tst_playersamplerate.moc"
