/*
 * Tests the audio outputs settings tab and its parts: device cards built from a fake audio
 * hardware layer, the sample-rate matching picker, the restart note, adding an output block to
 * mpd.conf, and the list of MPD outputs with their switches. The class starts one real MPD and
 * installs the fake hardware once; before each test init points the client back at that MPD,
 * restores the three scripted devices, clears the stored target converter and deletes the private
 * mpd.conf. Static helpers of AudioDeviceCard, OutputRow, SampleRateMatchingBox and
 * AudioOutputsTab are checked through data-driven tables, while the tab itself is driven through
 * shownTab, which returns once devices are listed and outputs loaded. Tests using a FakeMpd script
 * exact replies; the others compare the tab with MPD's own report.
 */
#include "audio/AudioDevices.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "platform/MpdService.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/kit/ChipLabel.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TextLabel.h"
#include "ui/settings/AudioDeviceCard.h"
#include "ui/settings/AudioOutputsTab.h"
#include "ui/settings/OutputRow.h"
#include "ui/settings/SampleRateMatchingBox.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

// ctest-timeout: 180

using test::FakeAudioHardware;
using test::part;
using test::shown;
using test::textOf;

// Lets SystemColor serve as a column type in the data-driven tables.
Q_DECLARE_METATYPE(SystemColor)

namespace {

// The USB converter's uid in ALSA's card-and-device form; configuredInMpdConf matches device
// strings against it.
const QString kDacUid = QStringLiteral("hw:CARD=Modi,DEV=0");

// Every device built here has two output channels, which detailRows shows as "Channels=2"; the uid
// is empty unless given.
AudioDeviceInfo device(const QString &name, const QString &transport, const QString &uid = {})
{
    AudioDeviceInfo info;
    info.name = name;
    info.transport = transport;
    info.uid = uid;
    info.outputChannels = 2;
    return info;
}

// Device and mixer stay absent unless given, and the type is alsa for every block built here.
MPDOutput output(const QString &name, std::optional<QString> device = std::nullopt,
                 std::optional<QString> mixer = std::nullopt)
{
    MPDOutput block;
    block.name = name;
    block.type = QStringLiteral("alsa");
    block.device = std::move(device);
    block.mixerType = std::move(mixer);
    return block;
}

// The scripted machine: a USB converter, an HDMI output and the built-in one.
QList<AudioHardware::Device> scriptedDevices()
{
    // Ids 1 to 3, with rates of 96000 for the converter and 48000 for the others; the converter
    // keeps the transport outputDevice gives it, while HDMI and the built-in output have theirs
    // set here.
    AudioHardware::Device dac = FakeAudioHardware::outputDevice(1, QStringLiteral("Modi 3"), kDacUid, 96000);
    dac.manufacturer = QStringLiteral("Schiit");
    AudioHardware::Device hdmi = FakeAudioHardware::outputDevice(2, QStringLiteral("HDMI 0"),
                                                                 QStringLiteral("hw:CARD=HDMI,DEV=3"), 48000);
    hdmi.transport = QStringLiteral("HDMI");
    AudioHardware::Device builtIn = FakeAudioHardware::outputDevice(
        3, QStringLiteral("Speakers"), QStringLiteral("hw:CARD=PCH,DEV=0"), 48000);
    builtIn.transport = QStringLiteral("Built-in");
    return {dac, hdmi, builtIn};
}

void writeConf(const QByteArray &text)
{
    // The parent folder may not exist yet in the private home, so it is made first; any earlier
    // content is truncated.
    const QString path = MPDConfFile::installedMPDConfPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Only the configuration file of the private home: the machine's own (/etc/mpd.conf) is never read or
// written by these tests.
QStringList privateCandidates()
{
    return {MPDConfFile::installedMPDConfPath()};
}

QByteArray readConf()
{
    QFile file(MPDConfFile::installedMPDConfPath());
    // A missing file reads as empty, so contains() checks on it simply fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tab's texts of one kind, left to right.
QStringList textsNamed(const QWidget *root, const QString &name)
{
    QList<TextLabel *> labels = root->findChildren<TextLabel *>(name);
    // findChildren gives no visual order, so the labels are sorted by x to read them left to
    // right.
    std::sort(labels.begin(), labels.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    QStringList texts;
    for (const TextLabel *label : labels)
        texts << label->text();
    return texts;
}

SwitchToggle *switchOf(const QWidget *tab, const QString &output)
{
    const QWidget *row = part(tab, QStringLiteral("output-") + output);
    // Null when the tab has no row for that output, so callers can check before use.
    return row ? part<SwitchToggle>(row, QStringLiteral("outputSwitch")) : nullptr;
}

// Pictures of the tab for review, written only when QUENLARK_SCREENSHOT_DIR names a folder.
void snapshot(QWidget &view, const QString &name)
{
    // Pending events are processed first so the grab shows the settled layout.
    QCoreApplication::processEvents();
    test::saveScreenshot(view.grab().toImage(), name + QStringLiteral(".png"));
}

} // namespace

class AudioOutputsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RealMpd> m_mpd;
    // Held as shared so this class and the installed fake use one instance; its device list is
    // reset in init and changed by some tests.
    std::shared_ptr<FakeAudioHardware> m_hardware;

    // A shown tab that has listed the devices and loaded MPD's outputs.
    std::unique_ptr<AudioOutputsTab> shownTab()
    {
        // Both spies exist before show(), so signals sent while showing are counted.
        auto tab = std::make_unique<AudioOutputsTab>(privateCandidates());
        QSignalSpy listed(tab.get(), &AudioOutputsTab::devicesListed);
        QSignalSpy loaded(tab.get(), &AudioOutputsTab::outputsLoadFinished);
        tab->resize(560, 900);
        tab->show();
        // The QTRY macros return on failure, which a function returning a pointer cannot do, so
        // they run in a lambda returning void; a failure is still recorded, and the tab is
        // returned anyway.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!listed.isEmpty(), test::kProcessWait);
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), test::kProcessWait);
        }();
        return tab;
    }

    // MPD's own report of its outputs.
    QList<MPDClient::AudioOutput> mpdOutputs() const
    {
        QStringList lines = m_mpd->command(QStringLiteral("outputs"));
        // MPD's raw reply ends with a status line that parseOutputs is not given; an empty reply
        // is passed on as it is.
        if (!lines.isEmpty())
            lines.removeLast(); // "OK"
        return MPDClient::parseOutputs(lines);
    }

    static void clickSwitch(const QWidget *tab, const QString &output)
    {
        SwitchToggle *toggle = switchOf(tab, output);
        // The output name is printed when no switch is found for it.
        QVERIFY2(toggle, qPrintable(output));
        toggle->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Pins MPD as started directly, which makes restart notes name mpd --kill rather than a
        // user unit.
        MpdService::pinDirectWay(true);
        // The fake replaces the device layer for the whole class and is removed in cleanupTestCase
        // after MPD is stopped.
        m_hardware = FakeAudioHardware::install();
        test::startMpd(m_mpd);
    }

    void init()
    {
        // Tests that switch to a FakeMpd leave the client on it, so each test begins by pointing
        // it back at the real MPD.
        test::useMpd(*m_mpd);
        m_hardware->setDevices(scriptedDevices());
        AppSettings::shared()->setSampleRateDeviceUID({});
        // With no mpd.conf in the private home, a test has one only if it writes it.
        QFile::remove(MPDConfFile::installedMPDConfPath());
    }

    void cleanupTestCase()
    {
        // MPD is stopped before the fake hardware is uninstalled.
        m_mpd.reset();
        FakeAudioHardware::uninstall();
    }

    void transportTable_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<SystemColor>("color");
        // Each transport maps to a symbol and a colour; Bluetooth LE shares Bluetooth's, Built-in
        // keeps its own symbol in Secondary, and any other name, PCI or a lowercase "usb"
        // included, gets hifispeaker in Secondary, as the match is case-sensitive.
        QTest::newRow("USB") << "USB"
                             << "cable.connector" << SystemColor::Blue;
        QTest::newRow("Built-in") << "Built-in"
                                  << "laptopcomputer" << SystemColor::Secondary;
        QTest::newRow("Bluetooth") << "Bluetooth"
                                   << "wave.3.right" << SystemColor::Cyan;
        QTest::newRow("Bluetooth LE") << "Bluetooth LE"
                                      << "wave.3.right" << SystemColor::Cyan;
        QTest::newRow("HDMI") << "HDMI"
                              << "tv" << SystemColor::Purple;
        QTest::newRow("Thunderbolt") << "Thunderbolt"
                                     << "bolt.fill" << SystemColor::Orange;
        QTest::newRow("PCI") << "PCI"
                             << "hifispeaker" << SystemColor::Secondary;
        QTest::newRow("case differs") << "usb"
                                      << "hifispeaker" << SystemColor::Secondary;
    }
    void transportTable()
    {
        QFETCH(QString, transport);
        QFETCH(QString, symbol);
        QFETCH(SystemColor, color);
        const AudioDeviceInfo info = device(QStringLiteral("Device"), transport);
        QCOMPARE(AudioDeviceCard::deviceIcon(info), symbol);
        QCOMPARE(AudioDeviceCard::transportColor(transport), color);
        // The card must show the same symbol and colour the static helpers give.
        const AudioDeviceCard card(info, std::nullopt);
        QCOMPARE(part<SymbolLabel>(&card, QStringLiteral("deviceSymbol"))->symbol(), symbol);
        QCOMPARE(part<ChipLabel>(&card, QStringLiteral("transportBadge"))->color(), color);
    }

    void configuredInMpdConf_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QList<MPDOutput>>("outputs");
        QTest::addColumn<bool>("configured");
        const QString n = QStringLiteral("Modi 3");
        const QString a = QStringLiteral("Modi 3 (Output)");
        const QString dev1 = QStringLiteral("hw:CARD=Modi,DEV=1");
        using List = QList<MPDOutput>;
        // A device counts as configured when a block's name or device equals the device name, with
        // or without " (Output)", or when its device is an hw: or plughw: string of the same card
        // and device; in these rows any difference of case fails.
        QTest::newRow("none") << kDacUid << List{} << false;
        QTest::newRow("named N") << kDacUid << List{output(n)} << true;
        QTest::newRow("device N") << kDacUid << List{output(QStringLiteral("DAC"), n)} << true;
        QTest::newRow("device N (Output)") << kDacUid << List{output(QStringLiteral("DAC"), a)} << true;
        QTest::newRow("named N (Output)") << kDacUid << List{output(a)} << true;
        QTest::newRow("device differs in case")
            << kDacUid << List{output(QStringLiteral("DAC"), QStringLiteral("modi 3"))} << false;
        // The matching block need not be the first in the list.
        QTest::newRow("another output first")
            << kDacUid << List{output(QStringLiteral("Null")), output(n)} << true;
        QTest::newRow("hw card and device")
            << kDacUid << List{output(QStringLiteral("DAC"), kDacUid)} << true;
        // A string naming the card without DEV counts for device 0 only: it matches kDacUid, which
        // has DEV=0, but not dev1 in the last row.
        QTest::newRow("hw card alone")
            << kDacUid << List{output(QStringLiteral("DAC"), QStringLiteral("hw:CARD=Modi"))} << true;
        QTest::newRow("plughw card and device")
            << kDacUid << List{output(QStringLiteral("DAC"), QStringLiteral("plughw:CARD=Modi,DEV=0"))}
            << true;
        QTest::newRow("plughw card alone")
            << kDacUid << List{output(QStringLiteral("DAC"), QStringLiteral("plughw:CARD=Modi"))} << true;
        QTest::newRow("card id differs in case")
            << kDacUid << List{output(QStringLiteral("DAC"), QStringLiteral("hw:CARD=modi,DEV=0"))} << false;
        QTest::newRow("another device of the card")
            << kDacUid << List{output(QStringLiteral("DAC"), dev1)} << false;
        QTest::newRow("card alone is device 0 only")
            << dev1 << List{output(QStringLiteral("DAC"), QStringLiteral("hw:CARD=Modi"))} << false;
    }
    void configuredInMpdConf()
    {
        QFETCH(QString, uid);
        QFETCH(QList<MPDOutput>, outputs);
        QFETCH(bool, configured);
        QCOMPARE(AudioDeviceCard::isConfigured(device(QStringLiteral("Modi 3"), QStringLiteral("USB"), uid),
                                               outputs),
                 configured);
    }

    void bitperfectBadge_data()
    {
        QTest::addColumn<QStringList>("attributes"); // "key=value"
        QTest::addColumn<QList<MPDOutput>>("configured");
        QTest::addColumn<bool>("badge");
        using List = QList<MPDOutput>;
        const QString name = QStringLiteral("DAC");
        // The badge shows when the mixer is none: a mixer_type reported by MPD decides, and only
        // when none is reported does a configured block of the same name decide.
        QTest::newRow("no attributes, nothing configured") << QStringList{} << List{} << false;
        QTest::newRow("mixer none") << QStringList{QStringLiteral("mixer_type=none")} << List{} << true;
        QTest::newRow("software mixer")
            << QStringList{QStringLiteral("mixer_type=software")} << List{} << false;
        QTest::newRow("attributes without mixer") << QStringList{QStringLiteral("dop=1")} << List{} << false;
        QTest::newRow("configured block says none")
            << QStringList{QStringLiteral("dop=1")}
            << List{output(name, std::nullopt, QStringLiteral("none"))} << true;
        QTest::newRow("reported mixer over configured")
            << QStringList{QStringLiteral("mixer_type=hardware")}
            << List{output(name, std::nullopt, QStringLiteral("none"))} << false;
        QTest::newRow("block of another name")
            << QStringList{} << List{output(QStringLiteral("Other"), std::nullopt, QStringLiteral("none"))}
            << false;
    }
    void bitperfectBadge()
    {
        QFETCH(QStringList, attributes);
        QFETCH(QList<MPDOutput>, configured);
        QFETCH(bool, badge);
        // Output id 0 named DAC and enabled; the attributes of each row fill its map below.
        MPDClient::AudioOutput mpdOutput{0, QStringLiteral("DAC"), QStringLiteral("alsa"), true, {}};
        for (const QString &attribute : attributes)
            mpdOutput.attributes.insert(attribute.section(u'=', 0, 0), attribute.section(u'=', 1));
        QCOMPARE(OutputRow::isBitperfect(mpdOutput, configured), badge);
        const OutputRow row(mpdOutput, configured);
        // The row shows its badge exactly when the static check says so.
        QCOMPARE(part(&row, QStringLiteral("bitperfectBadge")) != nullptr, badge);
    }

    void detailRows_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QList<int>>("depths");
        QTest::addColumn<double>("maxRate");
        QTest::addColumn<double>("currentRate");
        QTest::addColumn<QStringList>("rows"); // "label=value"
        QTest::addColumn<QString>("tier");
        // Rows come in the order Active, Channels, Bit depth, Max rate, Supported rates, with the
        // depths joined by a middle dot.
        QTest::newRow("everything known")
            << "24bit / 96 kHz" << QList<int>{24, 32} << 192000.0 << 96000.0
            << QStringList{QStringLiteral("Active=24bit / 96 kHz"), QStringLiteral("Channels=2"),
                           QStringLiteral("Bit depth=24bit \u00b7 32bit"), QStringLiteral("Max rate=192 kHz"),
                           QStringLiteral("Supported rates=44.1 kHz \u00b7 96 kHz")}
            << "Hi-Res";
        // With no format and no depths those rows are left out, and a zero highest rate falls back
        // to the current 44100, shown as 44.1 kHz.
        QTest::newRow("no format, no depths, no highest rate")
            << "" << QList<int>{} << 0.0 << 44100.0
            << QStringList{QStringLiteral("Channels=2"), QStringLiteral("Max rate=44.1 kHz"),
                           QStringLiteral("Supported rates=44.1 kHz \u00b7 96 kHz")}
            << "CD";
    }
    void detailRows()
    {
        QFETCH(QString, format);
        QFETCH(QList<int>, depths);
        QFETCH(double, maxRate);
        QFETCH(double, currentRate);
        QFETCH(QStringList, rows);
        QFETCH(QString, tier);
        AudioDeviceInfo info = device(QStringLiteral("DAC"), QStringLiteral("USB"), kDacUid);
        info.currentFormat = format;
        info.supportedBitDepths = depths;
        info.maxSampleRate = maxRate;
        info.currentSampleRate = currentRate;
        info.supportedSampleRates = {QStringLiteral("44.1 kHz"), QStringLiteral("96 kHz")};
        QStringList shownRows;
        for (const AudioDeviceCard::DetailRow &row : AudioDeviceCard::detailRows(info))
            shownRows << row.label + u'=' + row.value;
        QCOMPARE(shownRows, rows);
        const AudioDeviceCard card(info, std::nullopt);
        QCOMPARE(part<ChipLabel>(&card, QStringLiteral("tierBadge"))->text(), tier);
        // The card has an Active part only with a format and a Bit depth part only with depths.
        QCOMPARE(part(&card, QStringLiteral("detail-Active")) != nullptr, !format.isEmpty());
        QCOMPARE(part(&card, QStringLiteral("detail-Bit depth")) != nullptr, !depths.isEmpty());
    }

    void targetDacChoicesAndCheckLine()
    {
        AudioDeviceInfo dac = device(QStringLiteral("Modi 3"), QStringLiteral("USB"), kDacUid);
        dac.currentFormat = QStringLiteral("24bit / 96 kHz");
        const AudioDeviceInfo hdmi =
            device(QStringLiteral("HDMI 0"), QStringLiteral("HDMI"), QStringLiteral("hdmi"));
        const AudioDeviceInfo bare =
            device(QStringLiteral("Bare"), QStringLiteral("USB"), QStringLiteral("bare"));
        const QList<AudioDeviceInfo> devices{dac, hdmi, bare};
        using Choice = SampleRateMatchingBox::Choice;
        // Disabled, with an empty uid, comes first; the HDMI device is left out while both USB
        // devices stay, Bare included though it has no current format.
        QCOMPARE(SampleRateMatchingBox::targetChoices(devices),
                 (QList<Choice>{{QStringLiteral("Disabled"), QString()},
                                {QStringLiteral("Modi 3"), kDacUid},
                                {QStringLiteral("Bare"), QStringLiteral("bare")}}));
        // With no devices only Disabled remains, as noDevicesLeavesOnlyDisabled also sees in the
        // picker.
        QCOMPARE(SampleRateMatchingBox::targetChoices({}),
                 (QList<Choice>{{QStringLiteral("Disabled"), QString()}}));

        const struct {
            QString uid;
            std::optional<QString> line;
        } cases[] = {
            {kDacUid, QStringLiteral("Modi 3 \u2014 24bit / 96 kHz")},
            {QStringLiteral("hdmi"), QStringLiteral("HDMI 0 \u2014 ")}, // any transport
            {QStringLiteral("bare"), QStringLiteral("Bare \u2014 ")},   // no current format
            {QStringLiteral("hw:CARD=Gone,DEV=0"), std::nullopt},       // no longer attached
            {QString(), std::nullopt},
        };
        // For any listed uid, whatever the transport, the check line is the device name, an em
        // dash and the current format, which may be empty; an unknown or empty uid gives none.
        for (const auto &row : cases)
            QCOMPARE(SampleRateMatchingBox::checkLine(devices, row.uid), row.line);
    }

    void restartNoteNamesHowMpdRunsHere()
    {
        // With a user unit the note names systemctl; started directly, it stops mpd and starts it
        // again with the configuration file.
        QCOMPARE(AudioOutputsTab::restartNote(MpdService::Way::UserUnit,
                                              QStringLiteral("/home/u/.config/mpd/mpd.conf")),
                 QStringLiteral("Restart MPD to apply changes: <code>systemctl --user restart mpd</code>"));
        // A plain path goes in unquoted; in the next case the apostrophe of it's becomes '\''
        // inside the single quotes, and & becomes &amp;.
        QCOMPARE(AudioOutputsTab::restartNote(MpdService::Way::Direct,
                                              QStringLiteral("/home/u/.config/mpd/mpd.conf")),
                 QStringLiteral(
                     "Restart MPD to apply changes: <code>mpd --kill /home/u/.config/mpd/mpd.conf</code>, "
                     "then <code>mpd /home/u/.config/mpd/mpd.conf</code>"));
        // A file name a shell would split or expand is quoted, and the markup escaped.
        QCOMPARE(
            AudioOutputsTab::restartNote(MpdService::Way::Direct, QStringLiteral("/home/Ann & Bo/it's.conf")),
            QStringLiteral("Restart MPD to apply changes: <code>mpd --kill '/home/Ann &amp; Bo/it'\\''s.conf'"
                           "</code>, then <code>mpd '/home/Ann &amp; Bo/it'\\''s.conf'</code>"));
    }

    void cardsAndAddingAnOutput()
    {
        // A configuration file with no output block, so the converter starts unconfigured.
        writeConf("music_directory \"/srv/music\"\n");
        const auto tab = shownTab();
        // One card per scripted device, in the scripted order.
        QCOMPARE(
            test::rowNames(tab.get(), QStringLiteral("device-")),
            (QStringList{QStringLiteral("Modi 3"), QStringLiteral("HDMI 0"), QStringLiteral("Speakers")}));
        QVERIFY(!shown(tab.get(), QStringLiteral("noDevicesLabel")));
        const QWidget *dac = part(tab.get(), QStringLiteral("device-Modi 3"));
        const QWidget *hdmi = part(tab.get(), QStringLiteral("device-HDMI 0"));
        const QWidget *speakers = part(tab.get(), QStringLiteral("device-Speakers"));
        QCOMPARE(textOf(dac, QStringLiteral("deviceMaker")), QStringLiteral("Schiit"));
        QCOMPARE(part<SymbolLabel>(hdmi, QStringLiteral("deviceSymbol"))->symbol(), QStringLiteral("tv"));
        QCOMPARE(part<SymbolLabel>(speakers, QStringLiteral("deviceSymbol"))->symbol(),
                 QStringLiteral("laptopcomputer"));
        // Only the USB converter can be added or chosen for rate matching.
        QVERIFY(shown(dac, QStringLiteral("addToMpdConfButton")));
        // Neither HDMI nor the built-in output gets an add button or a configured label.
        for (const QWidget *other : {hdmi, speakers}) {
            QVERIFY(!part(other, QStringLiteral("addToMpdConfButton")));
            QVERIFY(!part(other, QStringLiteral("configuredLabel")));
        }
        const QComboBox *picker = part<QComboBox>(tab.get(), QStringLiteral("targetDacPicker"));
        // Disabled plus the converter, the only USB device.
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->itemText(1), QStringLiteral("Modi 3"));
        // Kept to show that adding to mpd.conf does not change what the running MPD reports.
        const QList<MPDClient::AudioOutput> outputsBefore = tab->outputs();

        test::click(dac, QStringLiteral("addToMpdConfButton"));
        QVERIFY(!tab->addError());
        // The block is read back from the file: named Modi 3, device set to the converter's uid,
        // mixer none, and dop set to yes.
        const MPDConf conf = MPDConfFile::detectFromMPDConf(privateCandidates());
        QVERIFY(conf.outputs.contains(output(QStringLiteral("Modi 3"), kDacUid, QStringLiteral("none"))));
        QVERIFY2(readConf().contains("dop             \"yes\""), readConf().constData());
        // The card is looked up again, as the earlier pointer may no longer be the card shown
        // after adding.
        dac = part(tab.get(), QStringLiteral("device-Modi 3"));
        QVERIFY(shown(dac, QStringLiteral("configuredLabel")));
        QVERIFY(!part(dac, QStringLiteral("addToMpdConfButton")));
        QVERIFY(tab->needsRestart());
        // The note may appear only after a moment; the direct way pinned in initTestCase makes it
        // name mpd --kill.
        QTRY_VERIFY_WITH_TIMEOUT(shown(tab.get(), QStringLiteral("restartNote")), test::kProcessWait);
        QVERIFY2(textOf(tab.get(), QStringLiteral("restartText")).contains(QStringLiteral("mpd --kill ")),
                 qPrintable(textOf(tab.get(), QStringLiteral("restartText"))));
        // MPD keeps its old outputs until it is restarted.
        QCOMPARE(tab->outputs(), outputsBefore);
        snapshot(*tab, QStringLiteral("audio-tab"));
    }

    void addingWithoutAConfigurationFileSaysSo()
    {
        // init deleted the file, so the add has nowhere to write.
        const auto tab = shownTab();
        test::click(part(tab.get(), QStringLiteral("device-Modi 3")), QStringLiteral("addToMpdConfButton"));
        QCOMPARE(tab->addError(), std::optional<QString>(QStringLiteral("mpd.conf not found")));
        QVERIFY(shown(tab.get(), QStringLiteral("addErrorLabel")));
        QCOMPARE(textOf(tab.get(), QStringLiteral("addErrorLabel")), QStringLiteral("mpd.conf not found"));
        QCOMPARE(part<TextLabel>(tab.get(), QStringLiteral("addErrorLabel"))->colorRole(), SystemColor::Red);
        QVERIFY(!tab->needsRestart());
        QVERIFY(!shown(tab.get(), QStringLiteral("restartNote")));
        // The add button stays, so the add can be tried again.
        QVERIFY(shown(tab.get(), QStringLiteral("addToMpdConfButton")));
    }

    void noDevicesLeavesOnlyDisabled()
    {
        // No devices at all: the tab says so and the picker holds only Disabled.
        m_hardware->setDevices({});
        const auto tab = shownTab();
        QVERIFY(shown(tab.get(), QStringLiteral("noDevicesLabel")));
        QCOMPARE(part<QComboBox>(tab.get(), QStringLiteral("targetDacPicker"))->count(), 1);
    }

    void choosingTheTargetDacStoresItsUid()
    {
        const auto tab = shownTab();
        QComboBox *picker = part<QComboBox>(tab.get(), QStringLiteral("targetDacPicker"));
        const SymbolLabel *symbol = part<SymbolLabel>(tab.get(), QStringLiteral("rateMatchingSymbol"));
        // No uid is stored at the start, so Disabled is chosen and no check line shows.
        QCOMPARE(picker->currentIndex(), 0);
        QVERIFY(!shown(tab.get(), QStringLiteral("rateMatchingCheck")));

        picker->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is sent by hand to reach the tab's handler.
        Q_EMIT picker->activated(1);
        QCOMPARE(AppSettings::shared()->sampleRateDeviceUID(), kDacUid);
        QVERIFY(shown(tab.get(), QStringLiteral("rateMatchingCheck")));
        QCOMPARE(textOf(tab.get(), QStringLiteral("rateMatchingDevice")),
                 QStringLiteral("Modi 3 \u2014 24bit / 96 kHz"));
        // The rate-matching symbol turns green with a target and returns to Secondary when
        // disabled.
        QCOMPARE(symbol->color(), SystemColors::color(SystemColor::Green, symbol->palette()));

        picker->setCurrentIndex(0);
        Q_EMIT picker->activated(0);
        QCOMPARE(AppSettings::shared()->sampleRateDeviceUID(), QString());
        QVERIFY(!shown(tab.get(), QStringLiteral("rateMatchingCheck")));
        QCOMPARE(symbol->color(), SystemColors::color(SystemColor::Secondary, symbol->palette()));

        // A converter that is no longer attached: nothing selected, no check line.
        AppSettings::shared()->setSampleRateDeviceUID(QStringLiteral("hw:CARD=Gone,DEV=0"));
        // The picker follows the stored setting; a uid of no listed device selects nothing.
        QCOMPARE(picker->currentIndex(), -1);
        QVERIFY(!shown(tab.get(), QStringLiteral("rateMatchingCheck")));
    }

    void attributesInKeyOrderAndTheSwitchSendsToggleoutput()
    {
        test::FakeMpd mpd;
        // MPD lists the attributes as dop, allowed_formats, mixer_type; the tab shows them sorted
        // by key.
        mpd.setReply(QStringLiteral("outputs"),
                     QByteArrayLiteral("outputid: 2\noutputname: DAC\nplugin: alsa\noutputenabled: 1\n"
                                       "attribute: dop=1\nattribute: allowed_formats=dsd64:=dop *:*:*\n"
                                       "attribute: mixer_type=none\nOK\n"));
        // Every toggle of output 2 is refused with an ACK.
        mpd.setReply(QStringLiteral("toggleoutput 2"),
                     QByteArrayLiteral("ACK [50@0] {toggleoutput} No such audio output\n"));
        test::useMpd(mpd);
        const auto tab = shownTab();
        QCOMPARE(textsNamed(tab.get(), QStringLiteral("attribute")),
                 (QStringList{QStringLiteral("allowed_formats: dsd64:=dop *:*:*"), QStringLiteral("dop: 1"),
                              QStringLiteral("mixer_type: none")}));
        QCOMPARE(textOf(tab.get(), QStringLiteral("pluginText")), QStringLiteral("alsa"));

        // A refused toggle still reloads the list.
        QSignalSpy toggled(tab.get(), &AudioOutputsTab::toggleFinished);
        clickSwitch(tab.get(), QStringLiteral("DAC"));
        QTRY_COMPARE_WITH_TIMEOUT(toggled.count(), 1, test::kProcessWait);
        // The commands run in order: the first listing, the refused toggle, then a second listing.
        QCOMPARE(mpd.allLines().filter(QRegularExpression(QStringLiteral("^(outputs|toggleoutput)"))),
                 (QStringList{QStringLiteral("outputs"), QStringLiteral("toggleoutput 2"),
                              QStringLiteral("outputs")}));
        // The reload still reports the output enabled, so the switch stays on.
        QVERIFY(switchOf(tab.get(), QStringLiteral("DAC"))->isChecked());
    }

    void refusedListingShowsNoOutputs()
    {
        test::FakeMpd mpd;
        // A refused listing shows the empty state, not the load error.
        mpd.setReply(QStringLiteral("outputs"),
                     QByteArrayLiteral("ACK [4@0] {outputs} you don't have permission\n"));
        test::useMpd(mpd);
        const auto tab = shownTab();
        QVERIFY(shown(tab.get(), QStringLiteral("noOutputsLabel")));
        QVERIFY(!shown(tab.get(), QStringLiteral("loadErrorLabel")));
    }

    void progressUntilTheFirstAnswer()
    {
        test::FakeMpd mpd;
        // The listing is never answered, so the tab stays loading.
        mpd.setReply(QStringLiteral("outputs"), test::FakeMpd::Reply::silence());
        test::useMpd(mpd);
        AudioOutputsTab tab(privateCandidates());
        tab.show();
        // Waits until the request is sent, so the checks below see the loading state rather than
        // the one before it.
        QTRY_COMPARE_WITH_TIMEOUT(mpd.allLines().count(QStringLiteral("outputs")), 1, test::kProcessWait);
        QVERIFY(tab.isLoading());
        QVERIFY(shown(&tab, QStringLiteral("outputsProgress")));
        QVERIFY(!shown(&tab, QStringLiteral("noOutputsLabel")));
        QVERIFY(!shown(&tab, QStringLiteral("loadErrorLabel")));
    }

    void realMpdOutputsAndTheirSwitches()
    {
        const auto tab = shownTab();
        // The real MPD reports two outputs, Null and then FIFO with id 1, FIFO enabled at the
        // start.
        QCOMPARE(test::rowNames(tab.get(), QStringLiteral("output-")),
                 (QStringList{QStringLiteral("Null"), QStringLiteral("FIFO")}));
        QCOMPARE(textOf(part(tab.get(), QStringLiteral("output-Null")), QStringLiteral("pluginText")),
                 QStringLiteral("null"));
        QCOMPARE(textOf(part(tab.get(), QStringLiteral("output-FIFO")), QStringLiteral("pluginText")),
                 QStringLiteral("fifo"));
        QVERIFY(!shown(tab.get(), QStringLiteral("outputsProgress")));
        QCOMPARE(tab->outputs().at(1).id, 1);
        QVERIFY(switchOf(tab.get(), QStringLiteral("FIFO"))->isChecked());

        // The FIFO's switch turns output 1 off, and the list shows what MPD then reports.
        QSignalSpy toggled(tab.get(), &AudioOutputsTab::toggleFinished);
        clickSwitch(tab.get(), QStringLiteral("FIFO"));
        QTRY_COMPARE_WITH_TIMEOUT(toggled.count(), 1, test::kProcessWait);
        // mpdOutputs asks MPD itself, so the tab is compared with its actual state.
        QVERIFY(!mpdOutputs().at(1).enabled);
        QCOMPARE(tab->outputs(), mpdOutputs());
        QVERIFY(!switchOf(tab.get(), QStringLiteral("FIFO"))->isChecked());

        // Two quick turns: the list ends in the state MPD reports.
        SwitchToggle *fifo = switchOf(tab.get(), QStringLiteral("FIFO"));
        fifo->click();
        fifo->click();
        // The count reaches three: one from the first toggle plus one for each quick click.
        QTRY_COMPARE_WITH_TIMEOUT(toggled.count(), 3, test::kProcessWait);
        QCOMPARE(tab->outputs(), mpdOutputs());
        QCOMPARE(switchOf(tab.get(), QStringLiteral("FIFO"))->isChecked(), mpdOutputs().at(1).enabled);
        // MPD lives for the whole class, so output 1 is turned back on for later tests.
        m_mpd->command(QStringLiteral("enableoutput 1"));
    }

    void mpdGoneAndBack()
    {
        const auto tab = shownTab();
        QVERIFY(!tab->outputs().isEmpty());
        // With MPD stopped, hiding and showing the tab reloads the outputs, and that load fails to
        // connect.
        m_mpd->stop();
        QSignalSpy loaded(tab.get(), &AudioOutputsTab::outputsLoadFinished);
        tab->hide();
        tab->show();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), test::kProcessWait);
        QVERIFY2(textOf(tab.get(), QStringLiteral("loadErrorLabel"))
                     .startsWith(QStringLiteral("Cannot connect to MPD: ")),
                 qPrintable(textOf(tab.get(), QStringLiteral("loadErrorLabel"))));
        QVERIFY(shown(tab.get(), QStringLiteral("loadErrorLabel")));
        // On failure the rows are cleared while outputs() keeps the last reading; the device cards
        // come from the hardware layer and stay.
        QVERIFY(test::rowNames(tab.get(), QStringLiteral("output-")).isEmpty());
        QVERIFY(!tab->outputs().isEmpty()); // the last reading is kept
        QCOMPARE(test::rowNames(tab.get(), QStringLiteral("device-")).size(), 3);

        QVERIFY2(m_mpd->restart(), qPrintable(m_mpd->startError()));
        QSignalSpy toggled(tab.get(), &AudioOutputsTab::toggleFinished);
        // A toggle after the restart reconnects and clears the load error; it turns FIFO off,
        // hence the enableoutput below.
        tab->toggleOutput(1);
        QTRY_COMPARE_WITH_TIMEOUT(toggled.count(), 1, test::kProcessWait);
        QVERIFY(!tab->loadError());
        QVERIFY(!shown(tab.get(), QStringLiteral("loadErrorLabel")));
        QCOMPARE(tab->outputs(), mpdOutputs());
        QCOMPARE(test::rowNames(tab.get(), QStringLiteral("output-")),
                 (QStringList{QStringLiteral("Null"), QStringLiteral("FIFO")}));
        m_mpd->command(QStringLiteral("enableoutput 1"));
    }

    void windowShowsTheTab()
    {
        writeConf("music_directory \"/srv/music\"\n");
        // The settings window hosts the tab; making it current before show lets it load as the
        // shown page.
        SettingsView view;
        QSignalSpy loaded(view.audioTab(), &AudioOutputsTab::outputsLoadFinished);
        view.setCurrentWidget(view.audioTab());
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), test::kProcessWait);
        QTRY_COMPARE(test::rowNames(view.audioTab(), QStringLiteral("device-")).size(), 3);
        snapshot(view, QStringLiteral("settings-audio"));
    }
};

QUENLARK_TEST_MAIN(AudioOutputsTest)
#include "tst_audiooutputs.moc"
