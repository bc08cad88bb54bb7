/*
 * Records each rate request with its time on the clock started at install(), answers it from a
 * queue of scripted outcomes and, when following, moves the matching devices to the new rate. Each
 * member that reads or changes the device, outcome, request or release state takes the mutex, so
 * the hardware can be driven from another thread while the test reads the record.
 */
#include "support/FakeAudioHardware.h"

namespace test {

std::shared_ptr<FakeAudioHardware> FakeAudioHardware::install()
{
    auto fake = std::make_shared<FakeAudioHardware>();
    // The clock starts before the fake is shared, so every Request::atMs counts from install().
    fake->m_clock.start();
    AudioHardware::setShared(fake);
    return fake;
}

void FakeAudioHardware::uninstall()
{
    AudioHardware::setShared(nullptr);
}

AudioHardware::Device FakeAudioHardware::outputDevice(quint32 id, const QString &name, const QString &uid,
                                                      double rate)
{
    Device device;
    device.id = id;
    device.name = name;
    device.manufacturer = QStringLiteral("Test Audio");
    device.transport = QStringLiteral("USB");
    device.outputChannels = 2;
    device.nominalSampleRate = rate;
    device.availableSampleRates = {{44100, 192000}};
    device.uid = uid;
    // The current format follows the nominal rate at 24 bits, while both listed available formats
    // are at 192 kHz.
    device.currentFormat = StreamFormat{rate, 24};
    device.availableFormats = QList<StreamFormat>{{192000, 16}, {192000, 24}};
    return device;
}

void FakeAudioHardware::setDevices(const QList<Device> &devices)
{
    QMutexLocker lock(&m_mutex);
    m_devices = devices;
}

void FakeAudioHardware::setRateOutcomes(const QList<RateResult> &outcomes)
{
    QMutexLocker lock(&m_mutex);
    m_outcomes = outcomes;
}

void FakeAudioHardware::setFollowsRequests(bool follows)
{
    QMutexLocker lock(&m_mutex);
    m_follows = follows;
}

QList<FakeAudioHardware::Request> FakeAudioHardware::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int FakeAudioHardware::releaseCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_releases;
}

qint64 FakeAudioHardware::elapsedMs() const
{
    return m_clock.elapsed();
}

QList<AudioHardware::Device> FakeAudioHardware::devices()
{
    QMutexLocker lock(&m_mutex);
    return m_devices;
}

double FakeAudioHardware::nominalSampleRate(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    for (const Device &device : std::as_const(m_devices)) {
        if (device.id == id)
            return device.nominalSampleRate;
    }
    // An id not in the list gives 0 instead of failing.
    return 0;
}

AudioHardware::RateResult FakeAudioHardware::setNominalSampleRate(quint32 id, double rate)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append({id, rate, m_clock.elapsed()});
    // Each call uses up one scripted outcome; once the script is empty every request gets Set with
    // 0.
    const RateResult result = m_outcomes.isEmpty() ? RateResult{RateOutcome::Set, 0} : m_outcomes.takeFirst();
    // A scripted failure, or a device set not to follow, leaves all rates as they were, though the
    // request is still recorded.
    if (result.outcome != RateOutcome::Set || !m_follows)
        return result;
    // Every device with this id is updated, not only the first; its current format's rate changes
    // only when it has one.
    for (Device &device : m_devices) {
        if (device.id == id) {
            device.nominalSampleRate = rate;
            if (device.currentFormat)
                device.currentFormat->sampleRate = rate;
        }
    }
    return result;
}

void FakeAudioHardware::releaseSampleRate()
{
    QMutexLocker lock(&m_mutex);
    // Only counted: rates set earlier stay as they are.
    ++m_releases;
}

} // namespace test
