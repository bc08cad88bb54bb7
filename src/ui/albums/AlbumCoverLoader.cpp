#include "ui/albums/AlbumCoverLoader.h"

#include "core/MetadataCachePurge.h"
#include "platform/BackgroundPriority.h"

#include "ui/albums/AlbumCoverSource.h"
#include "ui/kit/RoundedSquare.h"

#include "core/CoverCache.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace {

constexpr int kCacheBudgetKiB = 128 * 1024;

// Runs on a worker thread: the look-up, then the scaling, and hands the outcome (a null image for no
// cover) and whether the picture was opaque to `done` on the same thread.
QCoro::Task<> lookUpAndScale(Album album, QThreadPool *searchPool, int side, qreal cornerRadius,
                             std::function<void(QImage, bool)> done)
{
    const std::optional<QImage> cover = co_await AlbumCoverSource::lookUp(std::move(album), searchPool);
    QImage scaled;
    if (cover && !cover->isNull())
        scaled = RoundedSquare::cut(*cover, side, cornerRadius);
    done(scaled, !scaled.isNull() && !cover->hasAlphaChannel());
}

} // namespace

namespace {

QPointer<AlbumCoverLoader> &sharedLoader()
{
    static QPointer<AlbumCoverLoader> loader;
    return loader;
}

} // namespace

AlbumCoverLoader &AlbumCoverLoader::shared()
{
    QPointer<AlbumCoverLoader> &loader = sharedLoader();
    if (!loader)
        loader = new AlbumCoverLoader(QCoreApplication::instance());
    return *loader;
}

AlbumCoverLoader *AlbumCoverLoader::sharedIfMade()
{
    return sharedLoader();
}

AlbumCoverLoader::AlbumCoverLoader(QObject *parent) : QObject(parent), m_covers(kCacheBudgetKiB)
{
    m_searchPool.setMaxThreadCount(kMaxLoading);
    m_searchPool.setObjectName(QStringLiteral("album cover search"));
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(0);
    connect(&m_applyTimer, &QTimer::timeout, this, &AlbumCoverLoader::applyFinished);
    for (int n = 0; n < kMaxLoading; ++n) {
        Worker worker;
        worker.thread = new QThread(this);
        worker.thread->setObjectName(QStringLiteral("album covers %1").arg(n + 1));
        worker.context = new QObject;
        worker.context->moveToThread(worker.thread);
        worker.thread->start();
        // Before any look-up: the search pool's threads are started from the workers' look-ups, and so
        // inherit the lowered priority too.
        QMetaObject::invokeMethod(worker.context, &BackgroundPriority::lowerCurrentThread,
                                  Qt::QueuedConnection);
        m_workers.append(worker);
    }
    // Purged caches are fetched again in this run: covers missing so far get a new look-up.
    connect(MetadataCachePurge::shared(), &MetadataCachePurge::finished, this, [this] { m_missing.clear(); });
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const auto watch = [this](QScreen *screen) {
            connect(screen, &QScreen::geometryChanged, this, &AlbumCoverLoader::fitBudgetsToScreens);
            connect(screen, &QScreen::physicalDotsPerInchChanged, this,
                    &AlbumCoverLoader::fitBudgetsToScreens);
        };
        for (QScreen *screen : QGuiApplication::screens())
            watch(screen);
        connect(gui, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
            watch(screen);
            fitBudgetsToScreens();
        });
        // Sent before the screen leaves the list: the budgets follow once it has.
        connect(gui, &QGuiApplication::screenRemoved, this, &AlbumCoverLoader::fitBudgetsToScreens,
                Qt::QueuedConnection);
        fitBudgetsToScreens();
    }
}

std::optional<qsizetype> AlbumCoverLoader::screenBytes()
{
    qsizetype bytes = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QSizeF pixels = QSizeF(screen->size()) * screen->devicePixelRatio();
        bytes += qsizetype(pixels.width()) * qsizetype(pixels.height()) * 4;
    }
    return bytes > 0 ? std::optional(bytes) : std::nullopt;
}

void AlbumCoverLoader::fitBudgetsToScreens()
{
    const std::optional<qsizetype> screens = screenBytes();
    if (!screens)
        return;
    m_covers.setMaxCost(qMax(kScaledScreenfuls * *screens, kScaledFloorBytes) / 1024);
    CoverCache::shared().setBudgetBytes(qMax(kFullSizeScreenfuls * *screens, kFullSizeFloorBytes));
}

AlbumCoverLoader::~AlbumCoverLoader()
{
    for (const Worker &worker : std::as_const(m_workers)) {
        worker.thread->quit();
        worker.thread->wait();
        // Its thread has ended, so nothing runs on it any more. (A deferred delete at the thread's end is not
        // delivered when the loader goes with the application object, after the application let go of
        // itself.)
        delete worker.context;
    }
    m_searchPool.waitForDone();
}

AlbumCoverLoader::Cover AlbumCoverLoader::cover(const Album &album, int pixelSize, qreal devicePixelRatio,
                                                int cornerRadius) const
{
    if (const Cover *loaded = m_covers.object(Key{album.id, pixelSize, devicePixelRatio, cornerRadius}))
        return *loaded;
    if (m_missing.contains(album.id) || AlbumCoverSource::knownMissing(album.folder))
        return {State::Missing, {}};
    // A cached cover still has to be scaled, which is left to the workers.
    return {};
}

void AlbumCoverLoader::request(const Album &album, int pixelSize, qreal devicePixelRatio,
                               const QObject *owner, int cornerRadius)
{
    const Key k{album.id, pixelSize, devicePixelRatio, cornerRadius};
    if (m_missing.contains(album.id))
        return;
    hold(owner, k);
    if (m_covers.contains(k) || m_running.contains(k))
        return;
    const auto same = [&](const Request &waiting) {
        return waiting.pixelSize == pixelSize && waiting.devicePixelRatio == devicePixelRatio &&
               waiting.cornerRadius == cornerRadius && waiting.album->id == album.id;
    };
    if (m_waiting.push(
            {std::make_shared<const Album>(album), pixelSize, devicePixelRatio, owner, cornerRadius}, same))
        dispatch();
}

void AlbumCoverLoader::prune(const QObject *owner, const std::function<bool(const QString &)> &wanted)
{
    m_waiting.drop(owner, [&](const Request &request) { return !wanted(request.album->id); });
}

void AlbumCoverLoader::cancel(const QObject *owner, const QString &albumId)
{
    m_waiting.drop(owner, [&](const Request &request) { return request.album->id == albumId; });
}

void AlbumCoverLoader::hold(const QObject *owner, const Key &key)
{
    if (!m_holds.contains(owner)) {
        // An owner gone without releasing leaves its covers as they are.
        connect(owner, &QObject::destroyed, this, [this, owner] { forgetHolds(owner, false); });
    }
    QSet<Key> &held = m_holds[owner];
    if (held.contains(key))
        return;
    held.insert(key);
    ++m_holders[key];
    m_letGo.remove(key);
    m_dropOnArrival.remove(key);
}

void AlbumCoverLoader::release(const QObject *owner)
{
    m_waiting.drop(owner, [](const Request &) { return true; });
    forgetHolds(owner, true);
}

void AlbumCoverLoader::forgetHolds(const QObject *owner, bool letGo)
{
    const auto holds = m_holds.constFind(owner);
    if (holds == m_holds.cend())
        return;
    for (const Key &key : *holds) {
        const auto holders = m_holders.find(key);
        if (--*holders > 0)
            continue;
        m_holders.erase(holders);
        if (letGo && (m_covers.contains(key) || m_running.contains(key)))
            m_letGo.insert(key);
    }
    m_holds.erase(holds);
    if (letGo)
        disconnect(owner, &QObject::destroyed, this, nullptr);
}

void AlbumCoverLoader::dropLetGo()
{
    for (const Key &key : std::as_const(m_letGo)) {
        if (m_running.contains(key))
            m_dropOnArrival.insert(key); // dropped once it has arrived, unless asked for by then
        else
            m_covers.remove(key);
    }
    m_letGo.clear();
}

void AlbumCoverLoader::dispatch()
{
    for (Worker &worker : m_workers) {
        if (m_waiting.isEmpty())
            return;
        if (!worker.busy)
            start(worker, m_waiting.takeNext());
    }
}

void AlbumCoverLoader::start(Worker &worker, Request request)
{
    worker.busy = true;
    ++m_loading;
    const int index = int(&worker - m_workers.data());
    const QString albumId = request.album->id;
    const int side = request.pixelSize;
    const qreal cornerRadius = request.cornerRadius * request.devicePixelRatio;
    const Key k{albumId, side, request.devicePixelRatio, request.cornerRadius};
    m_running.insert(k);
    // The loader outlives its workers' threads (its destructor stops them), so the answer posted back
    // always finds it.
    QMetaObject::invokeMethod(
        worker.context,
        [this, index, albumId, k, side, cornerRadius, album = *request.album]() mutable {
            lookUpAndScale(
                std::move(album), &m_searchPool, side, cornerRadius,
                [this, index, albumId, k](QImage image, bool opaque) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, finished = Finished{index, albumId, k, std::move(image), opaque}]() mutable {
                            finish(std::move(finished));
                        },
                        Qt::QueuedConnection);
                });
        },
        Qt::QueuedConnection);
}

// A worker's answer: the worker takes the next request at once; the cover is taken in with the
// next slice.
void AlbumCoverLoader::finish(Finished finished)
{
    m_workers[finished.worker].busy = false;
    --m_loading;
    m_finished.append(std::move(finished));
    if (!m_applyTimer.isActive())
        m_applyTimer.start();
    dispatch();
}

void AlbumCoverLoader::applyFinished()
{
    for (int n = 0; n < kAppliedPerTurn && !m_finished.isEmpty(); ++n) {
        Finished finished = m_finished.takeLast();
        m_running.remove(finished.key);
        // Let go and dropped while it was being looked up: nobody shows it.
        const bool dropped = m_dropOnArrival.remove(finished.key);
        if (finished.image.isNull()) {
            m_missing.insert(finished.albumId);
        } else if (!dropped) {
            const qsizetype costKiB = std::max<qsizetype>(1, finished.image.sizeInBytes() / 1024);
            // The image is premultiplied already (see RoundedSquare::cut), so this takes it as it is.
            m_covers.insert(
                finished.key,
                new Cover{State::Loaded, QPixmap::fromImage(std::move(finished.image)), finished.opaque},
                costKiB);
        }
        Q_EMIT loaded(finished.albumId);
    }
    if (!m_finished.isEmpty())
        m_applyTimer.start();
}
