#include "services/CoverArtService.h"

#include "core/AppSettings.h"
#include "core/CacheKey.h"
#include "core/Text.h"
#include "services/DiscogsService.h"
#include "services/Endpoints.h"
#include "services/ImageDecoder.h"
#include "services/ImageFolder.h"
#include "services/MusicBrainzService.h"
#include "services/WebClient.h"

namespace {

// Answers this short are error pages or placeholders, never a cover.
constexpr qsizetype kMinImageBytes = 1001;

ImageFolder coverFolder()
{
    return ImageFolder(QStringLiteral("covers"));
}

QString discogsKey()
{
    return AppSettings::shared()->discogsKey();
}

// The address a "Location" header sends to, resolved against the address asked; none when it is not an
// http or https address or would leave https for http.
QUrl locationOf(const WebReply &reply, const QUrl &asked)
{
    const QByteArray location = reply.header("Location");
    if (location.isEmpty())
        return {};
    const QUrl next =
        WebClient::webUrl(asked.resolved(QUrl(QString::fromUtf8(location))).toString(QUrl::FullyEncoded));
    if (asked.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
        return {};
    return next;
}

// The bytes of an image answer. Any status from 200 to 399 counts; a redirect, or an answer that names
// another address in its "Location" header, is followed, at most kMaxRedirects times.
QCoro::Task<std::optional<QByteArray>> fetchImageData(QUrl url)
{
    for (int hop = 0; hop <= CoverArtService::kMaxRedirects; ++hop) {
        WebRequest request;
        request.url = url;
        request.userAgent = UserAgent::musicPlayer();
        request.maxRedirects = 0;
        request.maxBodyBytes = CoverArtService::kMaxImageBytes;
        const WebReply reply = co_await WebClient::get(request);
        if (!reply.answered || reply.status < 200 || reply.status > 399)
            co_return std::nullopt;
        const QUrl next = locationOf(reply, url);
        if (reply.status >= 300 && next.isValid()) {
            url = next;
            continue;
        }
        if (reply.body.size() < kMinImageBytes)
            co_return std::nullopt;
        if (next.isValid()) {
            url = next;
            continue;
        }
        co_return reply.body;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> fetchCoverArtArchive(QString releaseId)
{
    // Only an id of MusicBrainz's form goes into the address.
    if (!MusicBrainzService::isMusicBrainzId(releaseId))
        co_return std::nullopt;
    const QUrl url = WebClient::webUrl(Endpoints::base(Endpoints::Service::CoverArtArchive) +
                                       QStringLiteral("/release/") + releaseId + QStringLiteral("/front"));
    if (!url.isValid())
        co_return std::nullopt;
    co_return co_await fetchImageData(url);
}

// The catalogue number of the album's own MusicBrainz release (possibly empty); none without an id or
// when the release cannot be read.
QCoro::Task<std::optional<QString>> getCatalogNumber(Album album, RequestOrigin origin)
{
    if (album.musicbrainzAlbumId.isEmpty())
        co_return std::nullopt;
    const std::optional<MBRelease> release =
        co_await MusicBrainzService::fetchRelease(album.musicbrainzAlbumId, origin);
    if (!release)
        co_return std::nullopt;
    co_return release->catalogNumber;
}

// The image of the album's Discogs release: found by its catalogue number when MusicBrainz knows one
// (without falling back to the title), otherwise by artist and title.
QCoro::Task<std::optional<QByteArray>> fetchDiscogsImage(Album album, RequestOrigin origin)
{
    const std::optional<QString> catalogNumber = co_await getCatalogNumber(album, origin);
    if (origin.withdrawn())
        co_return std::nullopt;
    std::optional<DiscogsRelease> release;
    if (catalogNumber && !catalogNumber->isEmpty())
        release = co_await DiscogsService::searchByCatalog(*catalogNumber);
    else
        release =
            co_await DiscogsService::search(album.artist, CoverArtService::cleanAlbumTitle(album.title));
    if (!release || !release->imageURL)
        co_return std::nullopt;
    const QUrl url = WebClient::webUrl(*release->imageURL);
    if (!url.isValid())
        co_return std::nullopt;
    co_return co_await fetchImageData(url);
}

// The first source that gives bytes ends the search, whether or not they turn out to be an image. A
// search whose origin is withdrawn asks no further source.
QCoro::Task<std::optional<QByteArray>> fetchCoverBytes(Album album, RequestOrigin origin)
{
    std::optional<QByteArray> bytes;
    if (!discogsKey().isEmpty())
        bytes = co_await fetchDiscogsImage(album, origin);
    if (!bytes && !album.musicbrainzAlbumId.isEmpty() && !origin.withdrawn())
        bytes = co_await fetchCoverArtArchive(album.musicbrainzAlbumId);
    if (!bytes && !origin.withdrawn()) {
        const std::optional<MBRelease> release = co_await MusicBrainzService::searchRelease(
            album.artist, CoverArtService::cleanAlbumTitle(album.title), std::nullopt, std::nullopt,
            std::nullopt, origin);
        if (release && !origin.withdrawn())
            bytes = co_await fetchCoverArtArchive(release->id);
    }
    co_return bytes;
}

// The album's cover from the cover folder, else from the web (stored in the folder when found).
QCoro::Task<std::optional<QImage>> lookUp(Album album, RequestOrigin origin, ImageFolder folder, QString key)
{
    if (std::optional<QImage> cached = co_await folder.loadImage(key))
        co_return cached;
    if (folder.isMarkedNotFound(key))
        co_return std::nullopt;

    const quint64 failuresBefore = WebClient::passingFailureCount();
    const std::optional<QByteArray> bytes = co_await fetchCoverBytes(album, origin);
    if (bytes) {
        if (std::optional<QImage> image = co_await ImageDecoder::decode(*bytes)) {
            folder.saveImage(key, *bytes);
            co_return image;
        }
    }
    // A miss is remembered only when it is certain: no request failed for a passing reason, and none was
    // left unsent because nobody wanted it any more.
    if (!discogsKey().isEmpty() && WebClient::passingFailureCount() == failuresBefore && !origin.withdrawn())
        folder.markNotFound(key);
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QImage>> CoverArtService::downloadCover(LookUps lookUps, Album album,
                                                                  RequestOrigin origin)
{
    const ImageFolder folder = coverFolder();
    const QString key = cacheKey(album.artist, album.title);
    // The tiles of every main window ask for the same covers at about the same time: a tile's look-up
    // that finds another one of the same cover running takes its answer. Background work is never
    // withdrawn; what the user opened asks for itself, ahead of the background.
    std::optional<LookUps::Turn> shared;
    if (origin.isBackground()) {
        shared.emplace(lookUps, key);
        if (shared->joined()) {
            const std::optional<QImage> joined = co_await shared->answer(std::nullopt);
            co_return joined;
        }
    }
    std::optional<QImage> found = co_await lookUp(album, origin, folder, key);
    if (shared)
        shared->finish(found);
    co_return found;
}

Album::WebCoverLookup CoverArtService::webLookup()
{
    return [lookUps = LookUps()](Album album, RequestOrigin origin) {
        return downloadCover(lookUps, std::move(album), std::move(origin));
    };
}

void CoverArtService::clearCache(const QString &artist, const QString &album)
{
    coverFolder().remove(cacheKey(artist, album));
}

QString CoverArtService::cacheDir()
{
    return coverFolder().path();
}

QString CoverArtService::cacheKey(const QString &artist, const QString &album)
{
    return CacheKey::albumHash(artist, album);
}

QString CoverArtService::cleanAlbumTitle(const QString &title)
{
    return Text::trimmedSpaces(Text::titleForSearch(title));
}
