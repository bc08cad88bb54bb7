#include "services/GenreEnricher.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/AtomicFile.h"
#include "core/CacheKey.h"
#include "core/Text.h"
#include "services/LastFMService.h"
#include "services/MetadataCache.h"
#include "services/MusicBrainzService.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <memory>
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

} // namespace

QCoro::Task<GenreLookup::Found> GenreEnricher::enrichGenres(LookUps lookUps, Album album)
{
    const QString clean = cleanAlbumTitle(album.title);
    const QString key = cacheKey(album.artist, clean);
    // Every main window's library has its own genre pass over the same albums: an album that one of them
    // is looking up already is not asked about again, and its file is written once.
    LookUps::Turn lookUp = lookUps.take(key);
    if (lookUp.joined()) {
        const GenreLookup::Found found = co_await lookUp.answer(GenreLookup::Found{{}, true});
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
    if (!AtomicFile::openRegular(file))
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
    explicit EnricherLookup(GenreEnricher::LookUps lookUps) : m_lookUps(std::move(lookUps)) {}

    std::optional<QStringList> cachedGenres(const Album &album) const override
    {
        return GenreEnricher::cachedGenres(album);
    }
    QCoro::Task<Found> enrichGenres(Album album) override
    {
        return GenreEnricher::enrichGenres(m_lookUps, std::move(album));
    }
    bool canAskTheWeb(const Album &album) const override { return GenreEnricher::canAskTheWeb(album); }

private:
    GenreEnricher::LookUps m_lookUps;
};

} // namespace

std::shared_ptr<GenreLookup> GenreEnricher::lookup(LookUps lookUps)
{
    return std::make_shared<EnricherLookup>(std::move(lookUps));
}
