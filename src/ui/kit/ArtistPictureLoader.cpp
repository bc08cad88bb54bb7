#include "ui/kit/ArtistPictureLoader.h"
#include "core/WorkPool.h"

#include "services/ArtistAvatarService.h"
#include "ui/kit/RoundedSquare.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroTask>

namespace {

constexpr int kCacheBudgetKiB = 32 * 1024;

struct LookedUp {
    QImage image;           // null for no picture
    bool missKnown = false; // no picture, and the service is sure of it
};

// The look-up, then the cut to a circle on the thread pool.
QCoro::Task<LookedUp> lookUpAndScale(QString name, int side)
{
    const std::optional<QImage> picture = co_await ArtistAvatarService::avatar(name);
    if (!picture || picture->isNull())
        co_return LookedUp{QImage(), ArtistAvatarService::isKnownMissing(name)};
    QFuture<QImage> scaling = QtConcurrent::run(
        workPool(), [image = *picture, side] { return RoundedSquare::cut(image, side, side / 2.0); });
    // Awaited into a named local: a temporary inside a co_await expression miscompiles with g++ 12.
    QImage scaled = co_await scaling;
    co_return LookedUp{std::move(scaled), false};
}

} // namespace

ArtistPictureLoader &ArtistPictureLoader::shared()
{
    static QPointer<ArtistPictureLoader> loader;
    if (!loader)
        loader = new ArtistPictureLoader(QCoreApplication::instance());
    return *loader;
}

ArtistPictureLoader::ArtistPictureLoader(QObject *parent) : QObject(parent), m_pictures(kCacheBudgetKiB) {}

QString ArtistPictureLoader::key(const QString &name, int pixelSize, qreal devicePixelRatio)
{
    return QString::number(pixelSize) + QLatin1Char('@') + QString::number(devicePixelRatio) +
           QLatin1Char('|') + name;
}

ArtistPictureLoader::Picture ArtistPictureLoader::picture(const QString &name, int pixelSize,
                                                          qreal devicePixelRatio) const
{
    if (name.isEmpty() || m_missing.contains(name) || m_failed.contains(name))
        return {State::Missing, {}};
    if (const QPixmap *pixmap = m_pictures.object(key(name, pixelSize, devicePixelRatio)))
        return {State::Loaded, *pixmap};
    return {};
}

void ArtistPictureLoader::request(const QString &name, int pixelSize, qreal devicePixelRatio,
                                  const QObject *owner)
{
    const QString k = key(name, pixelSize, devicePixelRatio);
    if (name.isEmpty() || m_missing.contains(name) || m_failed.contains(name) || m_pictures.contains(k) ||
        m_running.contains(k))
        return;
    const auto same = [&](const Request &waiting) {
        return waiting.name == name && waiting.pixelSize == pixelSize &&
               waiting.devicePixelRatio == devicePixelRatio;
    };
    if (m_waiting.push({name, pixelSize, devicePixelRatio, owner}, same))
        dispatch();
}

void ArtistPictureLoader::prune(const QObject *owner, const std::function<bool(const QString &)> &wanted)
{
    m_waiting.drop(owner, [&](const Request &request) { return !wanted(request.name); });
    m_failed.removeIf([&](const QString &name) { return !wanted(name); });
}

QStringList ArtistPictureLoader::waitingNames() const
{
    QStringList names;
    for (const Request &request : m_waiting.requests())
        names.append(request.name);
    return names;
}

void ArtistPictureLoader::dispatch()
{
    // Look-ups start from the event loop, one per turn, never inside the paint that asked for them: each
    // start reads the picture folder and the metadata cache, and a screenful of rows asks at once.
    if (m_dispatchPosted || m_loading >= kMaxLoading || m_waiting.isEmpty())
        return;
    m_dispatchPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_dispatchPosted = false;
            if (m_loading >= kMaxLoading || m_waiting.isEmpty())
                return;
            start(m_waiting.takeNext());
            dispatch();
        },
        Qt::QueuedConnection);
}

void ArtistPictureLoader::start(Request request)
{
    ++m_loading;
    const QString k = key(request.name, request.pixelSize, request.devicePixelRatio);
    m_running.insert(k);
    const int side = request.pixelSize;
    // The loader lives as long as the application object; the guard only matters when a test makes
    // its own loader and lets it go.
    QCoro::connect(lookUpAndScale(request.name, side), this,
                   [this, name = request.name, k](const LookedUp &found) {
                       finish(name, k, found.image, found.missKnown);
                   });
}

void ArtistPictureLoader::finish(const QString &name, const QString &key, const QImage &image, bool missKnown)
{
    --m_loading;
    m_running.remove(key);
    if (image.isNull()) {
        (missKnown ? m_missing : m_failed).insert(name);
    } else {
        const qsizetype costKiB = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
        m_pictures.insert(key, new QPixmap(QPixmap::fromImage(image)), costKiB);
    }
    Q_EMIT loaded(name);
    dispatch();
}
