#pragma once

#include "platform/AudioHardware.h"

#include <QElapsedTimer>
#include <QMutex>

#include <memory>

namespace test {

// Scripted audio hardware: the devices a test lists, and a record of every rate request. A device
// whose rate is set runs at the new rate at once, unless the test says it does not follow, and a
// scripted list of outcomes can make requests fail. Thread-safe, as the real hardware is.
class FakeAudioHardware : public AudioHardware {
public:
    // Makes a fresh fake the process-wide hardware; the real one returns when the fake is uninstalled.
    static std::shared_ptr<FakeAudioHardware> install();
    static void uninstall();

    // A playing output device with sensible defaults: two channels, 44.1 to 192 kHz, 16 and 24 bits.
    static Device outputDevice(quint32 id, const QString &name, const QString &uid, double rate = 44100);

    void setDevices(const QList<Device> &devices);
    void setRateOutcomes(const QList<RateResult> &outcomes); // used in order, then always Set
    void setFollowsRequests(bool follows); // false: the device keeps its rate whatever is asked

    struct Request {
        quint32 id = 0;
        double rate = 0;
        qint64 atMs = 0; // since install()
    };
    QList<Request> requests() const;
    int releaseCount() const;
    qint64 elapsedMs() const;

    QList<Device> devices() override;
    double nominalSampleRate(quint32 id) override;
    RateResult setNominalSampleRate(quint32 id, double rate) override;
    void releaseSampleRate() override;

private:
    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<Device> m_devices;
    QList<RateResult> m_outcomes;
    bool m_follows = true;
    QList<Request> m_requests;
    int m_releases = 0;
};

} // namespace test
