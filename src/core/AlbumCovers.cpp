// The cover search of Album: covers in the album folder under the usual names, in art sub-folders, and
// above the disc folders of a multi-disc set.

#include "core/Album.h"
#include "core/WorkPool.h"

#include "core/AppSettings.h"
#include "core/CoverCache.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QtConcurrent>

#include <QCoroFuture>

#include <array>

namespace {

using namespace Qt::StringLiterals;

// Names tried first, each with every image extension, in lower case and then capitalised.
const std::array kCoverBaseNames = {"cover"_L1, "folder"_L1, "front"_L1, "artwork"_L1, "cover_for_foobar"_L1};
const std::array kImageExtensions = {"jpg"_L1, "jpeg"_L1, "png"_L1, "bmp"_L1, "tiff"_L1, "tif"_L1, "webp"_L1};

// findCover and allArtwork look into slightly different sub-folders, in different orders.
const std::array kCoverArtFolders = {"Art"_L1, "Artwork"_L1, "Scans"_L1, "Covers"_L1,
                                     "art"_L1, "artwork"_L1, "scans"_L1, "covers"_L1};
const std::array kCoverDiscPrefixes = {"disc"_L1,     "cd"_L1,   "stereo"_L1, "mono"_L1,
                                       "surround"_L1, "side"_L1, "disk"_L1};
const std::array kArtworkFolders = {"Art"_L1, "Artwork"_L1, "Covers"_L1, "Scans"_L1,
                                    "art"_L1, "artwork"_L1, "covers"_L1, "scans"_L1};
const std::array kArtworkDiscPrefixes = {"disc"_L1, "cd"_L1, "stereo"_L1, "mono"_L1, "surround"_L1};

// The installed web look-up; guarded, as covers are searched from several threads.
QMutex webCoverMutex;
Album::WebCoverLookup webCoverLookup;

Album::WebCoverLookup installedWebCoverLookup()
{
    const QMutexLocker locker(&webCoverMutex);
    return webCoverLookup;
}

// A multi-disc set nests its discs at most this deep below the folder that holds the cover.
constexpr int kMaxDiscLevels = 3;

bool isImageName(const QString &name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    return std::find(kImageExtensions.cbegin(), kImageExtensions.cend(), extension) !=
           kImageExtensions.cend();
}

QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// The image files of a folder by name, sorted so that the choice among several never depends on the
// file system; empty when the folder cannot be listed.
QStringList imagesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    names.removeIf([](const QString &name) { return !isImageName(name); });
    return names;
}

std::optional<QImage> load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The image named like a cover ("Front.JPG" for "front"), in the order of the base names; else the first.
QString pickCover(const QStringList &images)
{
    for (const QLatin1StringView base : kCoverBaseNames) {
        for (const QString &image : images) {
            if (QFileInfo(image).completeBaseName().toLower() == base)
                return image;
        }
    }
    return images.first();
}

bool beginsWithAny(const QString &name, const auto &prefixes)
{
    const QString lower = name.toLower();
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](QLatin1StringView p) { return lower.startsWith(p); });
}

std::optional<QImage> namedCover(const QString &dir)
{
    for (const QLatin1StringView base : kCoverBaseNames) {
        const QString capitalised = QChar(base.front()).toUpper() + base.sliced(1);
        for (const QLatin1StringView extension : kImageExtensions) {
            for (const QString &name : {QString(base), capitalised}) {
                const QString path = dir + u'/' + name + u'.' + extension;
                if (!QFileInfo::exists(path))
                    continue;
                if (std::optional<QImage> image = load(path))
                    return image;
            }
        }
    }
    return std::nullopt;
}

// The cover above a disc folder ("…/Album/CD 2" takes "…/Album/cover.jpg"), climbing while the folder
// names a disc; nothing when it does not or no image is found on the way up.
std::optional<QImage> coverAboveDiscs(QString current)
{
    for (int level = 0; level < kMaxDiscLevels; ++level) {
        if (!beginsWithAny(QFileInfo(current).fileName(), kCoverDiscPrefixes))
            return std::nullopt;
        current = QFileInfo(current).path();
        if (const QStringList images = imagesIn(current); !images.isEmpty())
            return load(current + u'/' + pickCover(images));
        for (const QLatin1StringView folder : kCoverArtFolders) {
            const QString sub = current + u'/' + folder;
            if (const QStringList images = imagesIn(sub); !images.isEmpty())
                return load(sub + u'/' + images.first());
        }
    }
    return std::nullopt;
}

void appendImages(QStringList &result, const QString &folder)
{
    QStringList names = imagesIn(folder);
    std::sort(names.begin(), names.end()); // plain code-point order
    for (const QString &name : std::as_const(names))
        result.append(folder + u'/' + name);
}

void appendArtFolders(QStringList &result, const QString &folder)
{
    for (const QLatin1StringView name : kArtworkFolders) {
        const QString sub = folder + u'/' + name;
        if (QFileInfo(sub).isDir())
            appendImages(result, sub);
    }
}

QString albumFolderPath(const Album &album)
{
    return AppSettings::shared()->musicLibraryPath() + u'/' + album.folder;
}

} // namespace

std::optional<QImage> Album::findCover(const QString &folder)
{
    const QString dir = resolved(folder);

    if (std::optional<QImage> image = namedCover(dir))
        return image;

    // Any image of the folder; one that does not decode ends the search.
    if (const QStringList images = imagesIn(dir); !images.isEmpty())
        return load(dir + u'/' + images.first());

    // The first art sub-folder that holds images decides.
    for (const QLatin1StringView name : kCoverArtFolders) {
        const QString sub = dir + u'/' + name;
        if (const QStringList images = imagesIn(sub); !images.isEmpty())
            return load(sub + u'/' + pickCover(images));
    }

    return coverAboveDiscs(dir);
}

std::optional<QImage> Album::coverImage() const
{
    if (const CoverCache::Entry known = CoverCache::shared().get(folder))
        return *known;
    std::optional<QImage> image = findCover(albumFolderPath(*this));
    // A folder without a cover is searched again next time, until the web look-up has marked it missing.
    if (image)
        CoverCache::shared().set(folder, image);
    return image;
}

QCoro::Task<std::optional<QImage>> Album::coverImageAsync(QThreadPool *searchPool, RequestOrigin origin) const
{
    const Album album = *this; // the caller's album may be gone when the search ends
    QThreadPool *pool = searchPool ? searchPool : workPool();
    QFuture<std::optional<QImage>> search = QtConcurrent::run(pool, [album] { return album.coverImage(); });
    if (std::optional<QImage> local = co_await search)
        co_return local;
    // A folder known to have no cover asks the web again every time; the look-up answers repeats from
    // its own files when it can.
    std::optional<QImage> downloaded;
    if (const WebCoverLookup lookup = installedWebCoverLookup()) {
        QCoro::Task<std::optional<QImage>> download = lookup(album, origin);
        downloaded = co_await std::move(download);
    }
    // A look-up left unfinished because nobody wanted it any more found out nothing.
    if (!downloaded && origin.withdrawn())
        co_return std::nullopt;
    CoverCache::shared().set(album.folder, downloaded);
    co_return downloaded;
}

void Album::setWebCoverLookup(WebCoverLookup lookup)
{
    const QMutexLocker locker(&webCoverMutex);
    webCoverLookup = std::move(lookup);
}

QStringList Album::allArtwork() const
{
    const QString dir = resolved(albumFolderPath(*this));
    QStringList result;
    appendImages(result, dir);
    appendArtFolders(result, dir);
    if (beginsWithAny(QFileInfo(dir).fileName(), kArtworkDiscPrefixes)) {
        const QString parent = QFileInfo(dir).path();
        appendImages(result, parent);
        appendArtFolders(result, parent);
    }
    return result;
}
