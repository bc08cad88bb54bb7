#include "player/PlayerViewModel.h"

#include "player/LibraryFreshness.h"

#include "audio/AudioSampleProvider.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/ChangeNotice.h"
#include "core/Teardown.h"

#include <QPointer>

#include <utility>

PlayerViewModel::PlayerViewModel(QObject *parent) : PlayerViewModel(*PlayerStates::program(), parent) {}

PlayerViewModel::PlayerViewModel(PlayerStates &program, QObject *parent)
    : QObject(parent), m_program(&program),
      m_connection(std::make_unique<PlayerConnection>(MPDClient::fromSettings())),
      m_poll(std::make_unique<PlayerPoll>(PlayerPoll::Player{
          [this] { return m_connection->readingClient(); },
          [this](const PlayerPoll::Reading &reading) { publish(reading); },
          [this](const QString &error) { publishFailure(error); },
          [this](PlayerPoll::Reading reading) { return followPoll(std::move(reading)); },
          [this] { return alsoReadWithPoll(); },
      })),
      m_nowPlaying(std::make_unique<NowPlaying>()),
      m_queue(std::make_unique<PlayQueue>(*m_connection, *m_poll, *m_nowPlaying)),
      m_library(
          std::make_unique<LibraryStore>(*m_connection, *m_poll, *m_queue, *m_nowPlaying, program.work())),
      m_analysis(std::make_unique<PlayerAnalysis>(*m_library, program.work())),
      m_plays(std::make_unique<PlayStatistics>(*m_connection, *m_nowPlaying, *m_library, program)),
      m_libraryFreshness(std::make_unique<LibraryFreshness>(*m_connection, *m_poll, *m_library)),
      m_radio(std::make_unique<PlayerRadio>(*m_connection, *m_poll, *m_queue, *m_library, *m_nowPlaying,
                                            [this] {
                                                if (m_program)
                                                    m_program->takeRadio(this);
                                            })),
      m_sampleRate(program.sampleRate()), m_work(program.work())
{
    program.attach(this);
    connect(m_poll.get(), &PlayerPoll::refreshFinished, this, &PlayerViewModel::refreshFinished);
    connect(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt, this, [this] {
        m_library->emptyForRebuild();
        m_library->load();
    });
}

PlayerViewModel::~PlayerViewModel()
{
    if (m_program)
        m_program->detach(this);
}

// --- lifecycle ---

// MPD reaches every ALSA device by its own name (see AudioDevices::createOutputAggregate), so the devices
// that sample-rate matching switches always exist and start() has none to create.
void PlayerViewModel::start()
{
    m_poll->start();
    m_program->enter(this);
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
    m_program->offerRemoteCommands();
    co_await refresh();
    if (!self || !m_library->albums().isEmpty())
        co_return;
    co_await m_library->load();
}

void PlayerViewModel::stop()
{
    m_poll->stop();
    m_program->leave(this);
}

void PlayerViewModel::reconnect()
{
    m_connection->setClient(MPDClient::fromSettings());
    m_program->changeServer(this);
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
    // Sample-rate matching: a playing stream sets the chosen device's rate; a stop forgets the match. With
    // several windows open, one player state acts for the program on the device and the desktop.
    if (actsForProgram()) {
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
    if (m_poll->autoRadioDue(reading, !m_queue->playlist().isEmpty()) && m_program->continuesRadio(this))
        m_radio->continueAfterQueueRanOut();

    m_poll->followPlayState(reading);
    m_program->publishNowPlaying(this, state);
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
    // A player state that acts for the program while its MPD does not answer hands that to one that reads.
    m_program->noteReading(this, false);
    m_program->publishNowPlaying(this, QStringLiteral("stop"));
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
    m_program->noteReading(this, true);
    // Each window shows what plays; one player state per server counts the play.
    if (m_program->countsPlays(this))
        m_plays->followPlayCount(file);
    m_analysis->followWaveform(file);
    if (actsForProgram())
        AudioSampleProvider::shared()->update(file, m_nowPlaying->elapsed(), m_nowPlaying->isPlaying());
}

QCoro::Task<> PlayerViewModel::stopPlayback()
{
    m_poll->noteUserStop();
    m_radio->stop();
    co_await m_queue->sendAndReread(QStringLiteral("stop"), PlayQueue::Reread::State);
}
