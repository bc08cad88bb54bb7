#pragma once

#include "audio/AudioDeviceInfo.h"
#include "core/MPDConf.h"
#include "platform/SystemColors.h"
#include "platform/TextStyles.h"
#include "ui/kit/RoundedPanel.h"

#include <QList>
#include <QString>

#include <optional>

// One output device of the machine as a card of the "Audio" settings tab: a header (transport symbol in
// the transport's colour, name, maker, transport and quality-tier badges), a grid of detail rows, and for
// a USB device, once MPD's configuration has been read, whether MPD has an output for it or a button that
// asks to add one (addRequested). The card shows a snapshot: the tab makes a new one when the device or
// the configuration changes.
class AudioDeviceCard : public RoundedPanel {
    Q_OBJECT

public:
    // One line of the details grid: the label, the value, and how the value is set.
    struct DetailRow {
        QString label;
        QString value;
        TextStyle style = TextStyle::Caption;
        TextStyles::FontOptions options;
        SystemColor color = SystemColor::Secondary;
    };

    AudioDeviceCard(const AudioDeviceInfo &device, const std::optional<MPDConf> &conf,
                    QWidget *parent = nullptr);

    // The symbol of the device's transport: "cable.connector" (USB), "laptopcomputer" (Built-in),
    // "wave.3.right" (Bluetooth, Bluetooth LE), "tv" (HDMI), "bolt.fill" (Thunderbolt), else "hifispeaker".
    static QString deviceIcon(const AudioDeviceInfo &device);
    // Blue (USB), cyan (Bluetooth, Bluetooth LE), purple (HDMI), orange (Thunderbolt), else secondary.
    static SystemColor transportColor(const QString &transport);
    // "Active" (only with a current format), "Channels", "Bit depth" (only with known depths),
    // "Max rate" (the highest rate, else the current one) and "Supported rates", in that order.
    static QList<DetailRow> detailRows(const AudioDeviceInfo &device);
    // Whether one of MPD's configured outputs plays to the device: one named, or whose device is, the
    // device's name N or "N (Output)", or one whose device is the device's own ALSA name in any of the
    // forms ALSA accepts for it ("hw:CARD=<id>,DEV=<n>", "hw:CARD=<id>" for device 0, and the same with
    // "plughw:"). Letter case counts.
    static bool isConfigured(const AudioDeviceInfo &device, const QList<MPDOutput> &outputs);

Q_SIGNALS:
    // The user asked for an output block for this device in MPD's configuration.
    void addRequested();

private:
    QWidget *header(const AudioDeviceInfo &device);
    QWidget *details(const AudioDeviceInfo &device);
    QWidget *configurationItem(const AudioDeviceInfo &device, const MPDConf &conf);
};
