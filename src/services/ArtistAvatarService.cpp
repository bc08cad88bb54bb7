/*
 * Gives an artist's picture, trying a disk cache, then the artist's encyclopaedia thumbnail, then
 * Last.fm. Found pictures are saved as JPEG under a key derived from the name. A miss is marked in
 * the same folder only when no request failed for a passing reason, and avatar then skips later
 * look-ups. cacheKey shortens the key by whole graphemes and, when it is still too long in bytes,
 * adds a hash.
 */
#include "services/ArtistAvatarService.h"

#include "core/CacheKey.h"
#include "core/Text.h"
#include "services/ImageDecoder.h"
#include "services/ImageFolder.h"
#include "services/LastFMService.h"
#include "services/WebClient.h"
#include "services/WikipediaService.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace {

constexpr int kJpegQuality = 80;

ImageFolder pictureFolder()
{
    return ImageFolder(QStringLiteral("artist-avatars"));
}

QCoro::Task<> saveCached(QString key, QImage image)
{
    // When encoding fails, nothing is saved and the picture is still returned by avatar.
    if (const std::optional<QByteArray> jpeg =
            co_await ImageDecoder::encodeJpeg(std::move(image), kJpegQuality))
        pictureFolder().saveImage(key, *jpeg);
}

// The thumbnail of the artist's encyclopaedia page.
QCoro::Task<std::optional<QImage>> wikipediaPicture(QString name)
{
    const std::optional<WikiSummary> summary = co_await WikipediaService::searchArtist(name);
    if (!summary || !summary->thumbnailURL)
        co_return std::nullopt;
    co_return co_await ArtistAvatarService::downloadPicture(*summary->thumbnailURL);
}

QCoro::Task<std::optional<QImage>> lastfmPicture(QString name)
{
    const QStringList queries = WikipediaService::artistSearchQueries(name);
    // The first query that WikipediaService would search for the artist is sent, and the raw name
    // only when it yields none.
    const std::optional<LastFMArtist> artist =
        co_await LastFMService::fetchArtist(queries.isEmpty() ? name : queries.first());
    if (!artist || !artist->imageURL || artist->imageURL->isEmpty())
        co_return std::nullopt;
    co_return co_await ArtistAvatarService::downloadPicture(*artist->imageURL);
}

// The longest run of whole user-perceived characters at the start of text, at most `characters` of
// them and at most `utf8Bytes` bytes in UTF-8.
QString leadingCharacters(const QString &text, int characters, qsizetype utf8Bytes)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // end is a QChar offset into text, while bytes counts UTF-8 bytes of the graphemes taken so
    // far.
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (int count = 0; count < characters; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        // For example, with "ab€", 3 characters and 4 bytes: "a" and "b" add 1 byte each, then "€"
        // adds 3 to make 5, which exceeds the limit, so "ab" is returned.
        bytes += QStringView(text).mid(end, next - end).toUtf8().size();
        if (bytes > utf8Bytes)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QCoro::Task<std::optional<QImage>> ArtistAvatarService::avatar(QString name)
{
    if (name.isEmpty())
        co_return std::nullopt;
    const ImageFolder folder = pictureFolder();
    const QString key = cacheKey(name);
    // A cached picture comes before the not-found mark, so a saved picture is found even when the
    // name was marked earlier.
    if (std::optional<QImage> cached = co_await folder.loadImage(key))
        co_return cached;
    if (folder.isMarkedNotFound(key))
        co_return std::nullopt;

    const quint64 failuresBefore = WebClient::passingFailureCount();
    std::optional<QImage> image = co_await wikipediaPicture(name);
    if (!image)
        image = co_await lastfmPicture(name);
    if (image) {
        // The save is awaited before the picture is returned, so the next call finds it in the
        // cache.
        co_await saveCached(key, *image);
        co_return image;
    }
    // A miss is remembered only when it is certain: no request failed for a passing reason.
    if (WebClient::passingFailureCount() == failuresBefore)
        folder.markNotFound(key);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QImage>> ArtistAvatarService::downloadPicture(QString address)
{
    const QUrl url = WebClient::webUrl(address);
    if (!url.isValid())
        co_return std::nullopt;
    WebRequest request;
    request.url = url;
    request.userAgent = UserAgent::artistPictures();
    // The size cap is set on the request, so an oversized body is dealt with by WebClient before
    // decoding.
    request.maxBodyBytes = kMaxImageBytes;
    const WebReply reply = co_await WebClient::get(request);
    if (!reply.isOk())
        co_return std::nullopt;
    co_return co_await ImageDecoder::decode(reply.body);
}

bool ArtistAvatarService::isKnownMissing(const QString &name)
{
    // An empty name counts as missing, matching avatar, which gives nothing for it; a cached
    // picture is not checked here.
    return name.isEmpty() || pictureFolder().isMarkedNotFound(cacheKey(name));
}

QString ArtistAvatarService::cacheDir()
{
    return pictureFolder().path();
}

QString ArtistAvatarService::cacheKey(const QString &name)
{
    QString key = Text::lower(name);
    // Spaces and slashes both become underscores, so "AC/DC Live" gives "ac_dc_live" after
    // lower-casing.
    key.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    // The first pass cuts by grapheme count alone, since the byte limit passed is the largest
    // possible.
    key = leadingCharacters(key, kKeyLength, std::numeric_limits<qsizetype>::max());
    if (key.toUtf8().size() <= kKeyBytes)
        return key;
    // Too long for a file name: a prefix that leaves room for the hash of the whole key, which keeps
    // keys that share the prefix apart.
    const QString hash = CacheKey::hash(key);
    // The prefix is cut to leave room for the hash and its "_" separator, so the hash is added
    // only to keys whose bytes exceed kKeyBytes.
    return leadingCharacters(key, kKeyLength, kKeyBytes - 1 - hash.size()) + QLatin1Char('_') + hash;
}
