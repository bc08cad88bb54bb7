/*
 * Turns the records AudioHardware::shared() reports into AudioDeviceInfo values, and passes
 * sample-rate requests through to the same hardware object. listOutputDevices drops devices with
 * no output channels, builds each remaining one with describe, then drops one-channel virtual
 * devices. describe copies the plain fields, formats each rate range with formatRate, and fills
 * bit depths through describeOutputStream. The lookups by UID or name, the conflict check and the
 * rate calls each query the hardware again, so no state is shared between calls.
 */
#include "audio/AudioDevices.h"

#include "core/Diagnostics.h"
#include "platform/AudioHardware.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Device = AudioHardware::Device;

// A range with equal ends is a single rate: {44100, 44100} gives "44.1 kHz", while {44100, 192000}
// gives "44.1 kHz–192 kHz" joined by an en dash.
QString rangeText(const AudioHardware::RateRange &range)
{
    if (range.minimum == range.maximum)
        return AudioDevices::formatRate(range.minimum);
    return AudioDevices::formatRate(range.minimum) + QStringLiteral("–") +
           AudioDevices::formatRate(range.maximum);
}

// A double as a log line shows it: "96000.0", "44100.5".
QString decimalText(double value)
{
    // The shortest text that reads back as the same value; 96000 comes out as "96000" and gets
    // ".0" added, while exponent forms and non-finite values are left as they are.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Without a current format, the depth stays 0 and currentFormat stays empty. Without available
// formats, the depth list holds only that current depth and maxSampleRate stays 0.
void describeOutputStream(const Device &device, AudioDeviceInfo &info)
{
    if (device.currentFormat) {
        info.currentBitDepth = device.currentFormat->bitsPerChannel;
        info.currentFormat = QStringLiteral("%1bit / %2")
                                 .arg(info.currentBitDepth)
                                 .arg(AudioDevices::formatRate(device.currentFormat->sampleRate));
    }
    if (!device.availableFormats) {
        info.supportedBitDepths = {info.currentBitDepth};
        return;
    }
    // The set sorts and removes duplicates, which gives the ascending, distinct list the field
    // requires: formats at 24, 16 and 24 bits give {16, 24}.
    std::set<int> depths;
    for (const AudioHardware::StreamFormat &format : *device.availableFormats) {
        depths.insert(format.bitsPerChannel);
        info.maxSampleRate = std::max(info.maxSampleRate, format.sampleRate);
    }
    info.supportedBitDepths = QList<int>(depths.cbegin(), depths.cend());
}

AudioDeviceInfo describe(const Device &device)
{
    AudioDeviceInfo info;
    info.id = device.id;
    info.name = device.name;
    info.manufacturer = device.manufacturer;
    // Because an empty transport becomes "Unknown" here, the "Virtual" check in listOutputDevices
    // never drops a device whose transport could not be read.
    info.transport = device.transport.isEmpty() ? QStringLiteral("Unknown") : device.transport;
    info.outputChannels = device.outputChannels;
    info.currentSampleRate = device.nominalSampleRate;
    for (const AudioHardware::RateRange &range : device.availableSampleRates)
        info.supportedSampleRates.append(rangeText(range));
    info.uid = device.uid;
    describeOutputStream(device, info);
    return info;
}

} // namespace

QList<AudioDeviceInfo> AudioDevices::listOutputDevices()
{
    QList<AudioDeviceInfo> result;
    for (const Device &device : AudioHardware::shared()->devices()) {
        if (device.outputChannels <= 0)
            continue;
        AudioDeviceInfo info = describe(device);
        if (info.transport == QLatin1String("Virtual") && info.outputChannels == 1)
            continue;
        result.append(info);
    }
    return result;
}

std::optional<quint32> AudioDevices::device(const QString &uid)
{
    // Searches the filtered list, so the UID of a device that listOutputDevices leaves out gives
    // no id.
    for (const AudioDeviceInfo &info : listOutputDevices()) {
        if (info.uid == uid)
            return info.id;
    }
    return std::nullopt;
}

std::optional<QString> AudioDevices::outputDeviceUID(const QString &name)
{
    // Scans the raw device list in system order and the first match wins; this can return a
    // one-channel virtual device that listOutputDevices hides.
    for (const Device &device : AudioHardware::shared()->devices()) {
        if (device.name == name && device.outputChannels > 0)
            return device.uid;
    }
    return std::nullopt;
}

bool AudioDevices::hasNameConflict(const QString &name)
{
    const QList<Device> devices = AudioHardware::shared()->devices();
    const auto count =
        std::count_if(devices.cbegin(), devices.cend(), [&](const Device &d) { return d.name == name; });
    return count > 1;
}

std::optional<std::pair<QString, quint32>> AudioDevices::createOutputAggregate(const QString &deviceName)
{
    // Either way the result is none: an unknown name returns early, and a known name only writes
    // the log line.
    const std::optional<QString> uid = outputDeviceUID(deviceName);
    if (!uid)
        return std::nullopt;
    Diagnostics::write(QStringLiteral("[ALSA] No aggregate made for %1: MPD reaches it by its ALSA name %2")
                           .arg(deviceName, *uid));
    return std::nullopt;
}

OutputDevices &AudioDevices::outputDevices()
{
    struct SystemOutputs final : OutputDevices {
        bool hasNameConflict(const QString &name) override { return AudioDevices::hasNameConflict(name); }
        std::optional<std::pair<QString, quint32>> createOutputAggregate(const QString &deviceName) override
        {
            return AudioDevices::createOutputAggregate(deviceName);
        }
    };
    // A function-local static, built once on first call and kept until exit, so every caller gets
    // the same object.
    static SystemOutputs outputs;
    return outputs;
}

bool AudioDevices::setDeviceSampleRate(quint32 id, double rate)
{
    const std::shared_ptr<AudioHardware> hardware = AudioHardware::shared();
    // A device already within 1 Hz is left alone: running at 44100 and asked for 44100.5, it
    // returns true with no request made.
    if (std::abs(hardware->nominalSampleRate(id) - rate) <= 1)
        return true;
    const AudioHardware::RateResult result = hardware->setNominalSampleRate(id, rate);
    // Set succeeds, and NotSettable logs its own line. Failed falls through to the log below,
    // which includes the hardware's status text.
    switch (result.outcome) {
    case AudioHardware::RateOutcome::Set:
        return true;
    case AudioHardware::RateOutcome::NotSettable:
        Diagnostics::write(QStringLiteral("[ALSA] Sample rate not settable on device %1").arg(id));
        return false;
    case AudioHardware::RateOutcome::Failed:
        break;
    }
    Diagnostics::write(QStringLiteral("[PipeWire] Failed to set sample rate %1 on device %2: %3")
                           .arg(decimalText(rate))
                           .arg(id)
                           .arg(result.status));
    return false;
}

double AudioDevices::currentSampleRate(quint32 id)
{
    return AudioHardware::shared()->nominalSampleRate(id);
}

void AudioDevices::releaseSampleRate()
{
    AudioHardware::shared()->releaseSampleRate();
}

QString AudioDevices::formatRate(double hz)
{
    if (!std::isfinite(hz))
        return QStringLiteral("0 Hz");
    // 44100 gives "44.1 kHz" and 48000 gives "48 kHz". A value below 1000 is cut to whole hertz
    // (999.7 gives "999 Hz"). The max with -1e15 keeps a large negative value within qint64.
    if (hz >= 1000) {
        const double k = hz / 1000;
        if (k != std::floor(k))
            return QString::asprintf("%.1f kHz", k);
        return QString::number(k, 'f', 0) + QStringLiteral(" kHz");
    }
    return QStringLiteral("%1 Hz").arg(qint64(std::max(hz, -1e15)));
}

QString AudioDevices::qualityTier(const AudioDeviceInfo &device)
{
    // The highest available rate decides, and the current rate is used only when that is 0. The
    // thresholds are tested from the top down: a maximum of 192000 gives "Hi-Res", and 44100 gives
    // "CD".
    const double rate = device.maxSampleRate > 0 ? device.maxSampleRate : device.currentSampleRate;
    if (rate >= 705600)
        return QStringLiteral("DSD512");
    if (rate >= 384000)
        return QStringLiteral("DSD / DXD");
    if (rate >= 96000)
        return QStringLiteral("Hi-Res");
    if (rate >= 48000)
        return QStringLiteral("CD+");
    return QStringLiteral("CD");
}
