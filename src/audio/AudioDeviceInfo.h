#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One output device as listed by AudioDevices::listOutputDevices(). Rates in Hz; 0 and empty texts
// mean "could not be read".
struct AudioDeviceInfo {
    quint32 id = 0; // valid for calls that follow the listing it came from
    QString name;
    QString manufacturer;
    QString transport;
    int outputChannels = 0;
    double currentSampleRate = 0;
    QStringList supportedSampleRates; // display texts, one per rate or span of rates
    QString uid;                      // "hw:CARD=<id>,DEV=<n>"
    double maxSampleRate = 0;         // the highest rate among the output stream's available formats
    QList<int> supportedBitDepths;    // ascending, distinct
    int currentBitDepth = 0;
    QString currentFormat; // "24bit / 96 kHz"

    bool operator==(const AudioDeviceInfo &) const = default;
};
