#include "player/PlayerViewModel.h"

#include "player/LibraryFreshness.h"
#include "player/NowPlayingPublisher.h"

#include "audio/AudioSampleProvider.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/ChangeNotice.h"
#include "core/Teardown.h"

#include <QPointer>

#include <utility>

PlayerViewModel::PlayerViewModel(QObject *parent)
    : QObject(parent), m_connection(std::make_unique<PlayerConnection>(MPDClient::fromSettings())),
      m_poll(std::make_unique<PlayerPoll>(PlayerPoll::Player{
          [this] { return m_connection->readingClient(); },
          [this](const PlayerPoll::Reading &reading) { publish(reading); },
          [this](const QString &error) { publishFailure(error); },
          [this](PlayerPoll::Reading reading) { return followPoll(std::move(reading)); },
          [this] { return alsoReadWithPoll(); },
      })),
      m_nowPlaying(std::make_unique<NowPlaying>()),
      m_queue(std::make_unique<PlayQueue>(*m_connection, *m_poll, *m_nowPlaying)),
      m_library(std::make_unique<LibraryStore>(*m_connection, *m_poll, *m_queue, *m_nowPlaying)),
      m_analysis(std::make_unique<PlayerAnalysis>(*m_library)),
      m_publisher(std::make_unique<NowPlayingPublisher>(*m_nowPlaying, *m_library)),
      m_plays(std::make_unique<PlayStatistics>(*m_connection, *m_nowPlaying, *m_library)),
      m_libraryFreshness(std::make_unique<LibraryFreshness>(*m_connection, *m_poll, *m_library)),
      m_radio(std::make_unique<PlayerRadio>(*m_connection, *m_poll, *m_queue, *m_library, *m_nowPlaying)),
      m_sampleRate(sharedSampleRate())
{
    connect(m_poll.get(), &PlayerPoll::refreshFinished, this, &PlayerViewModel::refreshFinished);
    connect(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt, this, [this] {
        m_library->emptyForRebuild();
        m_library->load();
    });
}

PlayerViewModel::~PlayerViewModel() = default;

namespace {

QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

// One device, one rate: the matcher is the process's, switched through the player state whose poll leads
// the program, and every window shows the match it made.
std::shared_ptr<SampleRateMatcher> PlayerViewModel::sharedSampleRate()
{
    static std::weak_ptr<SampleRateMatcher> shared;
    if (std::shared_ptr<SampleRateMatcher> matcher = shared.lock())
        return matcher;
    auto matcher = std::make_shared<SampleRateMatcher>(SampleRateMatcher::Player{
        [] { return s_leading ? s_leading->m_connection->audioOutputs() : QList<MPDClient::AudioOutput>(); },
        [](const QString &command) {
            return s_leading ? s_leading->m_queue->sendIgnoringErrors(command) : nothingToDo();
        },
        [] { return s_leading ? s_leading->m_connection->refreshOutputs() : nothingToDo(); },
    });
    shared = matcher;
    return matcher;
}

// --- lifecycle ---

// MPD reaches every ALSA device by its own name (see AudioDevices::createOutputAggregate), so the devices
// that sample-rate matching switches always exist and start() has none to create.
void PlayerViewModel::start()
{
    m_poll->start();
    m_poll->claimAutoRadio();
    startUp();
}

QCoro::Task<> PlayerViewModel::startUp()
{
    QPointer<PlayerViewModel> self(this);
    // The credentials are read from the keyring while the window is made and painted; MPD may want the
    // password.
    QFuture<void> credentials = AppSettings::shared()->credentialsRead();
    co_await Teardown::FutureWait(std::move(credentials));
    if (!self)
        co_return;
    co_await m_connection->refreshOutputs();
    if (!self)
        co_return;
    // The desktop's media controls are offered once the window is up, with no wait on the session bus
    // before it.
    NowPlayingPublisher::setUpRemoteCommands(&PlayerViewModel::current);
    co_await refresh();
    if (!self || !m_library->albums().isEmpty())
        co_return;
    co_await m_library->load();
}

void PlayerViewModel::stop()
{
    m_poll->stop();
}

void PlayerViewModel::reconnect()
{
    m_connection->setClient(MPDClient::fromSettings());
    m_poll->forgetQueueVersion();
    reconnectAndReload();
}

QCoro::Task<> PlayerViewModel::reconnectAndReload()
{
    QPointer<PlayerViewModel> self(this);
    co_await refresh();
    if (!self)
        co_return;
    co_await m_library->load();
}

// --- polling ---

QCoro::Task<> PlayerViewModel::followPoll(PlayerPoll::Reading reading)
{
    QPointer<PlayerViewModel> self(this);

    const QString state = reading.status.value(QStringLiteral("state"), QStringLiteral("stop"));
    const QString format = reading.status.value(QStringLiteral("audio"));
    const QString songId = reading.status.value(QStringLiteral("songid"));
    // With several windows open, one poll acts for the program on the device and the desktop.
    const bool leads = m_poll->leadsProgram();

    // Sample-rate matching: a playing stream sets the chosen device's rate; a stop forgets the match.
    if (leads) {
        s_leading = this;
        co_await m_sampleRate->followStatus(state, format, songId);
        if (!self)
            co_return;
    }

    if (m_poll->outputsDue()) {
        const auto outputs = reading.alsoRead.constFind(QStringLiteral("outputs"));
        if (outputs != reading.alsoRead.cend()) {
            m_connection->takeOutputs(*outputs);
        } else {
            co_await m_connection->refreshOutputs();
            if (!self)
                co_return;
        }
    }

    // The refill runs as a task of its own: its web look-up may take seconds, and the ticks go on meanwhile.
    if (m_poll->autoRadioDue(reading, !m_queue->playlist().isEmpty()))
        m_radio->continueAfterQueueRanOut();

    m_poll->followPlayState(reading);
    if (leads)
        m_publisher->publish(state);
}

// The readings due after the next poll ride in its command list rather than taking exchanges of their own.
QStringList PlayerViewModel::alsoReadWithPoll() const
{
    QStringList commands = m_libraryFreshness->stampWantedWithNextPoll();
    if (m_poll->outputsDueNext())
        commands.append(QStringLiteral("outputs"));
    return commands;
}

void PlayerViewModel::publishFailure(const QString &error)
{
    m_connection->setConnected(false);
    m_connection->setError(error);
    m_nowPlaying->forget();
    m_analysis->forgetPlayingFile();
    // MPD may come back with another queue under the same version number.
    m_poll->forgetQueueVersion();
    if (m_poll->leadsProgram())
        m_publisher->publish(QStringLiteral("stop"));
}

void PlayerViewModel::publish(const PlayerPoll::Reading &reading)
{
    // The queue first: a song change is announced with the queue it plays from.
    if (reading.queue)
        m_queue->setPlaylist(*reading.queue, reading.queueTicket);
    m_nowPlaying->publish(reading.status, reading.song);
    const QString file = m_nowPlaying->currentFile();
    if (file.isEmpty() || m_nowPlaying->isStopped())
        m_analysis->forgetPlayingFile();
    else
        m_analysis->analyzeDR14(file);
    m_connection->setConnected(true);
    m_connection->setError(std::nullopt);
    m_libraryFreshness->takeReading(reading.alsoRead);
    // Each window shows what plays; one poll per server counts the play.
    if (m_poll->leadsServer())
        m_plays->followPlayCount(file);
    m_analysis->followWaveform(file);
    if (m_poll->leadsProgram())
        AudioSampleProvider::shared()->update(file, m_nowPlaying->elapsed(), m_nowPlaying->isPlaying());
}

QCoro::Task<> PlayerViewModel::stopPlayback()
{
    m_poll->noteUserStop();
    m_radio->stop();
    co_await m_queue->sendAndReread(QStringLiteral("stop"), PlayQueue::Reread::State);
}
