#include "services/GenreEnricher.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/Teardown.h"
#include "core/Text.h"
#include "services/LastFMService.h"
#include "services/MetadataCache.h"
#include "services/MusicBrainzService.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <QStringDecoder>

#include <coroutine>
#include <memory>
#include <mutex>
#include <optional>

namespace {

const QString kEmpty = QLatin1String(MetadataCache::kEmpty);

QString genreFile(const QString &key)
{
    return GenreEnricher::cacheDir() + QLatin1Char('/') + key + QStringLiteral(".genres");
}

// The album's Last.fm tags under the first name variant that has any: each variant is asked with the
// cleaned title, and with the title as tagged when cleaning changed it.
QCoro::Task<QStringList> albumTags(QStringList names, QString clean, QString title, RequestOrigin origin)
{
    for (const QString &name : std::as_const(names)) {
        QStringList tags = co_await LastFMService::fetchAlbumTags(name, clean, origin);
        if (tags.isEmpty() && clean != title)
            tags = co_await LastFMService::fetchAlbumTags(name, title, origin);
        if (!tags.isEmpty())
            co_return tags;
    }
    co_return {};
}

// The Last.fm tags of the first name variant that has any.
QCoro::Task<QStringList> artistTags(QStringList names, RequestOrigin origin)
{
    for (const QString &name : std::as_const(names)) {
        const std::optional<LastFMArtist> artist = co_await LastFMService::fetchArtist(name, origin);
        if (artist && !artist->tags.isEmpty())
            co_return artist->tags;
    }
    co_return {};
}

bool hasServiceKey()
{
    const AppSettings *settings = AppSettings::shared();
    return !settings->lastfmApiKey().isEmpty() || !settings->discogsKey().isEmpty();
}

// The look-ups running in the process, by cache key. The first asker for a key looks the album up; one who
// asks while it runs waits for its answer instead. Any thread may ask; the answer reaches each asker on its
// own thread.
class SharedLookUp {
public:
    explicit SharedLookUp(const QString &key) : m_key(key)
    {
        const std::lock_guard lock(mutex());
        QHash<QString, QFuture<GenreLookup::Found>> &running = runningLookUps();
        if (const auto it = running.constFind(key); it != running.cend()) {
            m_future = *it;
            return;
        }
        m_promise.emplace();
        m_promise->start();
        m_future = m_promise->future();
        running.insert(key, m_future);
    }
    ~SharedLookUp() { finish(std::nullopt); }
    SharedLookUp(const SharedLookUp &) = delete;
    SharedLookUp &operator=(const SharedLookUp &) = delete;

    // Another asker looks the album up: answer() gives what it finds.
    bool joined() const { return !m_promise; }

    // Hands the answer of the asker that looked the album up to those waiting for it. A look-up that
    // ends without one (its coroutine destroyed) leaves them an unanswered empty answer.
    void finish(const std::optional<GenreLookup::Found> &found)
    {
        if (!m_promise)
            return;
        {
            const std::lock_guard lock(mutex());
            runningLookUps().remove(m_key);
        }
        if (found)
            m_promise->addResult(*found);
        m_promise->finish();
        m_promise.reset();
    }

    // Awaits the answer of the asker that looks the album up; at the program's end, which may come first,
    // an unanswered empty answer.
    class Answer {
    public:
        explicit Answer(QFuture<GenreLookup::Found> future) : m_future(std::move(future)) {}

        bool await_ready() const { return m_future.isFinished() || Teardown::started(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_handle = handle;
            m_watcher = std::make_unique<QFutureWatcher<GenreLookup::Found>>();
            m_finished = QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, [this] { wake(); });
            m_teardown = Teardown::whenStarted(m_watcher.get(), [this] { wake(); });
            m_watcher->setFuture(m_future);
        }
        GenreLookup::Found await_resume() const
        {
            if (m_future.isFinished() && m_future.resultCount() > 0)
                return m_future.result();
            return GenreLookup::Found{{}, true};
        }

    private:
        void wake()
        {
            QObject::disconnect(m_finished);
            QObject::disconnect(m_teardown);
            m_handle.resume();
        }

        QFuture<GenreLookup::Found> m_future;
        std::unique_ptr<QFutureWatcher<GenreLookup::Found>> m_watcher;
        QMetaObject::Connection m_finished;
        QMetaObject::Connection m_teardown;
        std::coroutine_handle<> m_handle;
    };
    Answer answer() const { return Answer(m_future); }

private:
    static std::mutex &mutex()
    {
        static std::mutex running;
        return running;
    }
    static QHash<QString, QFuture<GenreLookup::Found>> &runningLookUps()
    {
        static QHash<QString, QFuture<GenreLookup::Found>> running;
        return running;
    }

    QString m_key;
    QFuture<GenreLookup::Found> m_future;
    std::optional<QPromise<GenreLookup::Found>> m_promise;
};

} // namespace

QCoro::Task<GenreLookup::Found> GenreEnricher::enrichGenres(Album album)
{
    const QString clean = cleanAlbumTitle(album.title);
    const QString key = cacheKey(album.artist, clean);
    // Every main window's library has its own genre pass over the same albums: an album that one of them
    // is looking up already is not asked about again, and its file is written once.
    SharedLookUp lookUp(key);
    if (lookUp.joined()) {
        const GenreLookup::Found found = co_await lookUp.answer();
        co_return GenreLookup::Found{newGenres(found.genres, album.genres), found.unanswered};
    }
    if (std::optional<QStringList> cached = loadCache(key)) {
        const GenreLookup::Found found{*cached, false};
        lookUp.finish(found);
        co_return found;
    }

    // The pass is background work: what the user opens goes first. The look-up's requests count their
    // failures apart from those of the covers, pages and other look-ups running meanwhile.
    const auto failures = std::make_shared<RequestOrigin::FailureTally>(0);
    const RequestOrigin origin = RequestOrigin::background().countingFailuresIn(failures);
    QStringList found;
    if (!album.musicbrainzAlbumId.isEmpty()) {
        if (const std::optional<MBRelease> release =
                co_await MusicBrainzService::fetchRelease(album.musicbrainzAlbumId, origin))
            found += release->genres;
    }
    const QStringList names = artistSearchNames(album.artist);
    QStringList tags = co_await albumTags(names, clean, album.title, origin);
    // The artist's tags stand in only when neither the release nor the album said anything.
    if (tags.isEmpty() && found.isEmpty())
        tags = co_await artistTags(names, origin);
    found += tags;

    const QStringList result = newGenres(normalizedGenres(found), album.genres);
    // An answer that a failed request may have cut short is not remembered: the next pass asks again.
    const bool unanswered = failures->load() > 0;
    if (!unanswered && (!result.isEmpty() || hasServiceKey()))
        saveCache(key, result);
    const GenreLookup::Found answer{result, unanswered};
    lookUp.finish(answer);
    co_return answer;
}

std::optional<QStringList> GenreEnricher::cachedGenres(const Album &album)
{
    return loadCache(cacheKey(album.artist, cleanAlbumTitle(album.title)));
}

bool GenreEnricher::canAskTheWeb(const Album &album)
{
    return !album.musicbrainzAlbumId.isEmpty() || !AppSettings::shared()->lastfmApiKey().isEmpty();
}

int GenreEnricher::cachedCount()
{
    const QDir folder(cacheDir());
    if (!folder.exists())
        return 0;
    return int(
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

QString GenreEnricher::cacheDir()
{
    return AppPaths::subDir(QStringLiteral("genres"));
}

QString GenreEnricher::cleanAlbumTitle(const QString &title)
{
    return Text::trimmedSpaces(Text::removeRemasterSuffix(Text::titleForSearch(title)));
}

QString GenreEnricher::cacheKey(const QString &artist, const QString &album)
{
    return CacheKey::albumHash(artist, album);
}

std::optional<QStringList> GenreEnricher::loadCache(const QString &key)
{
    QFile file(genreFile(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString contents = decoder.decode(file.readAll());
    if (decoder.hasError() || file.error() != QFile::NoError)
        return std::nullopt;
    if (contents == kEmpty)
        return QStringList();
    return contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void GenreEnricher::saveCache(const QString &key, const QStringList &genres)
{
    const QString contents = genres.isEmpty() ? kEmpty : genres.join(QLatin1Char('\n'));
    (void)AtomicFile::write(genreFile(key), contents.toUtf8());
}

QStringList GenreEnricher::artistSearchNames(const QString &artist)
{
    QStringList names{artist};
    if (artist.contains(QLatin1Char('-')))
        names.append(QString(artist).replace(QLatin1Char('-'), QLatin1Char('/')));
    if (artist.contains(QLatin1Char('/')))
        names.append(QString(artist).replace(QLatin1Char('/'), QLatin1Char('-')));
    return names;
}

QStringList GenreEnricher::normalizedGenres(const QStringList &tags)
{
    QStringList names;
    for (const QString &tag : tags) {
        const QString trimmed = Text::trimmedSpaces(tag);
        if (!trimmed.isEmpty())
            names.append(Text::titleCased(trimmed));
    }
    return names;
}

QStringList GenreEnricher::newGenres(const QStringList &names, const QStringList &albumGenres)
{
    QSet<QString> seen;
    for (const QString &genre : albumGenres)
        seen.insert(Text::lower(genre));
    QStringList kept;
    for (const QString &name : names) {
        const QString lowered = Text::lower(name);
        if (seen.contains(lowered))
            continue;
        seen.insert(lowered);
        kept.append(name);
    }
    return kept;
}

namespace {

// The genre cache and the web services behind it.
class EnricherLookup : public GenreLookup {
public:
    std::optional<QStringList> cachedGenres(const Album &album) const override
    {
        return GenreEnricher::cachedGenres(album);
    }
    QCoro::Task<Found> enrichGenres(Album album) override
    {
        return GenreEnricher::enrichGenres(std::move(album));
    }
    bool canAskTheWeb(const Album &album) const override { return GenreEnricher::canAskTheWeb(album); }
};

} // namespace

std::shared_ptr<GenreLookup> GenreEnricher::lookup()
{
    static const std::shared_ptr<GenreLookup> lookup = std::make_shared<EnricherLookup>();
    return lookup;
}
