#include "player/PlayerPoll.h"

#include "player/PlayerConnection.h"

#include "core/MPDAccess.h"
#include "core/QueueReader.h"
#include "core/Text.h"

#include <QPointer>

#include <utility>

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

// Outputs are re-read on the 1st, 11th, 21st … successful refresh.
constexpr qint64 kOutputPollEvery = 10;

// The longest one command of a tick may take. MPD answers these within milliseconds; a server that trickles
// its reply fails the tick after this, so the player shows the lost connection instead of waiting on.
constexpr std::chrono::seconds kTickCallLimit{5};

// Suspends a refresh until the running one has ended.
struct AwaitRunningRefresh {
    std::vector<std::coroutine_handle<>> &waiters;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

// Resumes the refreshes that waited; those that ask for a refresh again wait for the next one.
void wake(std::vector<std::coroutine_handle<>> &waiters)
{
    for (const std::coroutine_handle<> handle : std::exchange(waiters, {}))
        handle.resume();
}

} // namespace

PlayerPoll::PlayerPoll(Player player) : m_player(std::move(player))
{
    connect(&m_timer, &QTimer::timeout, this, &PlayerPoll::onTimerTick);
}

PlayerPoll::~PlayerPoll() = default;

void PlayerPoll::onTimerTick()
{
    if (m_refreshing)
        return; // the previous tick is still waiting for MPD
    refresh();
}

QCoro::Task<> PlayerPoll::refresh()
{
    if (m_refreshing) {
        // Read MPD once more after the running refresh, so the caller sees what its command did. A step
        // of the running tick that asks for a refresh must not wait for the tick it runs in.
        m_refreshAgain = true;
        if (!m_tickInSteps) {
            const std::shared_ptr<Waiters> waiters = m_refreshWaiters;
            co_await AwaitRunningRefresh{*waiters};
        }
        co_return;
    }
    QPointer<PlayerPoll> self(this);
    const std::shared_ptr<Waiters> waiters = m_refreshWaiters;
    m_refreshing = true;
    bool again = true;
    while (again) {
        m_refreshAgain = false;
        co_await runTick();
        if (!self) {
            wake(*waiters); // destroyed meanwhile: those waiting see that for themselves
            co_return;
        }
        again = m_refreshAgain;
    }
    m_refreshing = false;
    Q_EMIT refreshFinished();
    wake(*waiters);
}

// One reading of MPD and everything that follows from it.
QCoro::Task<> PlayerPoll::runTick()
{
    QPointer<PlayerPoll> self(this);
    // Queue fills and stops that start after this point are newer than what the status will say; while a
    // fill runs, the status shows a queue on its way in.
    const std::optional<quint64> quietSince =
        m_queueFillsRunning == 0 ? std::optional(m_queueFillsStarted) : std::nullopt;
    const quint64 stopsAtStatus = m_userStops;

    const MPDClient mpd = m_player.mpd().withCallLimit(kTickCallLimit);
    const QStringList alsoRead = m_player.alsoRead ? m_player.alsoRead() : QStringList();
    Reading reading = co_await readMpd(mpd, m_lastQueueVersion, alsoRead, m_queueReadsBegun);
    if (!self)
        co_return;
    if (reading.failure) {
        m_player.publishFailure(*reading.failure);
        co_return;
    }
    reading.quietSince = quietSince;
    reading.stopsAtStatus = stopsAtStatus;
    m_queueLengthSeen = queueLengthOf(reading.status);
    if (reading.queue)
        m_lastQueueVersion = reading.queueVersion;
    reading.queueRanOut = m_lastEntry != LastEntry::Elsewhere && ranPastTheEnd(reading.status);
    m_lastEntry = lastEntryAfter(m_lastEntry, reading.status);
    m_player.publish(reading);
    m_tickInSteps = true;
    co_await m_player.follow(std::move(reading));
    if (self)
        m_tickInSteps = false;
}

QCoro::Task<PlayerPoll::Reading> PlayerPoll::readMpd(MPDClient mpd, QString lastQueueVersion,
                                                     QStringList alsoRead,
                                                     std::shared_ptr<quint64> queueReadsBegun)
{
    Reading reading;
    const QStringList commands =
        QStringList{QStringLiteral("status"), QStringLiteral("currentsong")} + alsoRead;
    // The readings of a tick are small: a large reply is refused before it costs the GUI thread its decoding.
    // The queue below is a listing, and keeps the client's own bound.
    const QList<MPDClient::Reply> replies =
        co_await mpd.withReplyLimit(MPDClient::kShortReply).sendList(commands);
    const MPDClient::Reply &status = replies.at(0);
    if (status.failed()) {
        reading.failure = PlayerConnection::noConnectionText();
        co_return reading;
    }
    if (std::optional<QString> refusal = MPDAccess::refusal(status)) {
        reading.failure = std::move(*refusal);
        co_return reading;
    }
    // A refused status or current song reads as an empty one.
    reading.status = MPDClient::parseResponse(status.lines);
    reading.song = MPDClient::parseResponse(replies.at(1).lines);
    for (qsizetype i = 0; i < alsoRead.size(); ++i) {
        if (replies.at(i + 2).ok())
            reading.alsoRead.insert(alsoRead.at(i), replies.at(i + 2).lines);
    }

    reading.queueVersion = reading.status.value(QStringLiteral("playlist"));
    if (reading.queueVersion != lastQueueVersion) {
        reading.queueTicket = ++*queueReadsBegun;
        QueueReader::Reading queue = co_await QueueReader::read(mpd, queueLengthOf(reading.status));
        if (queue.unreachable) {
            reading.failure = PlayerConnection::noConnectionText();
            co_return reading;
        }
        // A queue that kept changing while it was read is read again at the next tick.
        if (queue.queue) {
            reading.queue = std::move(queue.queue->tracks);
            if (!queue.queue->version.isEmpty())
                reading.queueVersion = queue.queue->version;
        }
    }
    co_return reading;
}

qint64 PlayerPoll::queueLengthOf(const MPDRecord &status)
{
    return Text::toInt64(status.value(QStringLiteral("playlistlength"))).value_or(0);
}

bool PlayerPoll::outputsDue()
{
    ++m_outputPollCounter;
    return m_outputPollCounter % kOutputPollEvery == 1;
}

bool PlayerPoll::outputsDueNext() const
{
    return (m_outputPollCounter + 1) % kOutputPollEvery == 1;
}

void PlayerPoll::beginQueueFill()
{
    ++m_queueFillsRunning;
    ++m_queueFillsStarted;
}

void PlayerPoll::endQueueFill()
{
    --m_queueFillsRunning;
}

void PlayerPoll::noteUserStop()
{
    m_userStopped = true;
    ++m_userStops;
}

void PlayerPoll::followPlayState(const Reading &reading)
{
    // A stop pressed after the status was read is newer than this "play".
    if (reading.status.value(QStringLiteral("state"), kStop) == kPlay && m_userStopped &&
        m_userStops == reading.stopsAtStatus)
        m_userStopped = false;
}

bool PlayerPoll::autoRadioDue(const Reading &reading, bool queueHasTracks)
{
    return reading.queueRanOut && queueHasTracks && !m_userStopped && reading.quietSince &&
           *reading.quietSince == m_queueFillsStarted;
}

// MPD stopped by itself past the end of its queue: it then forgets the current song, which a stop keeps.
bool PlayerPoll::ranPastTheEnd(const MPDRecord &status)
{
    return status.value(QStringLiteral("state"), kStop) == kStop && !status.contains(QStringLiteral("song"));
}

// MPD's player stops first and its queue forgets the current song a moment later, so one reading may show
// the stop with the last entry still current. That reading keeps what the tick before saw; a second one in a
// row is a stop made elsewhere.
PlayerPoll::LastEntry PlayerPoll::lastEntryAfter(LastEntry before, const MPDRecord &status)
{
    const std::optional<qint64> song = Text::toInt64(status.value(QStringLiteral("song")));
    const std::optional<qint64> length = Text::toInt64(status.value(QStringLiteral("playlistlength")));
    if (!song || !length || *song != *length - 1)
        return LastEntry::Elsewhere;
    const QString state = status.value(QStringLiteral("state"), kStop);
    if (state == kPlay)
        return LastEntry::Playing;
    if (state == kStop && before == LastEntry::Playing)
        return LastEntry::JustStopped;
    return LastEntry::Elsewhere;
}

PlayerPoll::QueueFill::QueueFill(PlayerPoll &poll) : m_poll(&poll)
{
    poll.beginQueueFill();
}

PlayerPoll::QueueFill::~QueueFill()
{
    if (m_poll)
        m_poll->endQueueFill();
}
