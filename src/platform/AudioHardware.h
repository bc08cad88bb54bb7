#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The machine's audio hardware as the player needs to see it: the devices with their names, makers,
// transports, channel counts, rates and sample formats, and a way to make a device run at a rate.
//
// Rates are in Hz. A device is named by its UID, which stays the same across runs; its id is only
// valid within the listing it came from (and the calls that follow it while nothing is plugged in or
// removed). Every call asks the system afresh; nothing is cached. Implementations are safe to call
// from any thread.
class AudioHardware {
public:
    // A span of nominal rates the device accepts; minimum == maximum for a single rate.
    struct RateRange {
        double minimum = 0;
        double maximum = 0;
    };

    // One sample format of a device's output stream: its rate and the bits of each sample.
    struct StreamFormat {
        double sampleRate = 0;
        int bitsPerChannel = 0;
    };

    struct Device {
        quint32 id = 0;
        QString name;
        QString manufacturer;
        QString transport;      // "USB", "PCI", "HDMI", "Bluetooth", "Built-in", "Virtual" or "Unknown"
        int outputChannels = 0; // 0 for a device that only records
        int inputChannels = 0;
        double nominalSampleRate = 0; // the rate the device runs at; 0 when unknown
        QList<RateRange> availableSampleRates;
        QString uid;
        std::optional<StreamFormat> currentFormat;           // of the output stream; none when not readable
        std::optional<QList<StreamFormat>> availableFormats; // none when the query failed
    };

    enum class RateOutcome {
        Set,         // the device now runs at the rate, or will when its stream is next opened
        NotSettable, // the device cannot be made to run at that rate
        Failed,      // the request to change the rate failed; status holds the system's code
    };
    struct RateResult {
        RateOutcome outcome = RateOutcome::Failed;
        int status = 0;
    };

    virtual ~AudioHardware() = default;

    // Every device, input-only ones included, in the system's order.
    virtual QList<Device> devices() = 0;

    // The rate the device runs at now, without disturbing it; 0 when unknown or not running.
    virtual double nominalSampleRate(quint32 id) = 0;

    // Asks for the device to run at the rate. Does not wait for the device to report it.
    virtual RateResult setNominalSampleRate(quint32 id, double rate) = 0;

    // Gives up any rate that setNominalSampleRate imposed beyond the device itself (a sound server's
    // forced rate), so the system chooses its rates again.
    virtual void releaseSampleRate() = 0;

    // The process-wide hardware: the system's own, or the one a test installed.
    static std::shared_ptr<AudioHardware> shared();
    static void setShared(std::shared_ptr<AudioHardware> hardware);
};
