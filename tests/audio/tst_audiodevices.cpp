/*
 * Tests AudioDevices' rate formatting, quality tiers, output listing, name look-ups and rate
 * setting against a fake hardware layer, plus two ALSA parsing helpers that need no fake. init
 * installs FakeAudioHardware and routes every Diagnostics line into m_lines, and cleanup undoes
 * both, so each test starts with no devices and an empty log. A test fills the fake with
 * setDevices, calls AudioDevices, then checks the results and any logged lines. The ALSA listing
 * test uninstalls the fake so that it runs against the machine's real cards.
 */
#include "audio/AudioDevices.h"
#include "core/Diagnostics.h"
#include "core/MPDConfFile.h"
#include "platform/AlsaAudioHardware.h"
#include "support/FakeAudioHardware.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

using Device = AudioHardware::Device;
using test::FakeAudioHardware;

// The QList<RateResult> data column in settingARateReportsWhatHappened_data needs RateResult
// registered as a metatype.
Q_DECLARE_METATYPE(AudioHardware::RateResult)

class AudioDevicesTest : public QObject {
    Q_OBJECT
private:
    // This is the handle from install(). Tests use it to set devices, queue rate outcomes and read
    // back the rate requests made.
    std::shared_ptr<FakeAudioHardware> m_hardware;
    // This holds every line reported through Diagnostics during the current test. Tests assert it
    // is empty wherever nothing should be logged.
    QStringList m_lines;

private Q_SLOTS:
    void init()
    {
        m_hardware = FakeAudioHardware::install();
        m_lines.clear();
        // The sink captures this. cleanup clears it first so that no later line is appended to a
        // list from a finished test.
        Diagnostics::setSink([this](const QString &line) { m_lines.append(line); });
    }
    void cleanup()
    {
        Diagnostics::setSink({});
        FakeAudioHardware::uninstall();
    }

    void formatRateReadsAsListenersExpect_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("text");
        QTest::newRow("CD rate keeps its tenth") << 44100.0 << "44.1 kHz";
        QTest::newRow("whole kilohertz has no decimals") << 48000.0 << "48 kHz";
        QTest::newRow("192 kHz") << 192000.0 << "192 kHz";
        QTest::newRow("DoP carrier") << 352800.0 << "352.8 kHz";
        QTest::newRow("DSD64 bit rate") << 2822400.0 << "2822.4 kHz";
        QTest::newRow("below a kilohertz") << 999.0 << "999 Hz";
        // A value just under 1000 is truncated, not rounded, so it stays "999 Hz" and never
        // reaches the kilohertz form.
        QTest::newRow("fraction below a kilohertz is cut") << 999.9 << "999 Hz";
        QTest::newRow("nothing") << 0.0 << "0 Hz";
        // NaN is formatted like zero.
        QTest::newRow("not a number") << qQNaN() << "0 Hz";
    }
    void formatRateReadsAsListenersExpect()
    {
        QFETCH(double, hz);
        QFETCH(QString, text);
        QCOMPARE(AudioDevices::formatRate(hz), text);
    }

    void qualityTierFollowsTheHighestRate_data()
    {
        QTest::addColumn<double>("maxRate");
        QTest::addColumn<double>("currentRate");
        QTest::addColumn<QString>("tier");
        // When the maximum is 0 the current rate decides, so 0 and 96000 give Hi-Res, the same
        // tier as a 192000 maximum.
        QTest::newRow("unknown formats fall back to the current rate") << 0.0 << 44100.0 << "CD";
        QTest::newRow("nothing readable") << 0.0 << 0.0 << "CD";
        QTest::newRow("48 kHz") << 48000.0 << 44100.0 << "CD+";
        QTest::newRow("current rate used when no maximum") << 0.0 << 96000.0 << "Hi-Res";
        QTest::newRow("192 kHz") << 192000.0 << 44100.0 << "Hi-Res";
        QTest::newRow("384 kHz") << 384000.0 << 44100.0 << "DSD / DXD";
        QTest::newRow("768 kHz") << 768000.0 << 44100.0 << "DSD512";
    }
    void qualityTierFollowsTheHighestRate()
    {
        QFETCH(double, maxRate);
        QFETCH(double, currentRate);
        QFETCH(QString, tier);
        // Only the two rate fields are set. The tier depends on them alone.
        AudioDeviceInfo device;
        device.maxSampleRate = maxRate;
        device.currentSampleRate = currentRate;
        QCOMPARE(AudioDevices::qualityTier(device), tier);
    }

    void listingDescribesOutputsAndLeavesOutOthers()
    {
        // The listing must turn this device's range into one "8 kHz–192 kHz" string and take
        // 192000 as the maximum. It must collect the distinct depths 16, 24 and 32 in ascending
        // order and pick 24 as the current depth, giving the format at the current 96000 Hz.
        Device dac = FakeAudioHardware::outputDevice(1, "DAC", "hw:CARD=DAC,DEV=0", 96000);
        dac.availableSampleRates = {{8000, 192000}};
        dac.availableFormats =
            QList<AudioHardware::StreamFormat>{{96000, 24}, {192000, 16}, {192000, 24}, {44100, 32}};
        // The microphone has no output channels, so it must be left out.
        Device microphone;
        microphone.id = 2;
        microphone.name = "Mic";
        microphone.inputChannels = 1;
        // The mono loopback has one output channel and is left out as well, so only 2 of the 4
        // devices are listed.
        Device mono = FakeAudioHardware::outputDevice(3, "Mono loop", "hw:CARD=Loopback,DEV=0");
        mono.transport = "Virtual";
        mono.outputChannels = 1;
        Device stereo = FakeAudioHardware::outputDevice(4, "Stereo loop", "hw:CARD=Loopback,DEV=1");
        stereo.transport = "Virtual";
        // Two single-rate ranges appear as two separate rate strings rather than as one range.
        stereo.availableSampleRates = {{44100, 44100}, {48000, 48000}};
        m_hardware->setDevices({dac, microphone, mono, stereo});

        const QList<AudioDeviceInfo> devices = AudioDevices::listOutputDevices();
        QCOMPARE(devices.size(), 2);
        const AudioDeviceInfo &first = devices[0];
        QCOMPARE(first.name, "DAC");
        QCOMPARE(first.uid, "hw:CARD=DAC,DEV=0");
        // Manufacturer, transport and channel count are not set here, so they come from
        // FakeAudioHardware::outputDevice.
        QCOMPARE(first.manufacturer, "Test Audio");
        QCOMPARE(first.transport, "USB");
        QCOMPARE(first.outputChannels, 2);
        QCOMPARE(first.currentSampleRate, 96000.0);
        QCOMPARE(first.supportedSampleRates, QStringList{"8 kHz–192 kHz"});
        QCOMPARE(first.maxSampleRate, 192000.0);
        QCOMPARE(first.supportedBitDepths, (QList<int>{16, 24, 32}));
        QCOMPARE(first.currentBitDepth, 24);
        QCOMPARE(first.currentFormat, "24bit / 96 kHz");
        QCOMPARE(devices[1].name, "Stereo loop");
        QCOMPARE(devices[1].transport, "Virtual");
        QCOMPARE(devices[1].supportedSampleRates, (QStringList{"44.1 kHz", "48 kHz"}));
        // device() resolves a UID to an id only for listed outputs: the mono loop gives nothing,
        // and the stereo loop gives its id 4.
        QVERIFY(!AudioDevices::device("hw:CARD=Loopback,DEV=0"));
        QCOMPARE(AudioDevices::device("hw:CARD=Loopback,DEV=1"), 4u);
        QVERIFY(m_lines.isEmpty());
    }

    void deviceHeldByAnotherProgramShowsItsRunningFormatOnly()
    {
        // This device has no rate range or format list, so only its running format of 24 bits at
        // 96000 Hz is left to describe it.
        Device busy = FakeAudioHardware::outputDevice(1, "DAC", "hw:CARD=DAC,DEV=0", 96000);
        busy.availableSampleRates.clear();
        busy.availableFormats.reset();
        m_hardware->setDevices({busy});
        const AudioDeviceInfo device = AudioDevices::listOutputDevices().value(0);
        QCOMPARE(device.supportedBitDepths, QList<int>{24});
        // With no maximum, qualityTier falls back to the current 96000 Hz and reports Hi-Res.
        QCOMPARE(device.maxSampleRate, 0.0);
        QCOMPARE(device.currentFormat, "24bit / 96 kHz");
        QVERIFY(device.supportedSampleRates.isEmpty());
        QCOMPARE(AudioDevices::qualityTier(device), "Hi-Res");
    }

    // An input and an output share the name "E30" but have different UIDs.
    void namesAreLookedUpAcrossDirections()
    {
        Device input;
        input.id = 1;
        input.name = "E30";
        input.uid = "hw:CARD=E30,DEV=1";
        input.inputChannels = 2;
        const Device output = FakeAudioHardware::outputDevice(2, "E30", "hw:CARD=E30,DEV=0");
        m_hardware->setDevices({input, output});

        // A name used by both directions is a conflict. outputDeviceUID returns the output's UID,
        // and matching is case-sensitive, so "e30" finds nothing.
        QVERIFY(AudioDevices::hasNameConflict("E30"));
        QCOMPARE(AudioDevices::outputDeviceUID("E30"), QString("hw:CARD=E30,DEV=0"));
        QVERIFY(!AudioDevices::hasNameConflict("Other"));
        QVERIFY(!AudioDevices::outputDeviceUID("Other"));
        QVERIFY(!AudioDevices::outputDeviceUID("e30"));
    }

    // createOutputAggregate never yields a device. An unknown name is refused silently, while a
    // known output logs one ALSA line.
    void noAggregateIsEverMade()
    {
        m_hardware->setDevices({FakeAudioHardware::outputDevice(2, "E30", "hw:CARD=E30,DEV=0")});
        QVERIFY(!AudioDevices::createOutputAggregate("Nobody"));
        QVERIFY(m_lines.isEmpty());
        QVERIFY(!AudioDevices::createOutputAggregate("E30"));
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines[0].startsWith("[ALSA] No aggregate made for E30"));
    }

    void mpdOutputOfASharedNameKeepsItsName()
    {
        // A converter whose input and output carry one name: MPD reaches the output by its ALSA name.
        Device input;
        input.id = 1;
        input.name = "E30";
        input.inputChannels = 2;
        m_hardware->setDevices({input, FakeAudioHardware::outputDevice(2, "E30", "hw:CARD=E30,DEV=0")});
        QTemporaryDir dir;
        const QString conf = dir.filePath("mpd.conf");
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("music_directory \"/music\"\n");
        file.close();

        // MPDConfFile gets the device table only for this call. It is reset to nullptr so the
        // pointer does not outlive the test.
        MPDConfFile::setOutputDevices(&AudioDevices::outputDevices());
        const Result<QString> added = MPDConfFile::addAudioOutput("E30", "hw:CARD=E30,DEV=0", {conf});
        MPDConfFile::setOutputDevices(nullptr);

        // The output keeps its own name and is written with its ALSA UID. The single logged line
        // shows that an aggregate was attempted and not made.
        QCOMPARE(added.value(), QString("E30"));
        QCOMPARE(MPDConfFile::parseMPDConf(conf)->outputs.last().device, QString("hw:CARD=E30,DEV=0"));
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines[0].startsWith("[ALSA] No aggregate made for E30"));
    }

    void settingARateReportsWhatHappened_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<AudioHardware::RateResult>>("outcomes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("line");
        using R = AudioHardware::RateResult;
        using O = AudioHardware::RateOutcome;
        // 44100.5 is within 1 Hz of the current 44100, so no request is sent and the call still
        // succeeds. A failure is logged with the rate to one decimal and the error code, and
        // NotSettable is logged under ALSA.
        QTest::newRow("within 1 Hz leaves the device alone") << 44100.5 << QList<R>{} << true << 0 << "";
        QTest::newRow("set") << 96000.0 << QList<R>{} << true << 1 << "";
        QTest::newRow("not settable") << 96000.0 << QList<R>{{O::NotSettable, 0}} << false << 1
                                      << "[ALSA] Sample rate not settable on device 7";
        QTest::newRow("failed") << 96000.0 << QList<R>{{O::Failed, 255}} << false << 1
                                << "[PipeWire] Failed to set sample rate 96000.0 on device 7: 255";
        QTest::newRow("failed with a fraction")
            << 88200.5 << QList<R>{{O::Failed, -1}} << false << 1
            << "[PipeWire] Failed to set sample rate 88200.5 on device 7: -1";
    }
    void settingARateReportsWhatHappened()
    {
        QFETCH(double, rate);
        QFETCH(QList<AudioHardware::RateResult>, outcomes);
        QFETCH(bool, ok);
        QFETCH(int, requests);
        QFETCH(QString, line);
        m_hardware->setDevices({FakeAudioHardware::outputDevice(7, "DAC", "hw:CARD=DAC,DEV=0", 44100)});
        // The queued outcomes are what the fake answers to rate requests. With an empty queue the
        // request succeeds, as the "set" row shows.
        m_hardware->setRateOutcomes(outcomes);
        QCOMPARE(AudioDevices::setDeviceSampleRate(7, rate), ok);
        QCOMPARE(m_hardware->requests().size(), requests);
        QCOMPARE(m_lines, line.isEmpty() ? QStringList{} : QStringList{line});
        // The reported rate changes only after a request that succeeded. Otherwise it stays at the
        // starting 44100.
        QCOMPARE(AudioDevices::currentSampleRate(7), ok && requests > 0 ? rate : 44100.0);
    }

    void alsaListingWorksWithWhateverThisMachineHas()
    {
        // With the fake removed, the test reads whatever real cards exist, possibly none. It
        // checks only invariants: UIDs of the form hw:CARD= and at least one output channel.
        FakeAudioHardware::uninstall();
        const QList<AudioDeviceInfo> devices = AudioDevices::listOutputDevices();
        for (const AudioDeviceInfo &device : devices) {
            QVERIFY2(device.uid.startsWith("hw:CARD="), qPrintable(device.uid));
            QVERIFY(device.outputChannels > 0);
        }
        QVERIFY(!AudioDevices::device("hw:CARD=NoSuchCard,DEV=0"));
        QVERIFY(!AudioDevices::hasNameConflict("No such device"));
    }

    void alsaRunningFormatIsReadFromProc_data()
    {
        QTest::addColumn<QByteArray>("hwParams");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        // A "closed" stream gives no format, and packed S24_3LE counts as 24 bits. An unknown
        // format keeps the rate but leaves bits at 0, and channels stay 0 without a channels line.
        QTest::newRow("closed") << QByteArray("closed\n") << 0.0 << 0 << 0;
        QTest::newRow("packed 24 bit") << QByteArray("access: RW_INTERLEAVED\nformat: S24_3LE\nsubformat: "
                                                     "STD\nchannels: 2\nrate: 96000 (96000/1)\n"
                                                     "period_size: 4800\nbuffer_size: 19200\n")
                                       << 96000.0 << 24 << 2;
        QTest::newRow("32 bit") << QByteArray("format: S32_LE\nchannels: 8\nrate: 44100 (44100/1)\n")
                                << 44100.0 << 32 << 8;
        QTest::newRow("unknown format keeps the rate")
            << QByteArray("format: WHATEVER\nrate: 48000 (48000/1)\n") << 48000.0 << 0 << 0;
    }
    void alsaRunningFormatIsReadFromProc()
    {
        QFETCH(QByteArray, hwParams);
        QFETCH(double, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        const auto format = AlsaAudioHardware::parseRunningFormat(hwParams);
        // A format exists exactly when the row expects a positive rate.
        QCOMPARE(format.has_value(), rate > 0);
        if (!format)
            return;
        QCOMPARE(format->sampleRate, rate);
        QCOMPARE(format->bitsPerChannel, bits);
        QCOMPARE(format->channels, channels);
    }

    void alsaTransportComesFromTheBus_data()
    {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("pcmName");
        QTest::addColumn<QString>("transport");
        // The rows pin the mapping. A usb bus gives USB and pci gives PCI, but a PCI PCM named
        // "HDMI 0" gives HDMI. A platform bus gives Built-in unless the driver is Dummy or
        // Loopback, which give Virtual, and an empty bus gives Unknown.
        QTest::newRow("USB DAC") << "usb"
                                 << "USB-Audio"
                                 << "USB Audio"
                                 << "USB";
        QTest::newRow("HDA analog") << "pci"
                                    << "HDA-Intel"
                                    << "ALC892 Analog"
                                    << "PCI";
        QTest::newRow("HDA HDMI") << "pci"
                                  << "HDA-Intel"
                                  << "HDMI 0"
                                  << "HDMI";
        QTest::newRow("SoC codec") << "platform"
                                   << "bcm2835_alsa"
                                   << "bcm2835 Headphones"
                                   << "Built-in";
        QTest::newRow("SoC HDMI") << "platform"
                                  << "vc4-hdmi"
                                  << "MAI PCM i2s-hifi-0"
                                  << "Built-in";
        QTest::newRow("dummy card") << "platform"
                                    << "Dummy"
                                    << "Dummy PCM"
                                    << "Virtual";
        QTest::newRow("loopback") << "platform"
                                  << "Loopback"
                                  << "Loopback PCM"
                                  << "Virtual";
        QTest::newRow("no bus") << ""
                                << "Something"
                                << "PCM"
                                << "Unknown";
    }
    void alsaTransportComesFromTheBus()
    {
        QFETCH(QString, bus);
        QFETCH(QString, driver);
        QFETCH(QString, pcmName);
        QFETCH(QString, transport);
        QCOMPARE(AlsaAudioHardware::transportFor(bus, driver, pcmName), transport);
    }
};

QUENLARK_TEST_MAIN(AudioDevicesTest)
#include "tst_audiodevices.moc"
