/*
 * Tests SampleRateMatcher, which takes MPD's play state and audio format and sets the chosen
 * device to the stream's rate. The MPD side is a FakeMpd reached through a real MPDClient: the
 * Player callbacks log each command sent, with a timestamp. The hardware side is a
 * FakeAudioHardware that records each rate request and can refuse or ignore it. Diagnostics lines
 * are collected, so the tests can check the log, the commands on the wire, the requested rates and
 * the matched state after each followStatus call.
 */
#include "audio/SampleRateMatcher.h"
#include "core/AppSettings.h"
#include "core/Diagnostics.h"
#include "core/MPDClient.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;
using test::FakeAudioHardware;
using Output = MPDClient::AudioOutput;

Q_DECLARE_METATYPE(AudioHardware::RateResult)
Q_DECLARE_METATYPE(MPDClient::AudioOutput)

namespace {

// The device UID chosen in the settings; the fake hardware lists a device 7 named "DAC" under it,
// running at 48 kHz.
const QString DacUid = QStringLiteral("hw:CARD=DAC,DEV=0");

// Every output these tests make is of type "alsa"; attributes can carry a "device" entry naming
// the hardware by name or UID.
Output output(qint64 id, const QString &name, bool enabled, const QMap<QString, QString> &attributes = {})
{
    return Output{id, name, QStringLiteral("alsa"), enabled, attributes};
}

} // namespace

// The rate switch against a scripted MPD (the commands on the wire) and scripted hardware (the rate
// requests), with the player state's part played by the test.
class SampleRateMatcherTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::FakeMpd> m_mpd;
    std::shared_ptr<FakeAudioHardware> m_hardware;
    std::unique_ptr<SampleRateMatcher> m_matcher;
    // What the Player's audioOutputs callback returns; a test can replace it between calls to
    // change what the matcher sees.
    QList<Output> m_outputs;
    QStringList m_log;
    // Only send() records a time, so refreshOutputs commands do not appear here; the timing test
    // counts two entries for a disable and an enable.
    QList<qint64> m_sentAtMs; // when each command was handed to MPD, on the hardware's clock
    int m_outputRefreshes = 0;

    // followStatus is a coroutine; waitFor runs the event loop until it completes, so each call is
    // one whole tick.
    void play(const QString &format)
    {
        QCoro::Task<> step = m_matcher->followStatus(QStringLiteral("play"), format);
        QCoro::waitFor(std::move(step));
    }
    void playSong(const QString &format, const QString &songId)
    {
        QCoro::Task<> step = m_matcher->followStatus(QStringLiteral("play"), format, songId);
        QCoro::waitFor(std::move(step));
    }
    QStringList mpdLines() const { return m_mpd->allLines(); }
    QList<double> requestedRates() const
    {
        QList<double> rates;
        for (const FakeAudioHardware::Request &request : m_hardware->requests())
            rates.append(request.rate);
        return rates;
    }

private Q_SLOTS:
    void init()
    {
        m_mpd = std::make_unique<test::FakeMpd>();
        // init() installs a fresh fake for each test and cleanup() uninstalls it, so requests and
        // outcomes never carry over between tests.
        m_hardware = FakeAudioHardware::install();
        m_hardware->setDevices({FakeAudioHardware::outputDevice(7, "DAC", DacUid, 48000)});
        m_outputs = {output(0, "Visualizer", true), output(1, "DAC", true)};
        m_log.clear();
        m_sentAtMs.clear();
        m_outputRefreshes = 0;
        // Only [SampleRate] and [PipeWire] lines are kept; other diagnostics would make the exact
        // m_log comparisons fail.
        Diagnostics::setSink([this](const QString &line) {
            if (line.startsWith(QLatin1String("[SampleRate]")) ||
                line.startsWith(QLatin1String("[PipeWire]")))
                m_log.append(line);
        });
        AppSettings::shared()->setSampleRateDeviceUID(DacUid);

        // The client is captured by value in both lambdas, so it outlives init().
        const MPDClient client(m_mpd->host(), m_mpd->port());
        SampleRateMatcher::Player player;
        player.audioOutputs = [this] { return m_outputs; };
        player.send = [this, client](const QString &command) -> QCoro::Task<> {
            m_sentAtMs.append(m_hardware->elapsedMs());
            co_await client.send(command);
        };
        player.refreshOutputs = [this, client]() -> QCoro::Task<> {
            ++m_outputRefreshes;
            const QString outputs = QStringLiteral("outputs");
            co_await client.send(outputs);
        };
        m_matcher = std::make_unique<SampleRateMatcher>(player);
        // The rate-change test sets 500 ms and checks gaps of at least 450 ms on each side of the
        // rate request, so the first value is that wait. Here it is kept at 20 ms to keep the
        // tests fast.
        m_matcher->setTimings(20ms, 200ms);
    }
    void cleanup()
    {
        m_matcher.reset();
        AppSettings::shared()->setSampleRateDeviceUID(QString());
        Diagnostics::setSink({});
        FakeAudioHardware::uninstall();
        m_mpd.reset();
    }

    void parseSampleRateReadsPcmAndDsd_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("rate"); // -1: none
        QTest::newRow("CD") << "44100:16:2" << 44100.0;
        QTest::newRow("hi-res") << "96000:24:2" << 96000.0;
        QTest::newRow("float samples") << "44100:f:2" << 44100.0;
        QTest::newRow("fractional rate") << "88200.5:24:2" << 88200.5;
        QTest::newRow("empty pieces skipped") << "::48000:16:2" << 48000.0;
        // DSD rates are carried over DoP at a sixteenth of the DSD bit rate: 64 × 44100 / 16 =
        // 176400, and DSD512 gives 1411200.
        QTest::newRow("DSD64 over DoP") << "dsd64:2" << 176400.0;
        QTest::newRow("upper case DSD128") << "DSD128:2" << 352800.0;
        QTest::newRow("DSD256") << "dsd256:2" << 705600.0;
        QTest::newRow("DSD512") << "dsd512:2" << 1411200.0;
        // dsd0 parses to a rate of 0 rather than none; the rows below show that a PCM rate of 0
        // gives none.
        QTest::newRow("DSD0 is left to the caller") << "dsd0:2" << 0.0;
        QTest::newRow("dsd alone") << "dsd:2" << -1.0;
        QTest::newRow("dsd with letters") << "dsdx:2" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("only colons") << ":::" << -1.0;
        QTest::newRow("zero rate") << "0:16:2" << -1.0;
        QTest::newRow("negative rate") << "-44100:16:2" << -1.0;
        // A leading blank makes the rate unreadable, while empty pieces before the rate are
        // skipped.
        QTest::newRow("blank before the rate") << " 44100:16:2" << -1.0;
        QTest::newRow("not a number") << "abc:16:2" << -1.0;
        QTest::newRow("infinite") << "inf:16:2" << -1.0;
    }
    void parseSampleRateReadsPcmAndDsd()
    {
        QFETCH(QString, format);
        QFETCH(double, rate);
        const std::optional<double> parsed = SampleRateMatcher::parseSampleRate(format);
        // A negative expected rate in the data means no value must be returned.
        QCOMPARE(parsed.has_value(), rate >= 0);
        if (parsed)
            QCOMPARE(*parsed, rate);
    }

    void firstSwitchOnlySetsTheRate()
    {
        QSignalSpy matched(m_matcher.get(), &SampleRateMatcher::sampleRateMatchedChanged);
        play("96000:24:2");
        QCOMPARE(requestedRates(), QList<double>{96000});
        // With nothing known before, the log shows 0 Hz as the old rate, and only an "outputs"
        // refresh goes to MPD: no output is cycled on the first switch.
        QCOMPARE(m_log, QStringList{"[SampleRate] 0 Hz → 96 kHz"});
        QCOMPARE(mpdLines(), QStringList{"outputs"});
        QVERIFY(m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 96000.0);
        QCOMPARE(m_matcher->matchedDeviceName(), "DAC");
        QCOMPARE(matched.size(), 1);
    }

    void rateChangeCyclesMpdsOutputAroundTheSwitch()
    {
        m_matcher->setTimings(500ms, 200ms);
        play("44100:16:2");
        m_log.clear();
        play("96000:24:2");

        QCOMPARE(m_log, QStringList{"[SampleRate] 44.1 kHz → 96 kHz"});
        // For a later change, MPD's output 1 (the one named "DAC") is disabled, the rate is set,
        // the output is enabled again, and the outputs are read again.
        QCOMPARE(mpdLines(), (QStringList{"outputs", "disableoutput 1", "enableoutput 1", "outputs"}));
        QCOMPARE(requestedRates(), (QList<double>{44100, 96000}));
        QCOMPARE(m_sentAtMs.size(), 2);
        const qint64 setAt = m_hardware->requests().last().atMs;
        QVERIFY2(setAt - m_sentAtMs[0] >= 450, "the rate is set half a second after the output is disabled");
        QVERIFY2(m_sentAtMs[1] - setAt >= 450, "the output is enabled half a second after the rate is set");
        QVERIFY(m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 96000.0);
        QCOMPARE(m_matcher->matchedDeviceName(), "DAC");
        // One refresh after the first play and one after the switch.
        QCOMPARE(m_outputRefreshes, 2);
    }

    void unchangedRateLeavesTheDeviceAlone()
    {
        // 44100.4 and 44100 count as the same rate; the test expects a single request, a single
        // log line and a reported rate of 44100.
        play("44100.4:16:2");
        play("44100:16:2");
        play("44100:24:2");
        QCOMPARE(m_hardware->requests().size(), 1);
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 44100.0);
    }

    void dsdIsCarriedAsDoP()
    {
        play("dsd64:2");
        QCOMPARE(requestedRates(), QList<double>{176400});
        QCOMPARE(m_log, QStringList{"[SampleRate] 0 Hz → 176.4 kHz (DSD/DoP)"});
        play("DSD128:2");
        QCOMPARE(requestedRates(), (QList<double>{176400, 352800}));
        QCOMPARE(m_log.last(), "[SampleRate] 176.4 kHz → 352.8 kHz (DSD/DoP)");
    }

    void theDevicesOwnOutputIsChosen_data()
    {
        QTest::addColumn<QList<Output>>("outputs");
        QTest::addColumn<QString>("cycled"); // the output id disabled and enabled; empty: no switch at all
        const QMap<QString, QString> byName{{"device", "DAC"}};
        const QMap<QString, QString> byUid{{"device", DacUid}};
        QTest::newRow("by name") << QList<Output>{output(0, "Speakers", true), output(3, "DAC", false)}
                                 << "3";
        QTest::newRow("by device name")
            << QList<Output>{output(0, "Speakers", true), output(4, "Hi-fi", true, byName)} << "4";
        QTest::newRow("by ALSA name")
            << QList<Output>{output(0, "Speakers", false), output(5, "Hi-fi", true, byUid)} << "5";
        QTest::newRow("else the first enabled")
            << QList<Output>{output(0, "Off", false), output(6, "Speakers", true)} << "6";
        QTest::newRow("none usable") << QList<Output>{output(0, "Off", false)} << "";
        QTest::newRow("outputs not read yet") << QList<Output>{} << "";
    }
    void theDevicesOwnOutputIsChosen()
    {
        QFETCH(QList<Output>, outputs);
        QFETCH(QString, cycled);
        // The first play uses a lone DAC output. A first switch cycles no output, so the data
        // row's outputs only matter for the second play.
        m_outputs = {output(9, "DAC", true)};
        play("44100:16:2");
        m_outputs = outputs;
        m_log.clear();
        const qsizetype before = mpdLines().size();
        play("96000:24:2");
        const QStringList lines = mpdLines().mid(before);
        // An empty cycled value means no usable output was found: the whole switch is skipped, and
        // the device keeps the first rate.
        if (cycled.isEmpty()) {
            QVERIFY(m_log.isEmpty());
            QVERIFY(lines.isEmpty());
            QCOMPARE(m_hardware->requests().size(), 1);
            QCOMPARE(m_matcher->matchedSampleRate(), 44100.0);
            return;
        }
        QCOMPARE(lines, (QStringList{"disableoutput " + cycled, "enableoutput " + cycled, "outputs"}));
        QCOMPARE(m_hardware->requests().size(), 2);
        QCOMPARE(m_matcher->matchedSampleRate(), 96000.0);
    }

    void missingDeviceChangesNothing()
    {
        AppSettings::shared()->setSampleRateDeviceUID("hw:CARD=Gone,DEV=0");
        play("96000:24:2");
        QVERIFY(m_hardware->requests().isEmpty());
        QVERIFY(m_log.isEmpty());
        QVERIFY(mpdLines().isEmpty());
        QVERIFY(!m_matcher->sampleRateMatched());
    }

    void deviceThatKeepsItsRateIsNotMatched()
    {
        // The fake then records requests without changing the device's reported rate, so the check
        // after the switch finds 48 kHz.
        m_hardware->setFollowsRequests(false);
        play("96000:24:2");
        QVERIFY(!m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 0.0);
        QCOMPARE(m_log.last(), "[SampleRate] DAC runs at 48 kHz, not 96 kHz");

        // The next tick at the same rate looks again, without another switch.
        m_hardware->setDevices({FakeAudioHardware::outputDevice(7, "DAC", DacUid, 96000)});
        play("96000:24:2");
        QVERIFY(m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 96000.0);
        QCOMPARE(m_hardware->requests().size(), 1);
    }

    void switchThatDidNotTakeIsMadeAgainAtTheNextSong()
    {
        m_hardware->setFollowsRequests(false);
        playSong("96000:24:2", "11");
        QCOMPARE(requestedRates(), QList<double>{96000});
        QVERIFY(!m_matcher->sampleRateMatched());

        // The same song at the same rate: looked at, not switched again.
        playSong("96000:24:2", "11");
        QCOMPARE(requestedRates(), QList<double>{96000});

        // The next song, still at 96 kHz: the switch is made again, with MPD's output closed around it.
        m_log.clear();
        m_hardware->setFollowsRequests(true);
        // A new song id after a failed match repeats the switch, and the log shows 96 kHz → 96 kHz
        // because the stored rate is the one requested before.
        playSong("96000:24:2", "12");
        QCOMPARE(requestedRates(), (QList<double>{96000, 96000}));
        QCOMPARE(m_log, QStringList{"[SampleRate] 96 kHz → 96 kHz"});
        QCOMPARE(mpdLines(), (QStringList{"outputs", "disableoutput 1", "enableoutput 1", "outputs"}));
        QVERIFY(m_matcher->sampleRateMatched());

        // Once it has taken, later songs at that rate leave the device alone.
        playSong("96000:24:2", "13");
        QCOMPARE(requestedRates().size(), 2);
    }

    void failedRequestIsTriedOnceMore_data()
    {
        QTest::addColumn<QList<AudioHardware::RateResult>>("outcomes");
        QTest::addColumn<bool>("matched");
        using O = AudioHardware::RateOutcome;
        // Only the first request is scripted to fail; the second attempt is expected to succeed in
        // this row.
        QTest::newRow("second attempt works") << QList<AudioHardware::RateResult>{{O::Failed, 255}} << true;
        QTest::newRow("both fail") << QList<AudioHardware::RateResult>{{O::Failed, 255}, {O::NotSettable, 0}}
                                   << false;
    }
    void failedRequestIsTriedOnceMore()
    {
        QFETCH(QList<AudioHardware::RateResult>, outcomes);
        QFETCH(bool, matched);
        m_hardware->setRateOutcomes(outcomes);
        play("96000:24:2");
        QCOMPARE(requestedRates(), (QList<double>{96000, 96000}));
        QCOMPARE(m_matcher->sampleRateMatched(), matched);
        // Each failed request is expected to log the device id and the error code from its
        // RateResult.
        QVERIFY(m_log.contains("[PipeWire] Failed to set sample rate 96000.0 on device 7: 255"));
        // Tried or not, the switch is done: the same rate does not switch again.
        play("96000:24:2");
        QCOMPARE(m_hardware->requests().size(), 2);
    }

    void stopForgetsTheMatchAndPauseKeepsIt()
    {
        play("44100:16:2");
        // Pause keeps the match, while the stop below clears it along with the stored rate.
        QCoro::waitFor(m_matcher->followStatus(QStringLiteral("pause"), QStringLiteral("44100:16:2")));
        QVERIFY(m_matcher->sampleRateMatched());
        QCoro::waitFor(m_matcher->followStatus("stop", ""));
        QVERIFY(!m_matcher->sampleRateMatched());
        QCOMPARE(m_matcher->matchedSampleRate(), 0.0);

        m_log.clear();
        play("96000:24:2");
        QCOMPARE(m_log, QStringList{"[SampleRate] 0 Hz → 96 kHz"});
        // After stop, the next play is a first switch again: it logs from 0 Hz and cycles no MPD
        // output.
        QVERIFY(!mpdLines().contains("disableoutput 1"));
    }

    void nothingHappensWithoutAChosenDevice()
    {
        AppSettings::shared()->setSampleRateDeviceUID(QString());
        play("96000:24:2");
        QVERIFY(m_hardware->requests().isEmpty());
        QVERIFY(m_log.isEmpty());
    }

    void switchingMatchingOffReleasesTheRate()
    {
        play("96000:24:2");
        QCOMPARE(m_hardware->releaseCount(), 0);
        // Clearing the device UID in the settings is expected to release the rate without another
        // followStatus call; QTRY waits for that to happen.
        AppSettings::shared()->setSampleRateDeviceUID(QString());
        QTRY_COMPARE(m_hardware->releaseCount(), 1);
        QVERIFY(!m_matcher->sampleRateMatched());
    }
};

QUENLARK_TEST_MAIN(SampleRateMatcherTest)
#include "tst_sampleratematcher.moc"
