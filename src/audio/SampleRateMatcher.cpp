/*
 * Keeps the chosen output device at the playing stream's sample rate, one MPD status at a time.
 * The rate comes from MPD's audio format. The device is found by UID and matched to an MPD output,
 * both on the work pool. The output is closed around the rate change, then the device is polled
 * until it reports the rate. State kept between calls (the last rate, song and unverified device,
 * and the switching flag) decides whether a later status re-checks, switches again or does
 * nothing.
 */
#include "audio/SampleRateMatcher.h"
#include "core/WorkPool.h"

#include "audio/AudioDevices.h"
#include "core/AppSettings.h"
#include "core/ChangeNotice.h"
#include "core/Diagnostics.h"
#include "core/Teardown.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace std::chrono_literals;

namespace {

bool withinOneHz(double a, double b)
{
    // Any rate above 1 Hz is never within one of a zero last rate, so the first stream after a
    // reset always switches.
    return std::abs(a - b) <= 1;
}

} // namespace

SampleRateMatcher::SampleRateMatcher(Player player, QObject *parent)
    : QObject(parent), m_player(std::move(player))
{
    connect(AppSettings::shared(), &AppSettings::sampleRateDeviceUIDChanged, this, [this] {
        // Only clearing the choice is handled here; a newly chosen device is switched by the next
        // playing status.
        if (AppSettings::shared()->sampleRateDeviceUID().isEmpty())
            matchingSwitchedOff();
    });
}

void SampleRateMatcher::setTimings(std::chrono::milliseconds pause, std::chrono::milliseconds verifyLimit)
{
    m_pause = pause;
    m_verifyLimit = verifyLimit;
}

std::optional<double> SampleRateMatcher::parseSampleRate(const QString &audioFormat)
{
    // "96000:24:2" splits into three pieces, and only the first names the rate.
    const QStringList pieces = audioFormat.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString first = pieces.first().toLower();

    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString dsdMultiple = first.mid(3);
    if (first.startsWith(QLatin1String("dsd")) && integer.match(dsdMultiple).hasMatch()) {
        bool ok = false;
        const qint64 n = dsdMultiple.toLongLong(&ok);
        // n = 64 gives 64 × 44100 / 64 × 4 = 176400 Hz, and n = 128 gives 352800; a negative
        // multiple gives a negative rate, which the caller rejects.
        if (ok) // DSD64 is 64 × 44.1 kHz one-bit; DoP packs 16 of those bits into each 24-bit frame.
            return double(n) * 44100 / 64 * 4;
    }

    // Read strictly: no blanks around the number, and only finite values.
    if (first.trimmed() != first)
        return std::nullopt;
    bool ok = false;
    // Non-finite or non-positive results are refused, so "0:16:2" yields none.
    const double rate = first.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

QCoro::Task<> SampleRateMatcher::followStatus(QString state, QString audioFormat, QString songId)
{
    const bool chosen = !AppSettings::shared()->sampleRateDeviceUID().isEmpty();
    // A paused state takes neither branch, so the match and the last rate stay as they were.
    if (chosen && state == QLatin1String("play") && !audioFormat.isEmpty())
        co_await handleSampleRateMatching(audioFormat, songId);
    else if (state == QLatin1String("stop"))
        reset();
}

void SampleRateMatcher::reset()
{
    publish(false, 0);
    m_lastSampleRate = 0;
    m_lastDevice.reset();
}

QCoro::Task<> SampleRateMatcher::handleSampleRateMatching(QString audioFormat, QString songId)
{
    // A status that arrives while a switch runs is dropped; the next poll brings it again.
    if (m_isSwitchingRate)
        co_return;
    const bool isDSD = audioFormat.toLower().startsWith(QLatin1String("dsd"));
    const std::optional<double> parsed = parseSampleRate(audioFormat);
    if (!parsed || *parsed <= 0)
        co_return;
    const double rate = *parsed;
    QPointer<SampleRateMatcher> self(this);

    // The device is copied before the await so that a result made stale by a switch or reset in
    // the meantime is thrown away.
    if (withinOneHz(rate, m_lastSampleRate)) {
        // Already switched. A switch not yet seen to take is looked at again (a cheap read), and made
        // again once another song plays.
        const std::optional<quint32> device = m_lastDevice;
        bool runs = true;
        if (device)
            runs = co_await deviceRunsAt(*device, rate, 0ms);
        if (!self || m_lastDevice != device || !withinOneHz(rate, m_lastSampleRate))
            co_return;
        if (runs) {
            m_lastDevice.reset();
            publish(true, rate);
            co_return;
        }
        // A rate that did not take is retried only when the song id changes, not on every tick.
        if (songId.isEmpty() || songId == m_lastSongId)
            co_return;
    }

    const QString uid = AppSettings::shared()->sampleRateDeviceUID();
    const std::optional<Target> target = co_await findTarget(uid);
    if (!self || !target)
        co_return;
    const std::optional<MPDClient::AudioOutput> output = chooseOutput(*target);
    // Checked again because another call may have started a switch during findTarget's await.
    if (!output || m_isSwitchingRate)
        co_return;
    m_isSwitchingRate = true;

    // Taken before m_lastSampleRate changes, it labels the log line and chooses the first-switch
    // path below.
    const double previous = m_lastSampleRate;
    Diagnostics::write(QStringLiteral("[SampleRate] %1 → %2%3")
                           .arg(AudioDevices::formatRate(previous), AudioDevices::formatRate(rate),
                                isDSD ? QStringLiteral(" (DSD/DoP)") : QString()));
    // Commands are built before they are awaited: g++ 12 can destroy a temporary of a co_await
    // expression twice.
    const QString disable = QStringLiteral("disableoutput %1").arg(output->id);
    const QString enable = QStringLiteral("enableoutput %1").arg(output->id);
    // These are local copies, so the commands do not reach the player through a member of a
    // matcher that may be gone.
    const Player player = m_player;
    const auto pause = m_pause;

    // A first switch finds the device idle or about to open: setting the rate is enough. Later switches
    // close MPD's output around the change so that MPD reopens the device at the new rate.
    // The pauses end early when the program is closing, and the switch ends there.
    if (previous != 0) {
        co_await player.send(disable);
        if (!co_await Teardown::sleepFor(pause))
            co_return;
    }
    if (!self)
        co_return;
    const quint32 deviceId = target->deviceId;
    // A single retry after a pause; its result is not checked, because the read-back below decides
    // whether the switch took.
    if (!co_await setRate(deviceId, rate)) {
        if (!co_await Teardown::sleepFor(pause) || !self)
            co_return;
        co_await setRate(deviceId, rate);
    }
    if (previous != 0) {
        if (!co_await Teardown::sleepFor(pause) || !self)
            co_return;
        co_await player.send(enable);
    }
    if (!self)
        co_return;
    const bool runs = co_await deviceRunsAt(target->deviceId, rate, m_verifyLimit);
    if (!self)
        co_return;

    // This is recorded even when the device did not take the rate, so later ticks take the
    // same-rate branch and re-check instead of switching again.
    m_lastSampleRate = rate;
    m_lastSongId = songId;
    m_isSwitchingRate = false;
    m_rateForced = true;
    // The device is kept only for an unverified switch, so later ticks make just one read of it (a
    // 0 ms limit).
    m_lastDevice = runs ? std::nullopt : std::optional<quint32>(target->deviceId);
    if (!runs) {
        const double actual = AudioDevices::currentSampleRate(target->deviceId);
        Diagnostics::write(
            QStringLiteral("[SampleRate] %1 runs at %2, not %3")
                .arg(target->name, AudioDevices::formatRate(actual), AudioDevices::formatRate(rate)));
    }
    publish(runs, rate);
    setDeviceName(target->name);
    // Re-read so that the published outputs follow the disable and enable sent above.
    co_await player.refreshOutputs();
}

QCoro::Task<std::optional<SampleRateMatcher::Target>> SampleRateMatcher::findTarget(QString uid)
{
    QFuture<std::optional<Target>> found = QtConcurrent::run(workPool(), [uid]() -> std::optional<Target> {
        // The first device whose UID equals the setting exactly is used; there is none if the
        // device is absent.
        for (const AudioDeviceInfo &device : AudioDevices::listOutputDevices()) {
            if (device.uid == uid)
                return Target{device.id, device.uid, device.name};
        }
        return std::nullopt;
    });
    co_return co_await Teardown::FutureWait(std::move(found));
}

std::optional<MPDClient::AudioOutput> SampleRateMatcher::chooseOutput(const Target &target) const
{
    const QList<MPDClient::AudioOutput> outputs = m_player.audioOutputs();
    // MPD's ALSA outputs name their device by its ALSA name, which is the device's UID here.
    for (const MPDClient::AudioOutput &output : outputs) {
        const QString device = output.attributes.value(QStringLiteral("device"));
        // A name match on the output or on its "device" attribute wins over the fallback below.
        if (output.name == target.name || device == target.name || device == target.uid)
            return output;
    }
    // With no match, the first enabled output is used; with none enabled, nothing is switched.
    for (const MPDClient::AudioOutput &output : outputs) {
        if (output.enabled)
            return output;
    }
    return std::nullopt;
}

QCoro::Task<bool> SampleRateMatcher::setRate(quint32 deviceId, double rate)
{
    QFuture<bool> done = QtConcurrent::run(
        workPool(), [deviceId, rate] { return AudioDevices::setDeviceSampleRate(deviceId, rate); });
    co_return co_await Teardown::FutureWait(std::move(done));
}

QCoro::Task<bool> SampleRateMatcher::deviceRunsAt(quint32 deviceId, double rate,
                                                  std::chrono::milliseconds within)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QFuture<double> read =
            QtConcurrent::run(workPool(), [deviceId] { return AudioDevices::currentSampleRate(deviceId); });
        const double actual = co_await Teardown::FutureWait(std::move(read));
        if (withinOneHz(actual, rate))
            co_return true;
        // With a zero limit exactly one read is made. Otherwise reads repeat every 100 ms until
        // the rate shows or the limit passes; a failed sleep ends with false.
        if (clock.elapsed() >= within.count() || !co_await Teardown::sleepFor(100ms))
            co_return false;
    }
}

void SampleRateMatcher::publish(bool matched, double rate)
{
    // While not matched, matchedSampleRate is published as 0, whatever rate was tried.
    const double shownRate = matched ? rate : 0;
    assignAndNotify(this, m_matched, matched, &SampleRateMatcher::sampleRateMatchedChanged);
    assignAndNotify(this, m_matchedRate, shownRate, &SampleRateMatcher::matchedSampleRateChanged);
}

void SampleRateMatcher::setDeviceName(const QString &name)
{
    assignAndNotify(this, m_deviceName, name, &SampleRateMatcher::matchedDeviceNameChanged);
}

void SampleRateMatcher::matchingSwitchedOff()
{
    reset();
    // A rate is handed back only if this matcher forced one.
    if (!m_rateForced)
        return;
    m_rateForced = false;
    // The sound server may hold the graph at the last rate set; hand the choice back to it.
    (void)QtConcurrent::run(workPool(), &AudioDevices::releaseSampleRate);
}
