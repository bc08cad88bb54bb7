#include "player/LibraryStore.h"
#include "core/FreedMemory.h"
#include "core/WorkPool.h"

#include "player/LibraryTitleIndex.h"
#include "player/NowPlaying.h"
#include "player/PlayQueue.h"
#include "player/PlayerConnection.h"
#include "player/PlayerPoll.h"
#include "player/RunningWork.h"

#include "services/GenreEnricher.h"
#include "services/WebClient.h"

#include "audio/DR14Analyzer.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/ChangeNotice.h"
#include "core/LibraryModel.h"
#include "core/QueueReader.h"
#include "core/Teardown.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// An album with this many genres is left alone by the genre pass.
constexpr qsizetype kEnoughGenres = 3;
// The genre pass reads the cache entries of this many albums in one trip to the thread pool, and adds
// the genres found there in one change of the album list.
constexpr qint64 kGenreChunk = 256;
// The longest the genre pass waits after a look-up that went unanswered.
constexpr std::chrono::milliseconds kGenreHoldBackLimit = std::chrono::minutes(5);

// Waits `duration`, or until the teardown starts; when a request of the program gets an answer from the web
// meanwhile, the wait ends `shortest` after that answer, or at its own end when that comes first.
QCoro::Task<> untilAnsweredOr(std::chrono::milliseconds duration, std::chrono::milliseconds shortest)
{
    if (Teardown::started())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    WebClient::whenAnswered(&timer, [&timer, shortest] {
        if (timer.remainingTimeAsDuration() > shortest)
            timer.start(shortest);
    });
    co_await Teardown::TimerWait(timer);
}

qint64 entriesIn(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// The entries of the DR cache and of the waveform cache, counted on the work pool.
QFuture<std::pair<qint64, qint64>> countCaches()
{
    return QtConcurrent::run(workPool(), [] {
        return std::pair(entriesIn(AppPaths::dataDir() + QStringLiteral("/dr14")),
                         entriesIn(AppPaths::dataDir() + QStringLiteral("/waveforms")));
    });
}

// The new names appended to genres, each only when no genre there lower-cases alike; then all in
// code-point order.
QStringList mergedGenres(QStringList genres, const QStringList &newNames)
{
    QSet<QString> known;
    for (const QString &genre : std::as_const(genres))
        known.insert(Text::lower(genre));
    for (const QString &name : newNames) {
        const QString lowered = Text::lower(name);
        if (known.contains(lowered))
            continue;
        known.insert(lowered);
        genres.append(name);
    }
    std::sort(genres.begin(), genres.end(), Text::codePointLess);
    return genres;
}

// The DR values that `known` holds for the files `fresh` still holds, put on `fresh`'s tracks: a listing
// read again says nothing of them, and the DR cache, whose entries go by the file's path, would answer
// the same values. A track keeps its value when its album (its folder) still holds its file. An album
// keeps its DR while it holds the same files in the same order; one whose files changed takes the DR of
// its tracks' values once every track has one, and has none until then.
QList<Album> withKnownDRs(QList<Album> fresh, const QList<Album> &known)
{
    QHash<QString, qsizetype> measured; // album id -> its place in `known`
    for (qsizetype i = 0; i < known.size(); ++i) {
        const Album &album = known.at(i);
        if (album.avgDR || std::any_of(album.tracks.cbegin(), album.tracks.cend(),
                                       [](const Track &track) { return track.dr.has_value(); }))
            measured.insert(album.id, i);
    }
    if (measured.isEmpty())
        return fresh;
    for (Album &album : fresh) {
        const auto place = measured.constFind(album.id);
        if (place == measured.cend())
            continue;
        const Album &before = known.at(*place);
        // Most albums hold the same files in the same order: the values by file are gathered only for an
        // album that does not.
        std::optional<QHash<SongPath, qint64>> byFile;
        const auto knownDR = [&](qsizetype i, const SongPath &file) -> std::optional<qint64> {
            if (i < before.tracks.size() && before.tracks.at(i).file == file)
                return before.tracks.at(i).dr;
            if (!byFile) {
                byFile.emplace();
                for (const Track &track : before.tracks) {
                    if (track.dr)
                        byFile->insert(track.file, *track.dr);
                }
            }
            const auto dr = byFile->constFind(file);
            return dr == byFile->cend() ? std::nullopt : std::optional<qint64>(*dr);
        };
        bool sameFiles = album.tracks.size() == before.tracks.size();
        bool everyTrack = true;
        QList<int> values;
        for (qsizetype i = 0; i < album.tracks.size(); ++i) {
            Track &track = album.tracks[i];
            sameFiles = sameFiles && track.file == before.tracks.at(i).file;
            if (!track.dr)
                track.dr = knownDR(i, track.file);
            if (track.dr)
                values.append(int(*track.dr));
            else
                everyTrack = false;
        }
        if (album.avgDR)
            continue;
        if (sameFiles)
            album.avgDR = before.avgDR;
        else if (everyTrack && !values.isEmpty())
            album.avgDR = DR14Analyzer::albumDR(values);
    }
    return fresh;
}

} // namespace

LibraryStore::LibraryStore(PlayerConnection &connection, PlayerPoll &poll, PlayQueue &queue,
                           const NowPlaying &nowPlaying, const RunningWork &work)
    : m_connection(connection), m_poll(poll), m_queue(queue), m_nowPlaying(nowPlaying),
      m_titleIndex(std::make_unique<LibraryTitleIndex>()), m_genreLookup(GenreEnricher::lookup(work.genres))
{
    connect(this, &LibraryStore::albumsChanged, m_titleIndex.get(),
            [this] { m_titleIndex->rebuild(m_albums); });
    connect(this, &LibraryStore::albumChanged, m_titleIndex.get(),
            [this] { m_titleIndex->retarget(m_albums); });
    connect(m_titleIndex.get(), &LibraryTitleIndex::indexChanged, this, &LibraryStore::titleIndexChanged);
}

LibraryStore::~LibraryStore() = default;

QCoro::Task<> LibraryStore::load()
{
    return read(Rescan::First);
}

QCoro::Task<> LibraryStore::reload()
{
    return read(Rescan::No);
}

std::optional<QString> LibraryStore::databaseStamp(const QStringList &statsLines)
{
    const MPDRecord stats = MPDClient::parseResponse(statsLines);
    const auto updated = stats.constFind(QStringLiteral("db_update"));
    if (updated == stats.cend())
        return std::nullopt;
    // The time of the last change counts whole seconds: two changes within one second are told apart
    // by what they changed.
    QStringList stamp{*updated};
    for (const QString &key : {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"),
                               QStringLiteral("db_playtime")})
        stamp.append(stats.value(key));
    return stamp.join(QLatin1Char(' '));
}

LibraryStore::LoadRunning::LoadRunning(LibraryStore *store) : m_store(store)
{
    if (store->m_loadsRunning++ == 0)
        Q_EMIT store->libraryLoadingChanged();
}

LibraryStore::LoadRunning::~LoadRunning()
{
    if (m_store && --m_store->m_loadsRunning == 0)
        Q_EMIT m_store->libraryLoadingChanged();
}

QCoro::Task<> LibraryStore::read(Rescan rescan)
{
    QPointer<LibraryStore> self(this);
    const MPDClient mpd = m_connection.client();
    const LibraryReader::UpdateWait updateWait = m_updateWait;
    const LoadRunning running(this);
    // A rescan takes about as long as the listing and seldom changes anything, so the listing is read and
    // shown while MPD rescans. Once the rescan is over, a database it changed (its stamp moved) is read
    // again. A listing that failed meanwhile, which songs added under it can make, waits for the rescan.
    bool rescanning = false;
    if (rescan == Rescan::First) {
        const std::optional<QString> wholeFolder;
        QCoro::Task<MPDClient::Reply> requesting = LibraryReader::requestUpdate(mpd, wholeFolder);
        const MPDClient::Reply started = co_await requesting;
        rescanning =
            started.ok() && MPDClient::parseResponse(started.lines).contains(QStringLiteral("updating_db"));
        if (!self)
            co_return;
    }
    std::optional<LibraryReader::Library> library = co_await LibraryReader::read(mpd);
    if (!self)
        co_return;
    if (!library && rescanning) {
        rescanning = false;
        co_await LibraryReader::waitForUpdate(mpd, updateWait);
        if (!self)
            co_return;
        library = co_await LibraryReader::read(mpd);
        if (!self)
            co_return;
    }
    std::optional<QList<Track>> queue;
    // A queue that a poll or a queue command read after this one began is the newer (PlayQueue::setPlaylist).
    const quint64 queueTicket = m_poll.beginQueueRead();
    if (library) {
        // A refused queue read is an empty queue, as for the poll.
        QueueReader::Reading reading = co_await QueueReader::read(mpd, m_poll.queueLengthSeen());
        if (!self)
            co_return;
        if (reading.queue)
            queue = std::move(reading.queue->tracks);
    }
    if (!library || !queue) {
        m_connection.setError(errorText());
        co_await m_poll.refresh();
        co_return;
    }
    // The reader asks for "stats" before the listing: a change after it shows as a newer stamp.
    m_loadedStamp = databaseStamp(library->statsLines);
    publishRead(std::move(library->albums));
    setLibraryLoaded(true);
    m_queue.setPlaylist(*queue, queueTicket);
    setVersionIndex(library->versionIndex);
    library.reset();
    // The library this one replaced is let go now, but for copies the views still hold.
    workPool()->start(&FreedMemory::giveBack);
    co_await loadPreferredStickers();
    if (!self)
        co_return;
    startGenrePass();
    co_await m_poll.refresh();
    if (!self || !rescanning)
        co_return;
    co_await LibraryReader::waitForUpdate(mpd, updateWait);
    if (!self)
        co_return;
    const MPDClient::Reply stats = co_await mpd.send(QStringLiteral("stats"));
    if (!self)
        co_return;
    // Without a stamp on either side there is no telling what the rescan changed.
    const std::optional<QString> stamp = stats.ok() ? databaseStamp(stats.lines) : std::nullopt;
    if (stamp && m_loadedStamp && stamp == m_loadedStamp)
        co_return;
    QCoro::Task<> rereading = read(Rescan::No);
    co_await rereading;
}

QCoro::Task<> LibraryStore::updateDB(QString path)
{
    QPointer<LibraryStore> self(this);
    const MPDClient mpd = m_connection.client();
    co_await LibraryReader::update(mpd, path, m_updateWait);
    if (!self)
        co_return;
    std::optional<LibraryReader::Library> library = co_await LibraryReader::read(mpd);
    if (!self || !library)
        co_return;
    // The reader asks for "stats" before the listing: a change after it shows as a newer stamp.
    m_loadedStamp = databaseStamp(library->statsLines);
    publishRead(std::move(library->albums));
    setVersionIndex(library->versionIndex);
    workPool()->start(&FreedMemory::giveBack);
}

QCoro::Task<> LibraryStore::loadPreferredStickers()
{
    QPointer<LibraryStore> self(this);
    const MPDClient mpd = m_connection.client();
    const MPDClient::Result<QMap<QString, QString>> found =
        co_await mpd.findSticker(QStringLiteral("preferred"));
    if (!self || !found.ok())
        co_return;
    QSet<QString> files;
    for (auto it = found.value.cbegin(); it != found.value.cend(); ++it) {
        if (it.value() == QLatin1String("1"))
            files.insert(it.key());
    }
    setPreferredFiles(files);
}

// --- the genre pass ---

void LibraryStore::startGenrePass()
{
    runGenrePass(++m_genrePass);
}

// Asks for more genres for each album with fewer than three: from the genre cache first, and from the web
// when the cache has no entry and a service can be asked about the album, pausing after every web look-up.
// Matching by id means a list replaced meanwhile never gets another album's genres.
QCoro::Task<> LibraryStore::runGenrePass(quint64 pass)
{
    QPointer<LibraryStore> self(this);
    // The pass stops with the program too: its waits end early then.
    const auto current = [&] { return self && m_genrePass == pass && !Teardown::started(); };
    const std::shared_ptr<GenreLookup> lookup = m_genreLookup;
    const std::chrono::milliseconds pause = m_genreLookupPause;
    std::chrono::milliseconds holdBack = pause;
    const QList<Album> albums = m_albums;
    const qint64 total = albums.size();
    setGenreEnrichRunning(true);
    setGenreEnrichProgress({0, total});

    for (qint64 start = 0; start < total; start += kGenreChunk) {
        const qint64 end = qMin(start + kGenreChunk, total);
        const QFuture<QList<std::optional<QStringList>>> reading =
            QtConcurrent::run(workPool(), [lookup, albums, start, end] {
                QList<std::optional<QStringList>> read;
                for (qint64 i = start; i < end; ++i)
                    read.append(albums[i].genres.size() < kEnoughGenres ? lookup->cachedGenres(albums[i])
                                                                        : std::nullopt);
                return read;
            });
        const QList<std::optional<QStringList>> entries = co_await Teardown::FutureWait(reading);
        if (!current())
            co_return;
        QHash<QString, QStringList> fromCache;
        bool lookedUp = false; // a web look-up since the entries were read may have stored one of them
        for (qint64 i = start; i < end; ++i) {
            const Album &album = albums[i];
            if (album.genres.size() >= kEnoughGenres)
                continue;
            std::optional<QStringList> entry = entries[i - start];
            if (!entry && lookedUp) {
                const QFuture<std::optional<QStringList>> rereading =
                    QtConcurrent::run(workPool(), [lookup, album] { return lookup->cachedGenres(album); });
                entry = co_await Teardown::FutureWait(rereading);
                if (!current())
                    co_return;
            }
            if (entry) {
                if (!entry->isEmpty())
                    fromCache.insert(album.id, *entry);
                continue;
            }
            // A look-up that can ask no service finds nothing: no reason to wait after it.
            if (!lookup->canAskTheWeb(album))
                continue;
            applyGenres(fromCache);
            fromCache.clear();
            setGenreEnrichProgress({i, total});
            const GenreLookup::Found found = co_await lookup->enrichGenres(album);
            if (!current())
                co_return;
            applyGenres({{album.id, found.genres}});
            lookedUp = true;
            // While the look-up's requests go unanswered (no network, a busy service, a refused key) nothing
            // is stored and the next look-up would most likely fail alike: each waits twice as long as the
            // one before, up to a limit, unless a request of the program gets an answer again meanwhile
            // (then the usual pause still parts the look-ups). Other requests that fail meanwhile (a tile's
            // cover, a page's look-up) do not count.
            if (!found.unanswered) {
                holdBack = pause;
                co_await Teardown::sleepFor(pause);
            } else {
                holdBack = std::min(2 * holdBack, std::max(pause, kGenreHoldBackLimit));
                co_await untilAnsweredOr(holdBack, pause);
            }
            if (!current())
                co_return;
        }
        applyGenres(fromCache);
        setGenreEnrichProgress({end, total});
    }

    const QFuture<std::pair<qint64, qint64>> counting = countCaches();
    const std::pair<qint64, qint64> cacheCounts = co_await Teardown::FutureWait(counting);
    if (!current())
        co_return;
    setGenreEnrichProgress({total, total});
    setGenreEnrichRunning(false);
    setCacheCounts(cacheCounts);
}

QCoro::Task<> LibraryStore::recountCaches()
{
    if (m_recounting) {
        m_recountAgain = true;
        co_return;
    }
    QPointer<LibraryStore> self(this);
    m_recounting = true;
    do {
        m_recountAgain = false;
        const QFuture<std::pair<qint64, qint64>> counting = countCaches();
        const std::pair<qint64, qint64> counts = co_await Teardown::FutureWait(counting);
        if (!self)
            co_return;
        setCacheCounts(counts);
    } while (m_recountAgain);
    m_recounting = false;
}

void LibraryStore::applyGenres(const QHash<QString, QStringList> &newGenres)
{
    // Most look-ups find nothing, and nothing found changes no album: the albums are not gone through then
    // (a large library's are too many to go through after every look-up of a pass).
    if (std::all_of(newGenres.cbegin(), newGenres.cend(),
                    [](const QStringList &names) { return names.isEmpty(); }))
        return;
    // The library is copied only once a genre really changes: most look-ups bring nothing new, and a copy
    // of every album each time would cost a large library more than the look-up.
    QList<Album> albums;
    for (qsizetype i = 0; i < m_albums.size(); ++i) {
        const Album &album = std::as_const(m_albums)[i];
        const auto names = newGenres.constFind(album.id);
        if (names == newGenres.cend())
            continue;
        QStringList merged = mergedGenres(album.genres, *names);
        if (merged == album.genres)
            continue;
        if (albums.isEmpty())
            albums = m_albums;
        albums[i].genres = std::move(merged);
    }
    if (albums.isEmpty())
        return;
    replaceAlbums(albums); // only genres changed: no need to compare the whole library with itself
}

// --- fields ---

std::shared_ptr<const TrackVersions::TitleIndex> LibraryStore::titleIndex() const
{
    return m_titleIndex->index();
}

qint64 LibraryStore::versionCount(const Track &track) const
{
    return m_versionIndex.value(TrackVersions::key(track.title, track.artist), 0);
}

std::optional<Album> LibraryStore::currentPlayingAlbum() const
{
    const auto first = [this](auto matches) -> std::optional<Album> {
        const auto it = std::find_if(m_albums.cbegin(), m_albums.cend(), matches);
        return it == m_albums.cend() ? std::nullopt : std::optional<Album>(*it);
    };
    if (!m_nowPlaying.currentFile().isEmpty()) {
        const auto holdsFile = [this](const Album &album) {
            return std::any_of(album.tracks.cbegin(), album.tracks.cend(), [this](const Track &track) {
                return track.file == m_nowPlaying.currentFile();
            });
        };
        if (std::optional<Album> album = first(holdsFile))
            return album;
    }
    if (std::optional<Album> album = first([this](const Album &album) {
            return album.title == m_nowPlaying.currentAlbum() && album.artist == m_nowPlaying.currentArtist();
        }))
        return album;
    return first([this](const Album &album) { return album.title == m_nowPlaying.currentAlbum(); });
}

void LibraryStore::replaceAlbums(const QList<Album> &albums)
{
    dropSpareAlbums();
    m_albums = albums;
    Q_EMIT albumsChanged();
    prepareSpareAlbums({});
}

void LibraryStore::setAlbums(const QList<Album> &albums)
{
    if (m_albums != albums)
        replaceAlbums(albums);
}

void LibraryStore::publishRead(QList<Album> albums)
{
    // Values measured under another music folder belong to other files.
    const QString libraryPath = AppSettings::shared()->musicLibraryPath();
    if (libraryPath == m_readLibraryPath)
        albums = withKnownDRs(std::move(albums), m_albums.isEmpty() ? m_emptiedAlbums : m_albums);
    m_readLibraryPath = libraryPath;
    m_emptiedAlbums.clear();
    setAlbums(albums);
}

void LibraryStore::emptyForRebuild()
{
    if (!m_albums.isEmpty())
        m_emptiedAlbums = m_albums;
    setAlbums({});
}

// The library is shared with the views and indexes that keep it, so changing one album in place copies
// every album. A DR scan changes them one after another: a copy of each new library is made ahead on a
// thread of its own, and the next change, when the library has not been replaced meanwhile, is written
// into it. A change that comes while that copy is still being made waits for it rather than making a
// second one on the GUI thread, and the copying thread never waits behind the freeing of old libraries,
// which another thread does.
struct LibraryStore::SpareAlbums {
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

QThreadPool *LibraryStore::libraryCopyPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

void LibraryStore::setAlbumAt(qsizetype index, const Album &album)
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
    recountCaches(); // a scan's values are in the DR cache now
    prepareSpareAlbums([previous = std::move(previous), spare = std::move(spare)]() mutable {
        previous = {};
        spare.reset(); // an unused copy is freed here too
    });
}

// Starts the copy of the library as it is now, and hands `afterwards` (what is left to free) to the
// freeing thread.
void LibraryStore::prepareSpareAlbums(std::function<void()> afterwards)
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
void LibraryStore::dropSpareAlbums()
{
    if (!m_spareAlbums)
        return;
    m_spareAlbums->wanted.store(false, std::memory_order_release);
    libraryFreePool()->start([spare = std::exchange(m_spareAlbums, nullptr)]() mutable { spare.reset(); });
}

void LibraryStore::setLibraryLoaded(bool loaded)
{
    assignAndNotify(this, m_libraryLoaded, loaded, &LibraryStore::libraryLoadedChanged);
}

void LibraryStore::setPreferredFiles(const QSet<QString> &files)
{
    assignAndNotify(this, m_preferredFiles, files, &LibraryStore::preferredFilesChanged);
}

void LibraryStore::setVersionIndex(const VersionIndex &index)
{
    assignAndNotify(this, m_versionIndex, index, &LibraryStore::versionIndexChanged);
}

void LibraryStore::setGenreEnrichProgress(GenreEnrichProgress progress)
{
    assignAndNotify(this, m_genreEnrichProgress, progress, &LibraryStore::genreEnrichProgressChanged);
}

void LibraryStore::setGenreEnrichRunning(bool running)
{
    assignAndNotify(this, m_genreEnrichRunning, running, &LibraryStore::genreEnrichRunningChanged);
}

void LibraryStore::setCacheCounts(std::pair<qint64, qint64> counts)
{
    assignAndNotify(this, m_dr14CacheCount, counts.first, &LibraryStore::dr14CacheCountChanged);
    assignAndNotify(this, m_waveformCacheCount, counts.second, &LibraryStore::waveformCacheCountChanged);
}
