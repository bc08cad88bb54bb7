#include "player/PlayerRadio.h"

#include "core/WorkPool.h"

#include "player/LibraryStore.h"
#include "player/NowPlaying.h"
#include "player/PlayQueue.h"
#include "player/PlayerConnection.h"
#include "player/PlayerPoll.h"
#include "player/RadioState.h"

#include "services/LastFMService.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// How many similar artists the seed artist's look-up asks Last.fm for.
constexpr int kSimilarArtistLimit = 50;

// The queue tracks that seed a radio from the queue.
constexpr qsizetype kSeedTracks = 5;

QStringList filesOf(const QList<Track> &tracks)
{
    QStringList files;
    files.reserve(tracks.size());
    for (const Track &track : tracks)
        files.append(track.file);
    return files;
}

} // namespace

PlayerRadio::PlayerRadio(PlayerConnection &connection, PlayerPoll &poll, PlayQueue &queue,
                         const LibraryStore &library, const NowPlaying &nowPlaying,
                         std::function<void()> claimRefills)
    : m_connection(connection), m_poll(poll), m_queue(queue), m_library(library), m_nowPlaying(nowPlaying),
      m_claimRefills(std::move(claimRefills))
{
    follow(nullptr);
}

PlayerRadio::~PlayerRadio() = default;

bool PlayerRadio::radioEnabled() const
{
    return m_state->enabled();
}

std::optional<RadioEngine::SeedContext> PlayerRadio::radioContext() const
{
    return m_state->context();
}

void PlayerRadio::setRadioEnabled(bool enabled)
{
    m_state->setEnabled(enabled);
}

void PlayerRadio::setRadioContext(const std::optional<RadioEngine::SeedContext> &context)
{
    m_state->setContext(context);
}

void PlayerRadio::follow(std::shared_ptr<RadioState> state)
{
    if (state && state == m_state)
        return;
    if (!state) {
        state = std::make_shared<RadioState>();
        if (m_state) {
            state->setEnabled(m_state->enabled());
            state->setContext(m_state->context());
        }
    }
    const bool wasEnabled = m_state && m_state->enabled();
    const std::optional<RadioEngine::SeedContext> oldContext =
        m_state ? m_state->context() : std::optional<RadioEngine::SeedContext>();
    if (m_state)
        m_state->disconnect(this);
    m_state = std::move(state);
    connect(m_state.get(), &RadioState::enabledChanged, this, &PlayerRadio::radioEnabledChanged);
    connect(m_state.get(), &RadioState::contextChanged, this, &PlayerRadio::radioContextChanged);
    if (m_state->enabled() != wasEnabled)
        Q_EMIT radioEnabledChanged();
    if (m_state->context() != oldContext)
        Q_EMIT radioContextChanged();
}

void PlayerRadio::claimRefills()
{
    if (m_claimRefills)
        m_claimRefills();
}

QCoro::Task<> PlayerRadio::start(Album from)
{
    QPointer<PlayerRadio> self(this);
    const quint64 userStops = m_poll.userStops();
    claimRefills();
    setRadioContext(RadioEngine::contextFromAlbum(from));
    setRadioEnabled(true);
    // The queue read after the album is queued is what the radio tracks leave out.
    QStringList files = filesOf(from.tracks);
    co_await m_queue.enqueueAndPlayAll(std::move(files));
    if (self)
        co_await generate(userStops);
}

QCoro::Task<> PlayerRadio::startFromCurrent()
{
    const QList<Track> queue = m_queue.playlist();
    if (!queue.isEmpty()) {
        setRadioContext(RadioEngine::contextFromPlaylist(queue, kSeedTracks));
    } else {
        const QList<Album> albums = m_library.albums();
        const QString playing = m_nowPlaying.currentAlbum();
        const auto album = std::find_if(albums.cbegin(), albums.cend(),
                                        [&](const Album &candidate) { return candidate.title == playing; });
        if (album != albums.cend())
            setRadioContext(RadioEngine::contextFromAlbum(*album));
    }
    if (!radioContext())
        co_return;
    claimRefills();
    setRadioEnabled(true);
    co_await generate(m_poll.userStops());
}

void PlayerRadio::stop()
{
    setRadioEnabled(false);
    setRadioContext(std::nullopt);
}

QCoro::Task<QString> PlayerRadio::queueVersionNow()
{
    const MPDClient mpd = m_connection.client();
    const QString command = QStringLiteral("status");
    const MPDClient::Reply status = co_await mpd.send(command);
    co_return MPDClient::parseResponse(status.lines).value(QStringLiteral("playlist"));
}

QCoro::Task<> PlayerRadio::generate(quint64 userStops, std::optional<QString> queueVersion)
{
    const std::optional<RadioEngine::SeedContext> context = radioContext();
    if (!context)
        co_return;
    QPointer<PlayerRadio> self(this);
    const RadioEngine::SeedContext seed = *context;
    const QStringList queued = filesOf(m_queue.playlist());
    const QSet<QString> excluded(queued.cbegin(), queued.cend());
    if (!queueVersion) {
        queueVersion = co_await queueVersionNow();
        if (!self)
            co_return;
    }

    const RadioEngine::SimilarArtists similar =
        co_await LastFMService::fetchSimilarArtists(seed.artist, kSimilarArtistLimit);
    if (!self)
        co_return;
    // A large library takes a while to score: off the GUI thread, with a random source of its own. The
    // future is a named local: g++ 12 destroys some temporaries of an awaited expression twice.
    const quint32 randomSeed = m_random.generate();
    QFuture<QList<Track>> drawing =
        QtConcurrent::run(workPool(), [seed, albums = m_library.albums(), excluded, similar, randomSeed] {
            QRandomGenerator random(randomSeed);
            return RadioEngine::generate(seed, albums, radioTrackCount(), excluded, similar, random);
        });
    const QList<Track> tracks = co_await drawing;
    if (!self)
        co_return;
    // The look-up may take seconds: a stop pressed meanwhile is not undone by a "play", and tracks drawn
    // for a queue or a radio that changed since are not added.
    const QString versionNow = co_await queueVersionNow();
    if (!self || m_poll.userStops() != userStops || versionNow != *queueVersion || !radioEnabled() ||
        radioContext() != seed)
        co_return;
    QStringList files = filesOf(tracks);
    co_await m_queue.appendAndPlay(std::move(files));
}

QCoro::Task<> PlayerRadio::continueAfterQueueRanOut()
{
    QPointer<PlayerRadio> self(this);
    const quint64 userStops = m_poll.userStops();
    if (!radioEnabled()) {
        setRadioContext(RadioEngine::contextFromPlaylist(m_queue.playlist(), kSeedTracks));
        setRadioEnabled(true);
    }
    // From the "clear" to the radio's "play" the queue is on its way in, not run out.
    const PlayerPoll::QueueFill fill(m_poll);
    const MPDClient mpd = m_connection.client();
    // The version the "clear" left is the one the fill is for.
    const QStringList commands{QStringLiteral("clear"), QStringLiteral("status")};
    const QList<MPDClient::Reply> cleared = co_await mpd.sendList(commands);
    if (!self)
        co_return;
    const QString version = MPDClient::parseResponse(cleared.at(1).lines).value(QStringLiteral("playlist"));
    // The queue as last read is still the one that ran out: the fill leaves its files out.
    co_await generate(userStops, version);
}
