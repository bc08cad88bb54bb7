// The player state's radio: starting it from an album or from what plays, switching it off, and filling
// the queue with the radio engine's tracks.

#include "player/PlayerViewModel.h"

#include "services/LastFMService.h"

#include <QCoroFuture>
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

QCoro::Task<> PlayerViewModel::startRadio(Album from)
{
    QPointer<PlayerViewModel> self(this);
    m_poll->takeAutoRadio();
    setRadioContext(RadioEngine::contextFromAlbum(from));
    setRadioEnabled(true);
    // The queue read after the album is queued is what the radio tracks leave out.
    co_await addAndPlay(filesOf(from.tracks), QueueStart::Cleared);
    if (self)
        co_await generateRadioQueue();
}

QCoro::Task<> PlayerViewModel::startRadioFromCurrent()
{
    if (!m_playlist.isEmpty()) {
        setRadioContext(RadioEngine::contextFromPlaylist(m_playlist, kSeedTracks));
    } else {
        const auto playing = std::find_if(m_albums.cbegin(), m_albums.cend(),
                                          [this](const Album &album) { return album.title == m_currentAlbum; });
        if (playing != m_albums.cend())
            setRadioContext(RadioEngine::contextFromAlbum(*playing));
    }
    if (!m_radioContext)
        co_return;
    m_poll->takeAutoRadio();
    setRadioEnabled(true);
    co_await generateRadioQueue();
}

void PlayerViewModel::stopRadio()
{
    setRadioEnabled(false);
    setRadioContext(std::nullopt);
}

QCoro::Task<> PlayerViewModel::generateRadioQueue()
{
    if (!m_radioContext)
        co_return;
    QPointer<PlayerViewModel> self(this);
    const RadioEngine::SeedContext seed = *m_radioContext;
    const QStringList queued = filesOf(m_playlist);
    const QSet<QString> excluded(queued.cbegin(), queued.cend());
    const quint64 userStops = m_poll->userStops();

    const RadioEngine::SimilarArtists similar = co_await LastFMService::fetchSimilarArtists(seed.artist, kSimilarArtistLimit);
    if (!self)
        co_return;
    // A large library takes a while to score: off the GUI thread, with a random source of its own. The
    // future is a named local: g++ 12 destroys some temporaries of an awaited expression twice.
    const quint32 randomSeed = m_radioRandom.generate();
    QFuture<QList<Track>> drawing = QtConcurrent::run([seed, albums = m_albums, excluded, similar, randomSeed] {
        QRandomGenerator random(randomSeed);
        return RadioEngine::generate(seed, albums, radioTrackCount(), excluded, similar, random);
    });
    const QList<Track> tracks = co_await drawing;
    // The look-up may take seconds: a stop pressed meanwhile is not undone by a "play".
    if (!self || m_poll->userStops() != userStops)
        co_return;
    co_await addAndPlay(filesOf(tracks), QueueStart::Kept);
}

QCoro::Task<> PlayerViewModel::continueWithRadio()
{
    QPointer<PlayerViewModel> self(this);
    if (!m_radioEnabled) {
        setRadioContext(RadioEngine::contextFromPlaylist(m_playlist, kSeedTracks));
        setRadioEnabled(true);
    }
    // From the "clear" to the radio's "play" the queue is on its way in, not run out.
    const QueueFill fill(this);
    co_await sendIgnoringErrors(QStringLiteral("clear"));
    // The queue as last read is still the one that ran out: the fill leaves its files out.
    if (self)
        co_await generateRadioQueue();
}
