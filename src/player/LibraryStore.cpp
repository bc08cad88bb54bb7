#include "player/LibraryStore.h"
#include "core/WorkPool.h"

#include "player/PlayerViewModel.h"

#include "services/GenreEnricher.h"

#include "core/AppPaths.h"
#include "core/LibraryModel.h"
#include "core/QueueReader.h"
#include "core/Text.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// An album with this many genres is left alone by the genre pass.
constexpr qsizetype kEnoughGenres = 3;
// The genre pass reads the cache entries of this many albums in one trip to the thread pool, and adds
// the genres found there in one change of the album list.
constexpr qint64 kGenreChunk = 256;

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

} // namespace

LibraryStore::LibraryStore(PlayerViewModel &player) : m_player(player), m_genreLookup(GenreEnricher::lookup())
{
}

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
        store->m_player.setLibraryLoading(true);
}

LibraryStore::LoadRunning::~LoadRunning()
{
    if (m_store && --m_store->m_loadsRunning == 0)
        m_store->m_player.setLibraryLoading(false);
}

QCoro::Task<> LibraryStore::read(Rescan rescan)
{
    QPointer<LibraryStore> self(this);
    const MPDClient mpd = m_player.mpd();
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
    const quint64 queueWrites = m_queueWrites;
    if (library) {
        // A refused queue read is an empty queue, as for the poll.
        QueueReader::Reading reading = co_await QueueReader::read(mpd, m_player.queueLengthSeen());
        if (!self)
            co_return;
        if (reading.queue)
            queue = std::move(reading.queue->tracks);
    }
    if (!library || !queue) {
        m_player.setError(PlayerViewModel::libraryErrorText());
        co_await m_player.refresh();
        co_return;
    }
    // The reader asks for "stats" before the listing: a change after it shows as a newer stamp.
    m_loadedStamp = databaseStamp(library->statsLines);
    m_player.setAlbums(library->albums);
    m_player.setLibraryLoaded(true);
    // A queue that a poll or a queue command read meanwhile is newer than this one.
    if (m_queueWrites == queueWrites)
        m_player.setPlaylist(*queue);
    m_player.setVersionIndex(library->versionIndex);
    library.reset();
    co_await loadPreferredStickers();
    if (!self)
        co_return;
    startGenrePass();
    co_await m_player.refresh();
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
    const MPDClient mpd = m_player.mpd();
    co_await LibraryReader::update(mpd, path, m_updateWait);
    if (!self)
        co_return;
    const std::optional<LibraryReader::Library> library = co_await LibraryReader::read(mpd);
    if (!self || !library)
        co_return;
    // The reader asks for "stats" before the listing: a change after it shows as a newer stamp.
    m_loadedStamp = databaseStamp(library->statsLines);
    m_player.setAlbums(library->albums);
    m_player.setVersionIndex(library->versionIndex);
}

QCoro::Task<> LibraryStore::loadPreferredStickers()
{
    QPointer<LibraryStore> self(this);
    const MPDClient mpd = m_player.mpd();
    const MPDClient::Result<QMap<QString, QString>> found =
        co_await mpd.findSticker(QStringLiteral("preferred"));
    if (!self || !found.ok())
        co_return;
    QSet<QString> files;
    for (auto it = found.value.cbegin(); it != found.value.cend(); ++it) {
        if (it.value() == QLatin1String("1"))
            files.insert(it.key());
    }
    m_player.setPreferredFiles(files);
}

// --- the genre pass ---

void LibraryStore::startGenrePass()
{
    runGenrePass(++m_genrePass);
}

// Asks for more genres for each album with fewer than three: from the genre cache first, and from the web
// when the cache has no entry, pausing after every web look-up. Matching by id means a list replaced
// meanwhile never gets another album's genres.
QCoro::Task<> LibraryStore::runGenrePass(quint64 pass)
{
    QPointer<LibraryStore> self(this);
    const auto current = [&] { return self && m_genrePass == pass; };
    const std::shared_ptr<GenreLookup> lookup = m_genreLookup;
    const std::chrono::milliseconds pause = m_genreLookupPause;
    const QList<Album> albums = m_player.albums();
    const qint64 total = albums.size();
    m_player.setGenreEnrichRunning(true);
    m_player.setGenreEnrichProgress({0, total});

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
        const QList<std::optional<QStringList>> entries = co_await reading;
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
                entry = co_await rereading;
                if (!current())
                    co_return;
            }
            if (entry) {
                if (!entry->isEmpty())
                    fromCache.insert(album.id, *entry);
                continue;
            }
            applyGenres(fromCache);
            fromCache.clear();
            m_player.setGenreEnrichProgress({i, total});
            const QStringList found = co_await lookup->enrichGenres(album);
            if (!current())
                co_return;
            applyGenres({{album.id, found}});
            lookedUp = true;
            co_await QCoro::sleepFor(pause);
            if (!current())
                co_return;
        }
        applyGenres(fromCache);
        m_player.setGenreEnrichProgress({end, total});
    }

    const QFuture<std::pair<qint64, qint64>> counting = countCaches();
    const std::pair<qint64, qint64> cacheCounts = co_await counting;
    if (!current())
        co_return;
    m_player.setGenreEnrichProgress({total, total});
    m_player.setGenreEnrichRunning(false);
    m_player.setDr14CacheCount(cacheCounts.first);
    m_player.setWaveformCacheCount(cacheCounts.second);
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
        const std::pair<qint64, qint64> counts = co_await counting;
        if (!self)
            co_return;
        m_player.setDr14CacheCount(counts.first);
        m_player.setWaveformCacheCount(counts.second);
    } while (m_recountAgain);
    m_recounting = false;
}

void LibraryStore::applyGenres(const QHash<QString, QStringList> &newGenres)
{
    if (newGenres.isEmpty())
        return;
    QList<Album> albums = m_player.albums();
    bool changed = false;
    for (Album &album : albums) {
        const auto names = newGenres.constFind(album.id);
        if (names == newGenres.cend())
            continue;
        QStringList merged = mergedGenres(album.genres, *names);
        if (merged != album.genres) {
            album.genres = std::move(merged);
            changed = true;
        }
    }
    if (!changed)
        return;
    Q_EMIT genresAdded(albums);
}
