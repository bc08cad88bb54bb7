/*
 * Lists the ALSA playback and capture devices and reports or requests their sample rates.
 * devices() walks the cards, reads each card's identity through its control handle and sysfs,
 * enumerates its PCM device numbers and describes each one. Capture devices get a channel count;
 * playback devices get their running format from /proc and what a brief non-blocking open of the
 * hardware accepts. Each device is named by an id that packs its card and device numbers, which
 * nominalSampleRate and setNominalSampleRate unpack again. A rate request goes to PipeWireClock
 * when PipeWire runs; otherwise it only checks the rates the device offers.
 */
#include "platform/AlsaAudioHardware.h"

#include "platform/PipeWireClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace {

// The rates worth offering a listener; ALSA reports a span, and these are the rates music comes in.
constexpr unsigned StandardRates[] = {8000,  11025, 16000,  22050,  32000,  44100,  48000,  64000,
                                      88200, 96000, 176400, 192000, 352800, 384000, 705600, 768000};

quint32 makeId(int card, int device)
{
    // Card in the upper 16 bits, device in the lower 16: card 1, device 3 gives 0x00010003; only
    // the device's low 16 bits are kept.
    return (quint32(card) << 16) | quint32(device & 0xffff);
}
int cardOf(quint32 id)
{
    // Inverse of makeId: 0x00010003 gives card 1.
    return int(id >> 16);
}
int deviceOf(quint32 id)
{
    // 0x00010003 gives device 3.
    return int(id & 0xffff);
}

QString uidFor(const QString &cardId, int device)
{
    // Names the card by its id text rather than its number: card id "USB" and device 2 give
    // "hw:CARD=USB,DEV=2".
    return QStringLiteral("hw:CARD=%1,DEV=%2").arg(cardId).arg(device);
}

QString readSysText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimmed so the newline that sysfs files end with is dropped; a file that cannot be opened
    // gives the empty text.
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The running format of the first open sub-stream of a playback device, from /proc.
std::optional<AlsaAudioHardware::RunningFormat> runningFormat(int card, int device)
{
    // The "p" suffix picks the playback side of the PCM device.
    const QDir pcm(QStringLiteral("/proc/asound/card%1/pcm%2p").arg(card).arg(device));
    // Sub-streams are read in name order, and the first whose hw_params parses wins; a closed one
    // gives none and the next is tried.
    const QStringList subs = pcm.entryList({QStringLiteral("sub*")}, QDir::Dirs, QDir::Name);
    for (const QString &sub : subs) {
        QFile file(pcm.filePath(sub + QStringLiteral("/hw_params")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (auto format = AlsaAudioHardware::parseRunningFormat(file.readAll()))
            return format;
    }
    // No sub-stream is running, or the folder does not exist.
    return std::nullopt;
}

// What a brief open found: the maximum channel count, each standard rate the hardware takes as a
// one-point range, and each linear or float format with the highest rate it allows.
struct Probe {
    int channels = 0;
    QList<AudioHardware::RateRange> rates;
    QList<AudioHardware::StreamFormat> formats;
};

// Opens the device for a moment to read what its hardware accepts; none when it cannot be opened
// (held by another program, or gone).
std::optional<Probe> probe(const QString &uid, snd_pcm_stream_t stream)
{
    snd_pcm_t *pcm = nullptr;
    // Non-blocking, so opening a device that is busy fails at once instead of waiting for it.
    if (snd_pcm_open(&pcm, uid.toUtf8().constData(), stream, SND_PCM_NONBLOCK) < 0)
        return std::nullopt;
    std::optional<Probe> result;
    snd_pcm_hw_params_t *params = nullptr;
    snd_pcm_hw_params_t *narrowed = nullptr;
    // snd_pcm_hw_params_any fills params with the whole space the hardware allows; the test calls
    // below query it without narrowing it.
    if (snd_pcm_hw_params_malloc(&params) == 0 && snd_pcm_hw_params_malloc(&narrowed) == 0 &&
        snd_pcm_hw_params_any(pcm, params) >= 0) {
        Probe found;
        unsigned channels = 0;
        if (snd_pcm_hw_params_get_channels_max(params, &channels) == 0)
            found.channels = int(std::min(channels, 1024u));
        for (unsigned rate : StandardRates) {
            if (snd_pcm_hw_params_test_rate(pcm, params, rate, 0) == 0)
                found.rates.append({double(rate), double(rate)});
        }
        // Every format ALSA defines is tried, but only linear PCM and float formats are offered.
        for (int f = 0; f <= int(SND_PCM_FORMAT_LAST); ++f) {
            const auto format = snd_pcm_format_t(f);
            if (snd_pcm_format_linear(format) != 1 && snd_pcm_format_float(format) != 1)
                continue;
            if (snd_pcm_hw_params_test_format(pcm, params, format) != 0)
                continue;
            // narrowed is reset to the full space each time, so the format set for one pass does
            // not constrain the next.
            snd_pcm_hw_params_copy(narrowed, params);
            unsigned maxRate = 0;
            int dir = 0;
            // If the format cannot be set, maxRate stays 0 and the format is still listed, with
            // rate 0.
            if (snd_pcm_hw_params_set_format(pcm, narrowed, format) == 0)
                snd_pcm_hw_params_get_rate_max(narrowed, &maxRate, &dir);
            found.formats.append({double(maxRate), snd_pcm_format_width(format)});
        }
        // Set only when both allocations and the query succeed; otherwise the probe gives none.
        result = found;
    }
    // Freed and closed on every path once the open has succeeded.
    snd_pcm_hw_params_free(narrowed);
    snd_pcm_hw_params_free(params);
    snd_pcm_close(pcm);
    return result;
}

// One PCM device number of a card, the directions it offers, and the name given by the first
// direction that answered.
struct PcmEntry {
    int device = 0;
    bool playback = false;
    bool capture = false;
    QString pcmName;
};

QList<PcmEntry> pcmDevices(snd_ctl_t *ctl)
{
    QList<PcmEntry> entries;
    snd_pcm_info_t *info = nullptr;
    if (snd_pcm_info_malloc(&info) != 0)
        return entries;
    int device = -1;
    // Starts from -1; ALSA reports -1 after the last device, which ends the loop.
    while (snd_ctl_pcm_next_device(ctl, &device) == 0 && device >= 0) {
        PcmEntry entry;
        entry.device = device;
        for (snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
            // The info is reused, so it is reset for each direction; subdevice 0 is the one asked
            // about.
            snd_pcm_info_set_device(info, unsigned(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, stream);
            // A direction the device lacks fails here and stays false.
            if (snd_ctl_pcm_info(ctl, info) != 0)
                continue;
            (stream == SND_PCM_STREAM_PLAYBACK ? entry.playback : entry.capture) = true;
            if (entry.pcmName.isEmpty())
                entry.pcmName = QString::fromUtf8(snd_pcm_info_get_name(info));
        }
        // A device number with neither direction is not listed.
        if (entry.playback || entry.capture)
            entries.append(entry);
    }
    snd_pcm_info_free(info);
    return entries;
}

struct CardInfo {
    QString id, name, driver, manufacturer, bus;
};

std::optional<CardInfo> cardInfo(int card, snd_ctl_t *ctl)
{
    snd_ctl_card_info_t *info = nullptr;
    if (snd_ctl_card_info_malloc(&info) != 0)
        return std::nullopt;
    std::optional<CardInfo> result;
    if (snd_ctl_card_info(ctl, info) == 0) {
        CardInfo found;
        found.id = QString::fromUtf8(snd_ctl_card_info_get_id(info));
        found.name = QString::fromUtf8(snd_ctl_card_info_get_name(info));
        found.driver = QString::fromUtf8(snd_ctl_card_info_get_driver(info));
        const QString sysDevice = QStringLiteral("/sys/class/sound/card%1/device").arg(card);
        // The card's sysfs subsystem link points to its bus folder, whose name ("usb", "pci", ...)
        // is the bus; the text is empty when the link is missing.
        found.bus = QFileInfo(QFileInfo(sysDevice + QStringLiteral("/subsystem")).symLinkTarget()).fileName();
        // A USB device names its maker; other buses only give numeric vendor ids, so the driver stands in.
        found.manufacturer = readSysText(sysDevice + QStringLiteral("/../manufacturer"));
        if (found.manufacturer.isEmpty())
            found.manufacturer = found.driver;
        result = found;
    }
    snd_ctl_card_info_free(info);
    return result;
}

AudioHardware::Device describe(int card, const CardInfo &info, const PcmEntry &pcm, bool onlyDevice)
{
    AudioHardware::Device device;
    device.id = makeId(card, pcm.device);
    device.uid = uidFor(info.id, pcm.device);
    // Card "Audio" with PCM name "Analog" gives "Audio: Analog"; a card's only PCM, or one with no
    // name, takes the card's name alone.
    device.name =
        onlyDevice || pcm.pcmName.isEmpty() ? info.name : info.name + QStringLiteral(": ") + pcm.pcmName;
    device.manufacturer = info.manufacturer;
    device.transport = AlsaAudioHardware::transportFor(info.bus, info.driver, pcm.pcmName);
    if (pcm.capture) {
        const auto input = probe(device.uid, SND_PCM_STREAM_CAPTURE);
        // A capture device that cannot be probed still reports one input channel.
        device.inputChannels = input && input->channels > 0 ? input->channels : 1;
    }
    // Capture-only devices stop here, with no rates, formats or output channels.
    if (!pcm.playback)
        return device;

    // Read first because a device in use fails the probe's open, and then the /proc values are all
    // that is known.
    const auto running = runningFormat(card, pcm.device);
    if (running) {
        device.nominalSampleRate = running->sampleRate;
        device.currentFormat = AudioHardware::StreamFormat{running->sampleRate, running->bitsPerChannel};
        device.outputChannels = running->channels;
    }
    // A successful probe replaces the running channel count with the hardware maximum; the running
    // rate and format stay.
    if (const auto output = probe(device.uid, SND_PCM_STREAM_PLAYBACK)) {
        device.outputChannels = output->channels;
        device.availableSampleRates = output->rates;
        device.availableFormats = output->formats;
    }
    return device;
}

} // namespace

QList<AudioHardware::Device> AlsaAudioHardware::devices()
{
    QList<Device> result;
    int card = -1;
    // Starts from -1; ALSA gives -1 after the last card.
    while (snd_card_next(&card) == 0 && card >= 0) {
        snd_ctl_t *ctl = nullptr;
        // A card whose control cannot be opened is skipped.
        if (snd_ctl_open(&ctl, QStringLiteral("hw:%1").arg(card).toUtf8().constData(), 0) < 0)
            continue;
        const auto info = cardInfo(card, ctl);
        const QList<PcmEntry> pcms = info ? pcmDevices(ctl) : QList<PcmEntry>{};
        // The control handle is closed before describe opens the PCM devices itself.
        snd_ctl_close(ctl);
        for (const PcmEntry &pcm : pcms)
            result.append(describe(card, *info, pcm, pcms.size() == 1));
    }
    return result;
}

double AlsaAudioHardware::nominalSampleRate(quint32 id)
{
    const auto running = runningFormat(cardOf(id), deviceOf(id));
    // 0 when no sub-stream is running, so an idle device has no nominal rate.
    return running ? running->sampleRate : 0;
}

AudioHardware::RateResult AlsaAudioHardware::setNominalSampleRate(quint32 id, double rate)
{
    if (PipeWireClock::isRunning()) {
        int status = 0;
        // Rounded to whole hertz, so 44100.4 asks for 44100; on failure PipeWireClock's status is
        // passed back with Failed.
        if (PipeWireClock::forceRate(int(std::lround(rate)), &status))
            return {RateOutcome::Set, 0};
        return {RateOutcome::Failed, status};
    }
    // MPD opens the hardware at the stream's rate by itself; the device only has to accept it. A device
    // that is held open cannot be asked, and MPD is the one holding it.
    snd_ctl_t *ctl = nullptr;
    if (snd_ctl_open(&ctl, QStringLiteral("hw:%1").arg(cardOf(id)).toUtf8().constData(), 0) < 0)
        return {RateOutcome::NotSettable, 0};
    const auto info = cardInfo(cardOf(id), ctl);
    snd_ctl_close(ctl);
    if (!info)
        return {RateOutcome::NotSettable, 0};
    const auto output = probe(uidFor(info->id, deviceOf(id)), SND_PCM_STREAM_PLAYBACK);
    // A device that cannot be probed is taken as held open by MPD, so the request counts as set.
    if (!output)
        return {RateOutcome::Set, 0};
    const bool accepted =
        std::any_of(output->rates.cbegin(), output->rates.cend(), [rate](const RateRange &range) {
            // One hertz of slack either side absorbs rounding: 44100.5 still matches the 44100
            // point range.
            return rate >= range.minimum - 1 && rate <= range.maximum + 1;
        });
    return {accepted ? RateOutcome::Set : RateOutcome::NotSettable, 0};
}

void AlsaAudioHardware::releaseSampleRate()
{
    // Only the PipeWire path forces a rate, so there is nothing to release otherwise.
    if (PipeWireClock::isRunning())
        PipeWireClock::release();
}

std::optional<AlsaAudioHardware::RunningFormat>
AlsaAudioHardware::parseRunningFormat(const QByteArray &hwParams)
{
    // Fields absent from the text stay 0.
    RunningFormat format;
    const QList<QByteArray> lines = hwParams.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        const int colon = line.indexOf(':');
        // Lines without a colon, such as "closed", are skipped, so a closed sub-stream gives no
        // rate and therefore none.
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "format") {
            // A name such as "S32_LE" maps to its width in bits; an unknown name gives a negative
            // width, stored as 0.
            const int width = snd_pcm_format_width(snd_pcm_format_value(value.constData()));
            format.bitsPerChannel = width > 0 ? width : 0;
        } else if (key == "channels") {
            format.channels = value.toInt();
        } else if (key == "rate") {
            // "rate: 96000 (96000/1)"
            format.sampleRate = value.split(' ').value(0).toDouble();
        }
    }
    // Without a positive rate the stream counts as not running.
    if (format.sampleRate <= 0)
        return std::nullopt;
    return format;
}

QString AlsaAudioHardware::transportFor(const QString &bus, const QString &driver, const QString &pcmName)
{
    // Matches "HDMI", "DisplayPort" or a standalone "DP" in any case, so "DP 1" matches but "DPCM"
    // does not.
    static const QRegularExpression display(QStringLiteral("HDMI|DisplayPort|\\bDP\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Order matters: virtual drivers come first, then USB and Bluetooth, then the PCM name before
    // pci, so a pci card whose PCM is named HDMI is labelled HDMI, not PCI.
    if (driver == QLatin1String("Dummy") || driver == QLatin1String("Loopback"))
        return QStringLiteral("Virtual");
    if (bus == QLatin1String("usb"))
        return QStringLiteral("USB");
    if (bus == QLatin1String("bluetooth"))
        return QStringLiteral("Bluetooth");
    if (display.match(pcmName).hasMatch())
        return QStringLiteral("HDMI");
    if (bus == QLatin1String("pci"))
        return QStringLiteral("PCI");
    if (bus == QLatin1String("platform"))
        return QStringLiteral("Built-in");
    // Any other bus, or none that could be read.
    return QStringLiteral("Unknown");
}
