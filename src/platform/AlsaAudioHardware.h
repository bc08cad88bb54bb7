#pragma once

#include "platform/AudioHardware.h"

#include <optional>

// The audio hardware as ALSA sees it: one device per PCM device number of each sound card, named
// "hw:CARD=<card id>,DEV=<n>" as its UID (the name MPD's ALSA output and every ALSA program accept).
//
// Rates and formats come from the device's hardware parameters, read by opening the device for a
// moment without blocking; a device that another program holds open is not disturbed: its running
// format is read from /proc/asound instead, and its available formats are unknown.
//
// Rate changes: where PipeWire runs, the graph's rate is forced (see PipeWireClock). Otherwise MPD's
// ALSA output opens the hardware at the stream's own rate, so setting a rate only checks that the
// device accepts it.
class AlsaAudioHardware : public AudioHardware {
public:
    QList<Device> devices() override;
    double nominalSampleRate(quint32 id) override;
    RateResult setNominalSampleRate(quint32 id, double rate) override;
    void releaseSampleRate() override;

    // What /proc/asound/card<c>/pcm<d>p/sub<s>/hw_params says of a running stream; none when it
    // reads "closed" or cannot be understood.
    struct RunningFormat {
        double sampleRate = 0;
        int bitsPerChannel = 0;
        int channels = 0;
    };
    static std::optional<RunningFormat> parseRunningFormat(const QByteArray &hwParams);

    // The transport label of a card from the kernel bus it sits on ("usb", "pci", "platform", ...),
    // its driver and the PCM's name.
    static QString transportFor(const QString &bus, const QString &driver, const QString &pcmName);
};
