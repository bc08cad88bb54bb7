/*
 * Checks SignalPath's display helpers: how MPD audio format strings become readable text, how the
 * MPD stage is described, whether the first enabled output counts as bit-perfect, and which colour
 * and tooltip the status dot gets. Each data slot puts one struct per row into a single column, so
 * a row's inputs and expected result travel together, and the matching slot fetches the struct and
 * compares. The helpers output() and configured() build MPD-reported outputs and parsed
 * configuration blocks, filling only the fields these cases vary. The last case writes an MPD
 * configuration file to the installed path and checks that it is read for a loopback host and
 * ignored for a remote one.
 */
#include "audio/SignalPath.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Output = MPDClient::AudioOutput;
using Configured = QList<MPDOutput>;

// Every output gets id 0; the rows tell outputs apart only by their order, name, plugin, enabled
// flag and attributes.
Output output(const QString &name, const QString &plugin, bool enabled,
              const QMap<QString, QString> &attributes = {})
{
    return Output{0, name, plugin, enabled, attributes};
}

// The type is always alsa. A mixerType of std::nullopt stands for a block with no mixer_type line,
// which is judged differently from an explicit "none".
MPDOutput configured(const QString &name, std::optional<QString> mixerType)
{
    MPDOutput block;
    block.name = name;
    block.type = QStringLiteral("alsa");
    block.mixerType = mixerType;
    return block;
}

// MPD's ALSA outputs report these attributes and never a mixer.
const QMap<QString, QString> kAlsaAttributes{{QStringLiteral("allowed_formats"), QString()},
                                             {QStringLiteral("dop"), QStringLiteral("0")}};

// Shared by originText and rateMatchLabel: a format string from MPD and the text expected for it.
struct TextRow {
    QString input;
    QString expected;
};

// The outputs as MPD reports them, the blocks parsed from the configuration file, and the expected
// verdict and description.
struct OutputRow {
    QList<Output> outputs;
    Configured configured;
    bool bitperfect;
    QString description; // of the first enabled output; empty when there is none
};

// Only the tooltip's inputs differ from the colour's: helpText sees sampleRateMatched and
// bitperfect, while signalColor also sees the connection and play state.
struct DotRow {
    SignalPathState state;
    bool bitperfect;
    SystemColor color;
    QString tooltip;
};

// A connected, playing state; the paused and offline rows start from this and change one field.
SignalPathState playing(bool matched = false)
{
    SignalPathState state;
    state.connected = true;
    state.state = QStringLiteral("play");
    state.sampleRateMatched = matched;
    return state;
}

} // namespace

// Required so QTest::addColumn and QFETCH can carry these structs as column values.
Q_DECLARE_METATYPE(TextRow)
Q_DECLARE_METATYPE(OutputRow)
Q_DECLARE_METATYPE(DotRow)

class SignalPathTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rate is divided by 1000 and printed without trailing zeros (44100 gives 44.1 kHz, 96000
    // gives 96 kHz). One channel is called mono, two stereo, and any other count "N ch". Input
    // that cannot be read is returned as it came.
    void originText_data()
    {
        QTest::addColumn<TextRow>("row");
        // An empty string gets the placeholder rather than being echoed back empty.
        QTest::newRow("empty") << TextRow{QString(), QStringLiteral("---")};
        QTest::newRow("one field unchanged") << TextRow{QStringLiteral("44100"), QStringLiteral("44100")};
        QTest::newRow("unreadable rate unchanged")
            << TextRow{QStringLiteral("abc:def"), QStringLiteral("abc:def")};
        // A rate must be a whole number; 44100.5 leaves the whole string untouched.
        QTest::newRow("rate with a fraction unchanged")
            << TextRow{QStringLiteral("44100.5:16:2"), QStringLiteral("44100.5:16:2")};
        QTest::newRow("CD") << TextRow{QStringLiteral("44100:16:2"),
                                       QStringLiteral("44.1 kHz / 16 bit / stereo")};
        QTest::newRow("hi-res") << TextRow{QStringLiteral("96000:24:2"),
                                           QStringLiteral("96 kHz / 24 bit / stereo")};
        QTest::newRow("six channels")
            << TextRow{QStringLiteral("192000:32:6"), QStringLiteral("192 kHz / 32 bit / 6 ch")};
        QTest::newRow("mono") << TextRow{QStringLiteral("44100:24:1"),
                                         QStringLiteral("44.1 kHz / 24 bit / mono")};
        QTest::newRow("88.2 kHz") << TextRow{QStringLiteral("88200:24:2"),
                                             QStringLiteral("88.2 kHz / 24 bit / stereo")};
        // The bits field is shown as given even when it is not a number, as with "f" for float
        // samples.
        QTest::newRow("float samples")
            << TextRow{QStringLiteral("48000:f:2"), QStringLiteral("48 kHz / f bit / stereo")};
        // With only two fields, the second is read as the channel count and the missing depth
        // shows as "?".
        QTest::newRow("no bits") << TextRow{QStringLiteral("48000:2"),
                                            QStringLiteral("48 kHz / ? bit / stereo")};
        QTest::newRow("DSD") << TextRow{QStringLiteral("dsd64:2"), QStringLiteral("DSD 64 stereo")};
        // With three DSD fields, the last one gives the channels: "dsd128:1:2" shows as stereo.
        QTest::newRow("DSD with three fields")
            << TextRow{QStringLiteral("dsd128:1:2"), QStringLiteral("DSD 128 stereo")};
        // Only the lower-case "dsd" prefix is recognised here, unlike in matchedRateLabel.
        QTest::newRow("upper-case DSD unchanged")
            << TextRow{QStringLiteral("DSD128:2"), QStringLiteral("DSD128:2")};
    }
    void originText()
    {
        QFETCH(TextRow, row);
        QCOMPARE(SignalPath::sourceDescription(row.input), row.expected);
    }

    // A bitrate of "0" is dropped rather than shown as "0 kbps", and the flag alone picks between
    // the two processing phrases.
    void mpdText()
    {
        QCOMPARE(SignalPath::mpdDescription(QStringLiteral("1411"), true),
                 QStringLiteral("1411 kbps · No processing"));
        QCOMPARE(SignalPath::mpdDescription(QStringLiteral("0"), true), QStringLiteral("No processing"));
        QCOMPARE(SignalPath::mpdDescription(QString(), false), QStringLiteral("Active processing"));
    }

    // The DSD prefix is matched in either case here. "dsd" without a multiple falls back to the
    // matched PCM rate.
    void rateMatchLabel_data()
    {
        QTest::addColumn<TextRow>("row");
        QTest::newRow("PCM shows the matched rate")
            << TextRow{QStringLiteral("96000:24:2"), QStringLiteral("96 kHz")};
        QTest::newRow("DSD shows its multiple")
            << TextRow{QStringLiteral("dsd128:2"), QStringLiteral("DSD128 (DoP)")};
        QTest::newRow("upper-case DSD too")
            << TextRow{QStringLiteral("DSD128:2"), QStringLiteral("DSD128 (DoP)")};
        QTest::newRow("DSD without a number") << TextRow{QStringLiteral("dsd:2"), QStringLiteral("96 kHz")};
    }
    void rateMatchLabel()
    {
        QFETCH(TextRow, row);
        // Every row passes 96000 as the device's matched rate, which is what the PCM rows print.
        QCOMPARE(SignalPath::matchedRateLabel(row.input, 96000), row.expected);
    }

    // Only a mixer_type of "none" proves bit-perfect playback. An attribute reported by MPD wins
    // over the configuration, configuration blocks are matched to outputs by name, and only the
    // first enabled output is judged.
    void bitperfectJudgement_data()
    {
        QTest::addColumn<OutputRow>("row");
        const QString none = QStringLiteral("none");
        // DoP shows in the description but does not affect the verdict; the next row, with DoP
        // alone, is not bit-perfect.
        QTest::newRow("mixer none and DoP reported")
            << OutputRow{{output("DAC", "alsa", true, {{"mixer_type", none}, {"dop", "yes"}})},
                         {},
                         true,
                         QStringLiteral("ALSA · no mixer · DoP")};
        QTest::newRow("only DoP reported, no configuration") << OutputRow{
            {output("DAC", "alsa", true, {{"dop", "1"}})}, {}, false, QStringLiteral("ALSA · DoP")};
        QTest::newRow("software mixer reported")
            << OutputRow{{output("DAC", "alsa", true, {{"mixer_type", "software"}})},
                         {},
                         false,
                         QStringLiteral("ALSA · mixer: software")};
        // Without attributes the description falls back to the plugin name in upper case.
        QTest::newRow("no attributes is not proof")
            << OutputRow{{output("Null", "null", true)}, {}, false, QStringLiteral("NULL")};
        QTest::newRow("ALSA output configured without a mixer")
            << OutputRow{{output("DAC", "alsa", true, kAlsaAttributes)},
                         {configured("DAC", none)},
                         true,
                         QStringLiteral("ALSA · no mixer")};
        QTest::newRow("ALSA output configured with a hardware mixer")
            << OutputRow{{output("DAC", "alsa", true, kAlsaAttributes)},
                         {configured("DAC", QStringLiteral("hardware"))},
                         false,
                         QStringLiteral("ALSA · mixer: hardware")};
        // A block with no mixer_type line is not taken to mean "none", so the verdict stays false.
        QTest::newRow("ALSA output configured with no mixer line")
            << OutputRow{{output("DAC", "alsa", true, kAlsaAttributes)},
                         {configured("DAC", std::nullopt)},
                         false,
                         QStringLiteral("ALSA")};
        QTest::newRow("a reported mixer wins over the configuration")
            << OutputRow{{output("DAC", "alsa", true, {{"mixer_type", "software"}})},
                         {configured("DAC", none)},
                         false,
                         QStringLiteral("ALSA · mixer: software")};
        QTest::newRow("configuration of another output's name is not used")
            << OutputRow{{output("DAC", "alsa", true, kAlsaAttributes)},
                         {configured("Speakers", none)},
                         false,
                         QStringLiteral("ALSA")};
        // The disabled first output's software mixer and the later pipewire output's software
        // mixer are both ignored; only "DAC" decides.
        QTest::newRow("only the first enabled output counts")
            << OutputRow{{output("Off", "alsa", false, {{"mixer_type", "software"}}),
                          output("DAC", "alsa", true, {{"mixer_type", none}}),
                          output("Other", "pipewire", true, {{"mixer_type", "software"}})},
                         {},
                         true,
                         QStringLiteral("ALSA · no mixer")};
        // firstEnabledOutput finds nothing here, so the description compared is an empty string.
        QTest::newRow("no enabled output")
            << OutputRow{{output("DAC", "alsa", false, {{"mixer_type", none}})}, {}, false, {}};
    }
    void bitperfectJudgement()
    {
        QFETCH(OutputRow, row);
        QCOMPARE(SignalPath::isBitperfect(row.outputs, row.configured), row.bitperfect);
        const std::optional<Output> first = SignalPath::firstEnabledOutput(row.outputs);
        // The description is only built when there is an enabled output; otherwise an empty string
        // stands in for the comparison.
        QCOMPARE(first ? SignalPath::outputDescription(*first, row.configured) : QString(), row.description);
    }

    void dotColourAndTooltip_data()
    {
        QTest::addColumn<DotRow>("row");
        SignalPathState paused = playing(true);
        paused.state = QStringLiteral("pause");
        SignalPathState offline = playing();
        offline.connected = false;
        // Green needs both flags, cyan means bit-perfect only, and purple covers the rest while
        // playing. Paused or disconnected gives gray whatever the flags are.
        QTest::newRow("rate-matched and bit-perfect")
            << DotRow{playing(true), true, SystemColor::Green, "Bitperfect · Rate matched"};
        QTest::newRow("bit-perfect") << DotRow{playing(), true, SystemColor::Cyan, "Bitperfect"};
        QTest::newRow("rate-matched only")
            << DotRow{playing(true), false, SystemColor::Purple, "Signal path"};
        QTest::newRow("processed") << DotRow{playing(), false, SystemColor::Purple, "Signal path"};
        // The tooltip is unchanged while paused, because helpText does not see the play state.
        QTest::newRow("paused keeps the tooltip")
            << DotRow{paused, true, SystemColor::Gray, "Bitperfect · Rate matched"};
        QTest::newRow("not connected") << DotRow{offline, true, SystemColor::Gray, "Bitperfect"};
    }
    void dotColourAndTooltip()
    {
        QFETCH(DotRow, row);
        QCOMPARE(SignalPath::signalColor(row.state, row.bitperfect), row.color);
        QCOMPARE(SignalPath::helpText(row.state.sampleRateMatched, row.bitperfect), row.tooltip);
    }

    // The file holds one ALSA output named DAC with mixer_type "none". mkpath runs first so the
    // open succeeds even when the test environment has no folder yet, and Truncate removes any
    // earlier contents.
    void configurationIsReadOnlyForThisMachine()
    {
        const QString confPath = MPDConfFile::installedMPDConfPath();
        QDir().mkpath(QFileInfo(confPath).absolutePath());
        QFile conf(confPath);
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write("music_directory \"/music\"\naudio_output {\n type \"alsa\"\n name \"DAC\"\n mixer_type "
                   "\"none\"\n}\n");
        conf.close();
        // A loopback MPD host means MPD runs on this machine, so its installed configuration
        // applies.
        AppSettings::shared()->setMpdHost(QStringLiteral("::1"));
        QCOMPARE(SignalPath::configuredOutputs(), Configured({configured("DAC", QStringLiteral("none"))}));
        // With a remote host, the local file describes some other MPD, and no blocks are returned.
        AppSettings::shared()->setMpdHost(QStringLiteral("music-server.lan"));
        QVERIFY(SignalPath::configuredOutputs().isEmpty());
    }
};

QUENLARK_TEST_MAIN(SignalPathTest)
#include "tst_signalpath.moc"
