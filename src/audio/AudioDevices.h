#pragma once

#include "audio/AudioDeviceInfo.h"
#include "core/OutputDevices.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The player's window onto the machine's audio outputs: lists them with their rates and bit depths,
// finds one by UID or name, and makes one run at a sample rate. Stateless; every call asks the audio
// hardware (AudioHardware::shared()) afresh, so a device plugged in or removed shows at the next call.
// Callable from any thread. Only the operations that change something write diagnostic lines, tagged
// with the system that answered: "[ALSA] ..." for the devices, "[PipeWire] ..." for a refused rate
// request (only the sound server's forced graph rate can fail to be set).
namespace AudioDevices {

// The devices that can play, in the system's order. A device with no output channels is left out,
// and so is a one-channel virtual device.
QList<AudioDeviceInfo> listOutputDevices();

// The id of the listed output device whose UID is exactly uid.
std::optional<quint32> device(const QString &uid);

// The UID of the first device that carries exactly this name and has an output channel.
std::optional<QString> outputDeviceUID(const QString &name);

// True when more than one device, of any direction, carries exactly this name.
bool hasNameConflict(const QString &name);

// An output-only aggregate of the named device, as (name, id). ALSA gives every device its own name,
// so MPD can always reach the right one and no aggregate is ever made: this says so and gives none.
std::optional<std::pair<QString, quint32>> createOutputAggregate(const QString &deviceName);

// hasNameConflict and createOutputAggregate behind the settings' interface, for the program to install.
OutputDevices &outputDevices();

// Makes the device run at rate Hz; true when it already ran within 1 Hz of it or the change was made.
bool setDeviceSampleRate(quint32 id, double rate);

// The rate the device runs at now; 0 when unknown or not running.
double currentSampleRate(quint32 id);

// Lets the system choose device rates again after setDeviceSampleRate forced one.
void releaseSampleRate();

// "44.1 kHz", "48 kHz", "2822.4 kHz", "999 Hz", "0 Hz".
QString formatRate(double hz);

// "DSD512", "DSD / DXD", "Hi-Res", "CD+" or "CD", by the device's highest (else current) rate.
QString qualityTier(const AudioDeviceInfo &device);

} // namespace AudioDevices
