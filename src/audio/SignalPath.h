#pragma once

#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/MPDConf.h"
#include "platform/SystemColors.h"

#include <QList>
#include <QString>

#include <optional>

// What the signal-path indicator shows, read from the player state: the stream's format and bitrate
// as MPD reports them, whether MPD answers and plays, MPD's outputs, and the sample-rate match.
struct SignalPathState {
    bool connected = false;
    QString state = QStringLiteral("stop"); // "play", "pause" or "stop"
    QString audioFormat;                    // "44100:16:2", "dsd64:2", …
    QString bitrate;                        // kbit/s
    QList<MPDClient::AudioOutput> audioOutputs;
    bool sampleRateMatched = false;
    double matchedSampleRate = 0; // Hz
    QString matchedDeviceName;

    bool operator==(const SignalPathState &) const = default;
};

// The texts and judgements of the signal-path indicator and its popover. Pure functions.
//
// Bit-perfect: the first enabled output of MPD has no mixer. MPD reports an output's mixer only for
// some output plugins (its ALSA outputs report "allowed_formats" and "dop" but never "mixer_type"), so
// the mixer type of an output is its "mixer_type" attribute when MPD reports one, else the
// "mixer_type" of the output of the same name in MPD's configuration file (when MPD runs on this
// machine), else unknown. An unknown mixer never counts as "no mixer": an output without attributes is
// not taken as proof.
namespace SignalPath {

// The outputs of the detected MPD configuration when AppSettings' MPD host is this machine
// ("localhost", "127.0.0.1" or "::1"); none otherwise. Reads the file system.
QList<MPDOutput> configuredOutputs();

// The mixer type of an output as described above; none when unknown.
std::optional<QString> mixerType(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured);

// The first enabled output, if any.
std::optional<MPDClient::AudioOutput> firstEnabledOutput(const QList<MPDClient::AudioOutput> &outputs);

bool isBitperfect(const QList<MPDClient::AudioOutput> &outputs, const QList<MPDOutput> &configured);

// Gray unless connected and playing; then green (bit-perfect and rate-matched), cyan (bit-perfect) or
// purple.
SystemColor signalColor(const SignalPathState &state, bool bitperfect);
// "Bitperfect · Rate matched", "Bitperfect" or "Signal path".
QString helpText(bool sampleRateMatched, bool bitperfect);

// "1" → "mono", "2" → "stereo", anything else t → "t ch".
QString channelLabel(const QString &channels);
// The Origin stage: "44.1 kHz / 16 bit / stereo", "DSD 64 stereo", "---" for no format, or the format
// as MPD sent it when it cannot be read.
QString sourceDescription(const QString &audioFormat);
// The MPD stage: "1411 kbps · No processing", "Active processing", …
QString mpdDescription(const QString &bitrate, bool bitperfect);
// The rate part of the rate-match stage: "DSD64 (DoP)" for a DSD stream, else the matched rate.
QString matchedRateLabel(const QString &audioFormat, double matchedSampleRate);
// The output stage: "ALSA · no mixer · DoP", "PIPEWIRE · mixer: software", …
QString outputDescription(const MPDClient::AudioOutput &output, const QList<MPDOutput> &configured);

} // namespace SignalPath
