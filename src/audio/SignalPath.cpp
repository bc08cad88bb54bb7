/*
 * Turns the player state and MPD's outputs into the indicator's colour, help text and per-stage
 * descriptions. Bit-perfectness is judged on the first enabled output via mixerType. That combines
 * the mixer MPD reports with the mixer type of the same-named block in the local configuration
 * file, read only when MPD runs here. The format strings are split on ':' and read field by field,
 * with the raw text returned when a field cannot be read.
 */
#include "audio/SignalPath.h"

#include "audio/AudioDevices.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"
#include "core/MpdHost.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The separator shared by mpdDescription and outputDescription.
const QString kJoin = QStringLiteral(" · ");

// A decimal integer with an optional sign and nothing else.
std::optional<qint64> strictInteger(const QString &text)
{
    // Rejects blanks, decimals and empty text; toLongLong can still fail on an over-long number,
    // which also yields none.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

namespace SignalPath {

QList<MPDOutput> configuredOutputs()
{
    // A configuration file on this machine would describe another MPD, so a remote host gets no
    // configured outputs.
    if (!MpdHost::isThisMachine(AppSettings::shared()->mpdHost()))
        return {};
    return MPDConfFile::detectFromMPDConf().outputs;
}

std::optional<QString> mixerType(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured)
{
    // A reported mixer_type wins over the configuration file, even when the two disagree.
    const auto reported = output.attributes.constFind(QStringLiteral("mixer_type"));
    if (reported != output.attributes.constEnd())
        return *reported;
    for (const MPDOutput &block : configured) {
        // The first configuration block with the output's exact name decides.
        if (block.name == output.name)
            return block.mixerType;
    }
    return std::nullopt;
}

std::optional<MPDClient::AudioOutput> firstEnabledOutput(const QList<MPDClient::AudioOutput> &outputs)
{
    for (const MPDClient::AudioOutput &output : outputs) {
        if (output.enabled)
            return output;
    }
    return std::nullopt;
}

bool isBitperfect(const QList<MPDClient::AudioOutput> &outputs, const QList<MPDOutput> &configured)
{
    const std::optional<MPDClient::AudioOutput> output = firstEnabledOutput(outputs);
    // An unknown mixer (none) compares unequal to "none", so it never counts as bit-perfect.
    return output && mixerType(*output, configured) == QLatin1String("none");
}

SystemColor signalColor(const SignalPathState &state, bool bitperfect)
{
    // Paused and stopped states are both gray.
    if (!state.connected || state.state != QLatin1String("play"))
        return SystemColor::Gray;
    if (state.sampleRateMatched && bitperfect)
        return SystemColor::Green;
    return bitperfect ? SystemColor::Cyan : SystemColor::Purple;
}

QString helpText(bool sampleRateMatched, bool bitperfect)
{
    if (sampleRateMatched && bitperfect)
        return QStringLiteral("Bitperfect · Rate matched");
    return bitperfect ? QStringLiteral("Bitperfect") : QStringLiteral("Signal path");
}

QString channelLabel(const QString &channels)
{
    if (channels == QLatin1String("1"))
        return QStringLiteral("mono");
    if (channels == QLatin1String("2"))
        return QStringLiteral("stereo");
    return channels + QStringLiteral(" ch");
}

QString sourceDescription(const QString &audioFormat)
{
    if (audioFormat.isEmpty())
        return QStringLiteral("---");
    const QStringList fields = audioFormat.split(u':', Qt::SkipEmptyParts);
    // A single field, such as "44100", is shown verbatim.
    if (fields.size() < 2)
        return audioFormat;
    if (fields[0].startsWith(QLatin1String("dsd"))) {
        // "dsd64:2" has two fields, so channels is fields[1]: "DSD 64 stereo".
        const QString &channels = fields.size() >= 3 ? fields[2] : fields[1];
        return QStringLiteral("DSD ") + fields[0].mid(3) + u' ' + channelLabel(channels);
    }
    const std::optional<qint64> rate = strictInteger(fields[0]);
    if (!rate)
        return audioFormat;
    const double khz = double(*rate) / 1000.0;
    // "44100:16:2" gives 44.1, not whole, so "44.1 kHz / 16 bit / stereo"; "96000:24:2" gives "96
    // kHz".
    const QString rateText = QString::asprintf(khz == std::floor(khz) ? "%.0f kHz" : "%.1f kHz", khz);
    // With only two fields ("48000:2") the bit depth is shown as "?" and the second field is read
    // as channels.
    const QString bits = fields.size() >= 3 ? fields[1] : QStringLiteral("?");
    const QString &channels = fields.size() >= 3 ? fields[2] : fields[1];
    return rateText + QStringLiteral(" / ") + bits + QStringLiteral(" bit / ") + channelLabel(channels);
}

QString mpdDescription(const QString &bitrate, bool bitperfect)
{
    QStringList parts;
    // A bitrate of "0" is left out, leaving only the processing part.
    if (!bitrate.isEmpty() && bitrate != QLatin1String("0"))
        parts << bitrate + QStringLiteral(" kbps");
    parts << (bitperfect ? QStringLiteral("No processing") : QStringLiteral("Active processing"));
    return parts.join(kJoin);
}

QString matchedRateLabel(const QString &audioFormat, double matchedSampleRate)
{
    const QString lowered = audioFormat.toLower();
    if (lowered.startsWith(QLatin1String("dsd"))) {
        // "DSD128:2" is lowered and gives "DSD128 (DoP)"; a multiple that is not an integer falls
        // back to the numeric rate.
        const QString multiple = lowered.section(u':', 0, 0).mid(3);
        if (const std::optional<qint64> n = strictInteger(multiple))
            return QStringLiteral("DSD%1 (DoP)").arg(*n);
    }
    return AudioDevices::formatRate(matchedSampleRate);
}

QString outputDescription(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured)
{
    // The plugin name always comes first; the mixer part appears only when its type is known.
    QStringList parts{output.plugin.toUpper()};
    if (const std::optional<QString> mixer = mixerType(output, configured)) {
        parts << (*mixer == QLatin1String("none") ? QStringLiteral("no mixer")
                                                  : QStringLiteral("mixer: ") + *mixer);
    }
    const QString dop = output.attributes.value(QStringLiteral("dop"));
    if (dop == QLatin1String("1") || dop == QLatin1String("yes"))
        parts << QStringLiteral("DoP");
    return parts.join(kJoin);
}

} // namespace SignalPath
