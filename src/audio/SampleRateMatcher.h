#pragma once

#include "core/MPDClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// Keeps the output device chosen in the settings (AppSettings::sampleRateDeviceUID) running at the
// sample rate of the stream MPD plays, so nothing resamples it on the way to the converter.
//
// The player state hands it every status it reads (followStatus). When a playing stream's rate differs
// from the rate last set, the device is switched: MPD's output for the device is disabled, the rate is
// set, and the output is enabled again so that MPD reopens the device at the new rate (the first switch
// after start-up or a stop only sets the rate). Each switch writes a line such as
// "[SampleRate] 44.1 kHz → 96 kHz".
//
// sampleRateMatched is true only while the device has been seen running at the stream's rate (within
// 1 Hz); a switch that did not take is shown as not matched, checked again on the following ticks, and
// made again when the next song starts. Lives on the GUI thread; device calls run on the thread pool
// and are awaited.
class SampleRateMatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sampleRateMatched READ sampleRateMatched NOTIFY sampleRateMatchedChanged)
    Q_PROPERTY(double matchedSampleRate READ matchedSampleRate NOTIFY matchedSampleRateChanged)
    Q_PROPERTY(QString matchedDeviceName READ matchedDeviceName NOTIFY matchedDeviceNameChanged)

public:
    // What the matcher needs of the player state.
    struct Player {
        std::function<QList<MPDClient::AudioOutput>()> audioOutputs; // MPD's outputs as last read
        std::function<QCoro::Task<>(const QString &command)> send;   // one MPD command; errors ignored
        std::function<QCoro::Task<>()> refreshOutputs;               // re-reads and publishes MPD's outputs
    };

    explicit SampleRateMatcher(Player player, QObject *parent = nullptr);

    bool sampleRateMatched() const { return m_matched; }
    double matchedSampleRate() const { return m_matchedRate; }
    QString matchedDeviceName() const { return m_deviceName; }

    // One step of the player's poll, with MPD's "state" ("play", "pause", "stop"), "audio" and "songid"
    // status values: matches a playing stream when a device is chosen, forgets the match when MPD stops,
    // and does nothing while paused. Without a song id, a switch that did not take is never made again
    // at the same rate.
    QCoro::Task<> followStatus(QString state, QString audioFormat, QString songId = {});

    // Switches the chosen device to the rate of an MPD audio format ("96000:24:2", "dsd64:2") played by
    // the song with this id. The switch is made when the rate differs from the rate last set, or when
    // the last switch did not take and another song plays.
    QCoro::Task<> handleSampleRateMatching(QString audioFormat, QString songId = {});

    // MPD stopped: the published match is cleared and the next stream makes a first switch.
    void reset();

    // The rate of an MPD audio format in Hz: "44100:16:2" → 44100; DSD ("dsd64:2") is carried over PCM
    // (DoP) at 176.4 kHz per DSD64. None when the format names no rate.
    static std::optional<double> parseSampleRate(const QString &audioFormat);

    // The pause before and after the rate change while MPD's output is disabled, and how long the device
    // is watched for the new rate afterwards. Tests shorten them.
    void setTimings(std::chrono::milliseconds pause, std::chrono::milliseconds verifyLimit);

Q_SIGNALS:
    void sampleRateMatchedChanged();
    void matchedSampleRateChanged();
    void matchedDeviceNameChanged();

private:
    struct Target {
        quint32 deviceId = 0;
        QString uid;
        QString name;
    };
    // Device work runs on the thread pool; these hold no reference to the matcher while they wait.
    static QCoro::Task<std::optional<Target>> findTarget(QString uid);
    static QCoro::Task<bool> setRate(quint32 deviceId, double rate);
    static QCoro::Task<bool> deviceRunsAt(quint32 deviceId, double rate, std::chrono::milliseconds within);
    std::optional<MPDClient::AudioOutput> chooseOutput(const Target &target) const;
    void publish(bool matched, double rate);
    void setDeviceName(const QString &name);
    void matchingSwitchedOff();

    Player m_player;
    bool m_matched = false;
    double m_matchedRate = 0;
    QString m_deviceName;
    double m_lastSampleRate = 0; // the rate last set on the device; 0 makes the next switch a first one
    bool m_isSwitchingRate = false;
    std::optional<quint32> m_lastDevice; // the device of the last switch, while its rate is not yet seen
    QString m_lastSongId;                // the song playing at the last switch
    bool m_rateForced = false;           // a rate was set since the system last chose its own
    std::chrono::milliseconds m_pause{500};
    std::chrono::milliseconds m_verifyLimit{1000};
};
