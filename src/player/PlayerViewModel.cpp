#include "player/PlayerViewModel.h"

#include "player/LibraryFreshness.h"
#include "player/LibraryStore.h"
#include "player/LibraryTitleIndex.h"
#include "player/NowPlayingPublisher.h"
#include "player/PlayStatistics.h"
#include "player/PlayerRadio.h"

#include "audio/AudioSampleProvider.h"

#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/LibraryModel.h"
#include "core/QueueReader.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

const QString kPlay = QStringLiteral("play");
const QString kStop = QStringLiteral("stop");

// MPD's refusals of a command's argument: a malformed one (2) or one that names nothing (50).
bool refusesOnlyItsArgument(const MPDClient::Ack &ack)
{
    return ack.code == 2 || ack.code == 50;
}

// Why MPD did not do a command: its refusal or the connection's failure; empty when it did.
QString reasonOf(const MPDClient::Outcome &outcome)
{
    if (outcome.failed())
        return outcome.failure->message;
    return outcome.refused() ? outcome.ack->message : QString();
}

// The commands cut into consecutive lists of at most `maxCommands` commands and `maxBytes` bytes of
// command lines each (a single longer command forms a list of its own), in order.
QList<QStringList> commandListBatches(const QStringList &commands, qsizetype maxCommands, qsizetype maxBytes)
{
    QList<QStringList> batches;
    QStringList batch;
    qsizetype bytes = 0;
    for (const QString &command : commands) {
        const qsizetype size = command.toUtf8().size() + 1;
        if (!batch.isEmpty() && (batch.size() >= maxCommands || bytes + size > maxBytes)) {
            batches.append(batch);
            batch.clear();
            bytes = 0;
        }
        batch.append(command);
        bytes += size;
    }
    if (!batch.isEmpty())
        batches.append(batch);
    return batches;
}

QPointer<PlayerViewModel> &currentModel()
{
    static QPointer<PlayerViewModel> model;
    return model;
}

// The song id of an "addid" reply: the first line that begins with "Id:", cut at its colons, the last
// piece trimmed. Only a decimal number is an id; anything else is not sent back to MPD.
std::optional<QString> songIdOf(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Id:")))
            continue;
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        const QString id = pieces.isEmpty() ? QString() : Text::trimmedSpaces(pieces.last());
        const bool digits = !id.isEmpty() && std::all_of(id.cbegin(), id.cend(),
                                                         [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits)
            return std::nullopt;
        return id;
    }
    return std::nullopt;
}

// The command that acts on one queue entry: "<verb>id <song id>" where MPD gave the entry an id, else
// "<verb> <position>".
QString queueEntryCommand(const QString &verb, const Track &entry)
{
    if (entry.songId)
        return verb + QStringLiteral("id ") + QString::number(*entry.songId);
    return verb + QLatin1Char(' ') + QString::number(entry.pos);
}

} // namespace

PlayerViewModel::PlayerViewModel(QObject *parent)
    : QObject(parent), m_mpd(MPDClient::fromSettings()),
      m_poll(std::make_unique<PlayerPoll>(PlayerPoll::Player{
          [this] { return m_mpd; },
          [this](const PlayerPoll::Reading &reading) { publish(reading); },
          [this](const QString &error) { publishFailure(error); },
          [this](PlayerPoll::Reading reading) { return followPoll(std::move(reading)); },
      })),
      m_nowPlaying(std::make_unique<NowPlayingPublisher>(*this)),
      m_plays(std::make_unique<PlayStatistics>(*this)), m_library(std::make_unique<LibraryStore>(*this)),
      m_libraryFreshness(std::make_unique<LibraryFreshness>(*this, *m_library)),
      m_radio(std::make_unique<PlayerRadio>(
          *this, *m_poll,
          [this](QStringList files) { return addAndPlay(std::move(files), QueueStart::Kept); })),
      m_sampleRate(SampleRateMatcher::Player{
          [this] { return m_audioOutputs; },
          [this](const QString &command) { return sendIgnoringErrors(command); },
          [this] { return refreshOutputs(); },
      }),
      m_titleIndex(std::make_unique<LibraryTitleIndex>())
{
    connect(this, &PlayerViewModel::albumsChanged, m_titleIndex.get(),
            [this] { m_titleIndex->rebuild(m_albums); });
    connect(this, &PlayerViewModel::albumChanged, m_titleIndex.get(),
            [this] { m_titleIndex->retarget(m_albums); });
    connect(m_titleIndex.get(), &LibraryTitleIndex::indexChanged, this, &PlayerViewModel::titleIndexChanged);
    connect(&m_sampleRate, &SampleRateMatcher::sampleRateMatchedChanged, this,
            &PlayerViewModel::sampleRateMatchedChanged);
    connect(&m_sampleRate, &SampleRateMatcher::matchedSampleRateChanged, this,
            &PlayerViewModel::matchedSampleRateChanged);
    connect(&m_sampleRate, &SampleRateMatcher::matchedDeviceNameChanged, this,
            &PlayerViewModel::matchedDeviceNameChanged);
    connect(m_library.get(), &LibraryStore::genresAdded, this, &PlayerViewModel::replaceAlbumsWithGenres);
    connect(m_poll.get(), &PlayerPoll::refreshFinished, this, &PlayerViewModel::refreshFinished);
    connect(AppNotifications::shared(), &AppNotifications::mpdDatabaseRebuilt, this, [this] {
        setAlbums({});
        loadLibrary();
    });
}

PlayerViewModel::~PlayerViewModel() = default;

PlayerViewModel *PlayerViewModel::current()
{
    return currentModel();
}

void PlayerViewModel::setCurrent(PlayerViewModel *model)
{
    currentModel() = model;
}

// --- lifecycle ---

void PlayerViewModel::start()
{
    ensureAggregateDevices();
    m_poll->start();
    m_poll->claimAutoRadio();
    startUp();
}

QCoro::Task<> PlayerViewModel::startUp()
{
    QPointer<PlayerViewModel> self(this);
    // The credentials are read from the keyring while the window is made and painted; MPD may want the
    // password.
    const QFuture<void> credentials = AppSettings::shared()->credentialsRead();
    co_await credentials;
    if (!self)
        co_return;
    co_await refreshOutputs();
    if (!self)
        co_return;
    // The desktop's media controls are offered once the window is up, with no wait on the session bus
    // before it.
    NowPlayingPublisher::setUpRemoteCommands();
    co_await refresh();
    if (!self || !m_albums.isEmpty())
        co_return;
    co_await loadLibrary();
}

void PlayerViewModel::stop()
{
    m_poll->stop();
}

void PlayerViewModel::reconnect()
{
    m_mpd = MPDClient::fromSettings();
    m_poll->forgetQueueVersion();
    reconnectAndReload();
}

QCoro::Task<> PlayerViewModel::reconnectAndReload()
{
    QPointer<PlayerViewModel> self(this);
    co_await refresh();
    if (!self)
        co_return;
    co_await loadLibrary();
}

// --- polling ---

QCoro::Task<> PlayerViewModel::refresh()
{
    return m_poll->refresh();
}

QCoro::Task<> PlayerViewModel::followPoll(PlayerPoll::Reading reading)
{
    QPointer<PlayerViewModel> self(this);

    const QString st = reading.status.value(QStringLiteral("state"), kStop);
    const QString fmt = reading.status.value(QStringLiteral("audio"));
    const QString songId = reading.status.value(QStringLiteral("songid"));

    // Sample-rate matching: a playing stream sets the chosen device's rate; a stop forgets the match.
    co_await m_sampleRate.followStatus(st, fmt, songId);
    if (!self)
        co_return;

    if (m_poll->outputsDue()) {
        co_await refreshOutputs();
        if (!self)
            co_return;
    }

    // The refill runs as a task of its own: its web look-up may take seconds, and the ticks go on meanwhile.
    if (m_poll->autoRadioDue(reading, !m_playlist.isEmpty()))
        m_radio->continueAfterQueueRanOut();

    m_poll->followPlayState(reading);
    m_nowPlaying->publish(st);
}

void PlayerViewModel::publishFailure(const QString &error)
{
    setConnected(false);
    setError(error);
    forgetLiveState();
}

void PlayerViewModel::forgetLiveState()
{
    setState(kStop);
    setCurrentTitle(QStringLiteral("---"));
    setCurrentArtist({});
    setCurrentAlbum({});
    setCurrentFile({});
    setCurrentPos(std::nullopt);
    setAudioFormat({});
    setElapsed(0);
    setDuration(0);
    setBitrate({});
    m_analysis.forgetPlayingFile();
    // MPD may come back with another queue under the same version number.
    m_poll->forgetQueueVersion();
    m_nowPlaying->publish(kStop);
}

void PlayerViewModel::publish(const PlayerPoll::Reading &reading)
{
    const MPDRecord &status = reading.status;
    const MPDRecord &song = reading.song;
    const QString file = song.value(QStringLiteral("file"));

    setState(status.value(QStringLiteral("state"), kStop));
    setCurrentTitle(
        song.value(QStringLiteral("Title"), song.value(QStringLiteral("file"), QStringLiteral("---"))));
    setCurrentArtist(song.value(QStringLiteral("Artist")));
    setCurrentAlbum(song.value(QStringLiteral("Album")));
    setCurrentFile(file);
    const auto pos = song.constFind(QStringLiteral("Pos"));
    setCurrentPos(pos == song.cend() ? std::nullopt : Text::toInt64(*pos));
    setAudioFormat(status.value(QStringLiteral("audio")));
    setElapsed(LibraryModel::readDuration(status.value(QStringLiteral("elapsed"))));
    setDuration(LibraryModel::readDuration(status.value(QStringLiteral("duration"))));
    setBitrate(status.value(QStringLiteral("bitrate")));
    if (file.isEmpty() || m_state == kStop)
        m_analysis.forgetPlayingFile();
    else
        analyzeDR14(file);
    setConnected(true);
    setError(std::nullopt);
    if (reading.queue)
        setPlaylist(*reading.queue);
    m_plays->followPlayCount(file);
    if (!file.isEmpty() && file != m_waveformFile) {
        setWaveformFile(file);
        setWaveformPeaks({});
        generateWaveform(file);
    }
    updateSampleFeed(file, m_elapsed, m_state == kPlay);
}

QCoro::Task<> PlayerViewModel::refreshOutputs()
{
    QPointer<PlayerViewModel> self(this);
    const MPDClient mpd = m_mpd;
    const MPDClient::Reply reply = co_await mpd.send(QStringLiteral("outputs"));
    if (!self || reply.failed())
        co_return;
    setAudioOutputs(MPDClient::parseOutputs(reply.lines));
}

QCoro::Task<> PlayerViewModel::refreshPlaylist()
{
    QPointer<PlayerViewModel> self(this);
    const MPDClient mpd = m_mpd;
    QueueReader::Reading reading = co_await QueueReader::read(mpd, m_poll->queueLengthSeen());
    if (!self || !reading.queue)
        co_return;
    setPlaylist(reading.queue->tracks);
}

// --- playback and queue commands ---

QCoro::Task<> PlayerViewModel::sendIgnoringErrors(QString command)
{
    const MPDClient mpd = m_mpd;
    co_await mpd.send(command);
}

QCoro::Task<> PlayerViewModel::sendAndReread(QString command, Reread reread)
{
    QPointer<PlayerViewModel> self(this);
    co_await sendIgnoringErrors(command);
    if (!self)
        co_return;
    if (reread == Reread::State)
        co_await refresh();
    else
        co_await refreshPlaylist();
}

QCoro::Task<> PlayerViewModel::addAlbum(Album album)
{
    if (!album.folder.isEmpty()) {
        QPointer<PlayerViewModel> self(this);
        const MPDClient mpd = m_mpd;
        const MPDClient::Reply reply =
            co_await mpd.send(QStringLiteral("add ") + MPDClient::quoteArgument(album.folder));
        if (!self)
            co_return;
        const QString reason = reasonOf(reply);
        const qsizetype songs = std::max<qsizetype>(album.tracks.size(), 1);
        reportQueueAdds(reply.ok() ? 0 : songs, songs, reason);
        co_return;
    }
    QStringList files;
    files.reserve(album.tracks.size());
    for (const Track &track : std::as_const(album.tracks))
        files.append(track.file);
    co_await addFiles(std::move(files));
}

QCoro::Task<> PlayerViewModel::togglePlayPause()
{
    return m_state == kPlay ? pause() : play();
}

QCoro::Task<> PlayerViewModel::play()
{
    m_poll->clearUserStop();
    // "play" starts a stopped queue; "pause 0" resumes and leaves a playing song alone.
    const bool stopped = m_state == kStop && !m_playlist.isEmpty();
    const QString command = stopped ? QStringLiteral("play") : QStringLiteral("pause 0");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::pause()
{
    const QString command = QStringLiteral("pause 1");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::stopPlayback()
{
    m_poll->noteUserStop();
    setRadioEnabled(false);
    setRadioContext(std::nullopt);
    const QString command = QStringLiteral("stop");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::seek(double position)
{
    if (!std::isfinite(position))
        co_return;
    position = std::max(position, 0.0);
    if (m_duration > 0)
        position = std::min(position, m_duration);
    // Whole seconds must fit a signed 64-bit number (a song of unknown length has no upper bound).
    if (position >= 9.2e18)
        co_return;
    const QString command = QStringLiteral("seekcur ") + QString::number(qint64(position));
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::next()
{
    const QString command = QStringLiteral("next");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::prev()
{
    const QString command = QStringLiteral("previous");
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::playTrack(qint64 pos)
{
    const QString command = QStringLiteral("play ") + QString::number(pos);
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::playAlbum(Album album)
{
    QPointer<PlayerViewModel> self(this);
    {
        const QueueFill fill(this);
        co_await sendIgnoringErrors(QStringLiteral("clear"));
        if (!self)
            co_return;
        co_await addAlbum(album);
        if (!self)
            co_return;
        co_await sendIgnoringErrors(QStringLiteral("play"));
        if (!self)
            co_return;
    }
    co_await refreshPlaylist();
    if (self)
        co_await refresh();
}

QCoro::Task<> PlayerViewModel::enqueueAlbum(Album album)
{
    QPointer<PlayerViewModel> self(this);
    co_await addAlbum(album);
    if (self)
        co_await refreshPlaylist();
}

QCoro::Task<> PlayerViewModel::enqueueTrack(QString file)
{
    const QString command = QStringLiteral("add ") + MPDClient::quoteArgument(file);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayerViewModel::enqueueAndPlay(QString file)
{
    QPointer<PlayerViewModel> self(this);
    {
        const QueueFill fill(this);
        const MPDClient mpd = m_mpd;
        const MPDClient::Reply added =
            co_await mpd.send(QStringLiteral("addid ") + MPDClient::quoteArgument(file));
        if (!self)
            co_return;
        reportQueueAdds(added.ok() ? 0 : 1, 1, reasonOf(added));
        if (const std::optional<QString> id = songIdOf(added.lines)) {
            co_await sendIgnoringErrors(QStringLiteral("playid ") + *id);
            if (!self)
                co_return;
        }
    }
    co_await refreshPlaylist();
    if (self)
        co_await refresh();
}

QCoro::Task<> PlayerViewModel::removeFromQueue(qint64 pos)
{
    const QString command = QStringLiteral("delete ") + QString::number(pos);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayerViewModel::clearQueue()
{
    const QString command = QStringLiteral("clear");
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayerViewModel::playQueueEntry(Track entry)
{
    const QString command = queueEntryCommand(QStringLiteral("play"), entry);
    co_await sendAndReread(command, Reread::State);
}

QCoro::Task<> PlayerViewModel::removeQueueEntry(Track entry)
{
    const QString command = queueEntryCommand(QStringLiteral("delete"), entry);
    co_await sendAndReread(command, Reread::Queue);
}

QCoro::Task<> PlayerViewModel::enqueueAndPlayAll(QStringList files)
{
    return addAndPlay(std::move(files), QueueStart::Cleared);
}

QCoro::Task<> PlayerViewModel::enqueueFiles(QStringList files)
{
    QPointer<PlayerViewModel> self(this);
    co_await addFiles(std::move(files));
    if (self)
        co_await refreshPlaylist();
}

QCoro::Task<> PlayerViewModel::addAndPlay(QStringList files, QueueStart start)
{
    QPointer<PlayerViewModel> self(this);
    {
        const QueueFill fill(this);
        if (start == QueueStart::Cleared) {
            co_await sendIgnoringErrors(QStringLiteral("clear"));
            if (!self)
                co_return;
        }
        co_await addFiles(std::move(files));
        if (!self)
            co_return;
        co_await sendIgnoringErrors(QStringLiteral("play"));
        if (!self)
            co_return;
    }
    co_await refreshPlaylist();
}

QCoro::Task<> PlayerViewModel::addFiles(QStringList files)
{
    QPointer<PlayerViewModel> self(this);
    QStringList adds;
    adds.reserve(files.size());
    for (const QString &file : std::as_const(files))
        adds.append(QStringLiteral("add ") + MPDClient::quoteArgument(file));
    const MPDClient mpd = m_mpd;
    qsizetype added = 0;
    QString reason;
    bool stopped = false;
    const QList<QStringList> lists = commandListBatches(adds, kAddListCommands, kAddListBytes);
    for (QStringList list : lists) {
        while (!list.isEmpty() && !stopped) {
            const QList<MPDClient::Reply> replies = co_await mpd.sendList(list);
            if (!self)
                co_return;
            // MPD stops a list at the first add it refuses. A refusal of that one file (not in the
            // database, a bad path) costs only that file: the adds after it are sent again. Any other
            // refusal (permission, password) would refuse them too, and after a lost connection it is
            // not known which adds MPD ran: the adds stop there.
            const auto failed = std::find_if(replies.cbegin(), replies.cend(),
                                             [](const MPDClient::Reply &reply) { return !reply.ok(); });
            added += failed - replies.cbegin();
            if (failed == replies.cend())
                break;
            reason = reasonOf(*failed);
            stopped = failed->failed() || !refusesOnlyItsArgument(*failed->ack);
            list = list.mid(failed - replies.cbegin() + 1);
        }
        if (stopped)
            break;
    }
    reportQueueAdds(files.size() - added, files.size(), reason);
}

void PlayerViewModel::reportQueueAdds(qsizetype missed, qsizetype total, const QString &reason)
{
    if (missed <= 0) {
        update(m_queueError, std::optional<QString>(), &PlayerViewModel::queueErrorChanged);
        return;
    }
    const QString text = total == 1 ? QStringLiteral("The song was not added to the queue: %1").arg(reason)
                                    : QStringLiteral("%1 of %2 songs were not added to the queue: %3")
                                          .arg(missed)
                                          .arg(total)
                                          .arg(reason);
    update(m_queueError, std::optional<QString>(text), &PlayerViewModel::queueErrorChanged);
}

PlayerViewModel::QueueFill::QueueFill(PlayerViewModel *model) : m_poll(model->m_poll.get())
{
    m_poll->beginQueueFill();
}

PlayerViewModel::QueueFill::~QueueFill()
{
    if (m_poll)
        m_poll->endQueueFill();
}

// --- steps wired by the features built on the player state ---

// Nothing to create here: MPD reaches every ALSA device by its own name (see
// AudioDevices::createOutputAggregate), so the devices that sample-rate matching switches always exist.
void PlayerViewModel::ensureAggregateDevices() {}

void PlayerViewModel::analyzeDR14(const QString &file)
{
    m_analysis.analyzeDR14(file);
}

void PlayerViewModel::generateWaveform(const QString &file)
{
    m_analysis.generateWaveform(file);
}

QCoro::Task<> PlayerViewModel::scanDR14ForAlbum(int albumIdx)
{
    return m_analysis.scanDR14ForAlbum(albumIdx);
}

void PlayerViewModel::updateSampleFeed(const QString &file, double elapsed, bool playing)
{
    AudioSampleProvider::shared()->update(file, elapsed, playing);
}

// --- the library ---

QCoro::Task<> PlayerViewModel::loadLibrary()
{
    return m_library->load();
}

QCoro::Task<> PlayerViewModel::updateDB(QString path)
{
    return m_library->updateDB(std::move(path));
}

QCoro::Task<> PlayerViewModel::loadPreferredStickers()
{
    return m_library->loadPreferredStickers();
}

void PlayerViewModel::setGenreLookup(std::shared_ptr<GenreLookup> lookup)
{
    m_library->setGenreLookup(std::move(lookup));
}

void PlayerViewModel::setGenreLookupPause(std::chrono::milliseconds pause)
{
    m_library->setGenreLookupPause(pause);
}

void PlayerViewModel::setUpdateWait(LibraryReader::UpdateWait wait)
{
    m_library->setUpdateWait(wait);
}

void PlayerViewModel::buildVersionIndex()
{
    setVersionIndex(TrackVersions::indexOf(m_albums));
}

QString PlayerViewModel::normalizeTrackTitle(const QString &title, const QString &artist)
{
    return TrackVersions::key(title, artist);
}

std::shared_ptr<const TrackVersions::TitleIndex> PlayerViewModel::titleIndex() const
{
    return m_titleIndex->index();
}

qint64 PlayerViewModel::versionCount(const Track &track) const
{
    return m_versionIndex.value(normalizeTrackTitle(track.title, track.artist), 0);
}

std::optional<Album> PlayerViewModel::currentPlayingAlbum() const
{
    const auto first = [this](auto matches) -> std::optional<Album> {
        const auto it = std::find_if(m_albums.cbegin(), m_albums.cend(), matches);
        return it == m_albums.cend() ? std::nullopt : std::optional<Album>(*it);
    };
    if (!m_currentFile.isEmpty()) {
        const auto holdsFile = [this](const Album &album) {
            return std::any_of(album.tracks.cbegin(), album.tracks.cend(),
                               [this](const Track &track) { return track.file == m_currentFile; });
        };
        if (std::optional<Album> album = first(holdsFile))
            return album;
    }
    if (std::optional<Album> album = first([this](const Album &album) {
            return album.title == m_currentAlbum && album.artist == m_currentArtist;
        }))
        return album;
    return first([this](const Album &album) { return album.title == m_currentAlbum; });
}

// Only genres changed: no need to compare the whole library with itself.
void PlayerViewModel::replaceAlbumsWithGenres(const QList<Album> &albums)
{
    dropSpareAlbums();
    m_albums = albums;
    Q_EMIT albumsChanged();
    prepareSpareAlbums({});
}

// --- radio ---

QCoro::Task<> PlayerViewModel::startRadio(Album from)
{
    return m_radio->start(std::move(from));
}

QCoro::Task<> PlayerViewModel::startRadioFromCurrent()
{
    return m_radio->startFromCurrent();
}

void PlayerViewModel::stopRadio()
{
    m_radio->stop();
}

void PlayerViewModel::setRadioRandom(const QRandomGenerator &random)
{
    m_radio->setRandom(random);
}

// --- plays, ratings and preferred versions ---

QCoro::Task<> PlayerViewModel::recordPlay(QString file)
{
    return m_plays->recordPlay(std::move(file));
}

QCoro::Task<> PlayerViewModel::setRating(Track track, qint64 rating)
{
    return m_plays->setRating(std::move(track), rating);
}

QCoro::Task<Album> PlayerViewModel::loadRatings(Album album)
{
    return m_plays->loadRatings(std::move(album));
}

QCoro::Task<> PlayerViewModel::setPreferredVersion(QString file, QString title, QString artist)
{
    return m_plays->setPreferredVersion(std::move(file), std::move(title), std::move(artist));
}

QCoro::Task<QList<PlayerViewModel::PlayStats>> PlayerViewModel::loadPlayStats()
{
    return m_plays->loadPlayStats();
}

QCoro::Task<QHash<QString, qint64>> PlayerViewModel::loadAllPlayCounts()
{
    return m_plays->loadAllPlayCounts();
}

// --- fields ---

template <typename T>
void PlayerViewModel::update(T &field, const T &value, void (PlayerViewModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

void PlayerViewModel::setCurrentTitle(const QString &title)
{
    update(m_currentTitle, title, &PlayerViewModel::currentTitleChanged);
}

void PlayerViewModel::setCurrentArtist(const QString &artist)
{
    update(m_currentArtist, artist, &PlayerViewModel::currentArtistChanged);
}

void PlayerViewModel::setCurrentAlbum(const QString &album)
{
    update(m_currentAlbum, album, &PlayerViewModel::currentAlbumChanged);
}

void PlayerViewModel::setCurrentFile(const QString &file)
{
    update(m_currentFile, file, &PlayerViewModel::currentFileChanged);
}

void PlayerViewModel::setState(const QString &state)
{
    update(m_state, state, &PlayerViewModel::stateChanged);
}

void PlayerViewModel::setPlaylist(const QList<Track> &playlist)
{
    m_library->noteQueueWritten();
    update(m_playlist, playlist, &PlayerViewModel::playlistChanged);
}

void PlayerViewModel::setAlbums(const QList<Album> &albums)
{
    if (m_albums == albums)
        return;
    dropSpareAlbums();
    m_albums = albums;
    Q_EMIT albumsChanged();
    prepareSpareAlbums({});
}

// The library is shared with the views and indexes that keep it, so changing one album in place copies
// every album. A DR scan changes them one after another: a copy of each new library is made ahead on a
// thread of its own, and the next change, when the library has not been replaced meanwhile, is written
// into it. A change that comes while that copy is still being made waits for it rather than making a
// second one on the GUI thread, and the copying thread never waits behind the freeing of old libraries,
// which another thread does.
struct PlayerViewModel::SpareAlbums {
    QList<Album> source;             // keeps the copied albums alive, so that their address identifies them
    std::atomic<bool> wanted = true; // false once given up: a copy not begun by then is not made

    // The copy, once made; waits for it. Empty when it was given up before it began.
    QList<Album> take()
    {
        std::unique_lock<std::mutex> hold(lock);
        madeOrSkipped.wait(hold, [this] { return done; });
        return std::exchange(copy, {});
    }
    void make()
    {
        QList<Album> made;
        if (wanted.load(std::memory_order_acquire)) {
            made = source;
            made.detach();
        }
        {
            const std::lock_guard<std::mutex> hold(lock);
            copy = std::move(made);
            done = true;
        }
        madeOrSkipped.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable madeOrSkipped;
    QList<Album> copy; // not shared
    bool done = false;
};

namespace {

// The thread that frees the libraries a change replaced, album by album, away from the GUI thread and
// from the copying one.
QThreadPool *libraryFreePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

} // namespace

QThreadPool *PlayerViewModel::libraryCopyPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

void PlayerViewModel::setAlbumAt(qsizetype index, const Album &album)
{
    if (index < 0 || index >= m_albums.size() || m_albums.at(index) == album)
        return;
    // The listeners drop the library as it was for the new one, and the last of them would free it here,
    // album by album; this reference outlives theirs and frees it on the freeing thread instead.
    QList<Album> previous = m_albums;
    std::shared_ptr<SpareAlbums> spare = std::exchange(m_spareAlbums, nullptr);
    if (spare && spare->source.constData() == m_albums.constData()) {
        if (QList<Album> copy = spare->take(); copy.size() == m_albums.size())
            m_albums = std::move(copy);
    }
    m_albums[index] = album;
    Q_EMIT albumChanged(index);
    m_library->recountCaches(); // a scan's values are in the DR cache now
    prepareSpareAlbums([previous = std::move(previous), spare = std::move(spare)]() mutable {
        previous = {};
        spare.reset(); // an unused copy is freed here too
    });
}

// Starts the copy of the library as it is now, and hands `afterwards` (what is left to free) to the
// freeing thread.
void PlayerViewModel::prepareSpareAlbums(std::function<void()> afterwards)
{
    if (afterwards)
        libraryFreePool()->start(std::move(afterwards));
    if (m_albums.isEmpty())
        return;
    m_spareAlbums = std::make_shared<SpareAlbums>();
    m_spareAlbums->source = m_albums;
    libraryCopyPool()->start([next = m_spareAlbums]() mutable {
        next->make();
        next.reset();
    });
}

// A new library makes the copy of the old one useless: it is given up, and freed on the freeing thread, as
// it keeps the old library alive.
void PlayerViewModel::dropSpareAlbums()
{
    if (!m_spareAlbums)
        return;
    m_spareAlbums->wanted.store(false, std::memory_order_release);
    libraryFreePool()->start([spare = std::exchange(m_spareAlbums, nullptr)]() mutable { spare.reset(); });
}

void PlayerViewModel::setLibraryLoading(bool loading)
{
    update(m_libraryLoading, loading, &PlayerViewModel::libraryLoadingChanged);
}

void PlayerViewModel::setLibraryLoaded(bool loaded)
{
    update(m_libraryLoaded, loaded, &PlayerViewModel::libraryLoadedChanged);
}

void PlayerViewModel::setCurrentPos(std::optional<qint64> pos)
{
    update(m_currentPos, pos, &PlayerViewModel::currentPosChanged);
}

void PlayerViewModel::setConnected(bool connected)
{
    update(m_connected, connected, &PlayerViewModel::connectedChanged);
}

void PlayerViewModel::setError(const std::optional<QString> &error)
{
    update(m_error, error, &PlayerViewModel::errorChanged);
}

void PlayerViewModel::setAudioFormat(const QString &format)
{
    update(m_audioFormat, format, &PlayerViewModel::audioFormatChanged);
}

void PlayerViewModel::setElapsed(double elapsed)
{
    update(m_elapsed, elapsed, &PlayerViewModel::elapsedChanged);
}

void PlayerViewModel::setDuration(double duration)
{
    update(m_duration, duration, &PlayerViewModel::durationChanged);
}

void PlayerViewModel::setBitrate(const QString &bitrate)
{
    update(m_bitrate, bitrate, &PlayerViewModel::bitrateChanged);
}

void PlayerViewModel::setCurrentTrackDR(std::optional<qint64> dr)
{
    update(m_currentTrackDR, dr, &PlayerViewModel::currentTrackDRChanged);
    if (dr)
        m_library->recountCaches(); // a measured file is in the DR cache now
}

void PlayerViewModel::setWaveformPeaks(const QList<float> &peaks)
{
    update(m_waveformPeaks, peaks, &PlayerViewModel::waveformPeaksChanged);
    if (!peaks.isEmpty())
        m_library->recountCaches(); // a new waveform is in its cache now
}

void PlayerViewModel::setWaveformFile(const QString &file)
{
    update(m_waveformFile, file, &PlayerViewModel::waveformFileChanged);
}

void PlayerViewModel::setAudioOutputs(const QList<MPDClient::AudioOutput> &outputs)
{
    update(m_audioOutputs, outputs, &PlayerViewModel::audioOutputsChanged);
}

void PlayerViewModel::setRadioEnabled(bool enabled)
{
    update(m_radioEnabled, enabled, &PlayerViewModel::radioEnabledChanged);
}

void PlayerViewModel::setRadioContext(const std::optional<RadioEngine::SeedContext> &context)
{
    update(m_radioContext, context, &PlayerViewModel::radioContextChanged);
}

void PlayerViewModel::setGenreEnrichProgress(GenreEnrichProgress progress)
{
    update(m_genreEnrichProgress, progress, &PlayerViewModel::genreEnrichProgressChanged);
}

void PlayerViewModel::setGenreEnrichRunning(bool running)
{
    update(m_genreEnrichRunning, running, &PlayerViewModel::genreEnrichRunningChanged);
}

void PlayerViewModel::setDr14CacheCount(qint64 count)
{
    update(m_dr14CacheCount, count, &PlayerViewModel::dr14CacheCountChanged);
}

void PlayerViewModel::setWaveformCacheCount(qint64 count)
{
    update(m_waveformCacheCount, count, &PlayerViewModel::waveformCacheCountChanged);
}

void PlayerViewModel::setPreferredFiles(const QSet<QString> &files)
{
    update(m_preferredFiles, files, &PlayerViewModel::preferredFilesChanged);
}

void PlayerViewModel::setVersionIndex(const VersionIndex &index)
{
    update(m_versionIndex, index, &PlayerViewModel::versionIndexChanged);
}
