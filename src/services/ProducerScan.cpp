/*
 * Runs the credit scan on the work pool and carries its results back to the GUI thread. scan()
 * builds the map, each name's sort key and the sorted role bases album by album, and hands a Step
 * to the promise now and then. The watcher's resultsReadyAt and finished signals both lead to
 * takeSteps(), which applies each result not yet applied, in order, counting them in m_taken.
 * start() always stops the previous scan first, and dropWatcher() disconnects the watcher, so
 * results of an abandoned future never reach apply().
 */
#include "services/ProducerScan.h"
#include "core/WorkPool.h"

#include "core/ReleaseOnPool.h"
#include "core/Text.h"
#include "services/ProducerCredits.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QtConcurrent>

namespace {

// The scan proper, on the thread pool: one album after another, a step handed over at most every
// kStepMillis and after the last album.
void scan(QPromise<ProducerScan::Step> &promise, const QList<Album> &albums)
{
    ProducerMap map;
    QHash<QString, QCollatorSortKey> nameKeys;
    QSet<QString> bases;
    QStringList sortedBases;
    ProducerScan::Step step;
    QElapsedTimer sinceStep;
    sinceStep.start();
    for (qsizetype index = 0; index < albums.size(); ++index) {
        // A cancelled scan returns at once, and the partly filled step is never handed over.
        if (promise.isCanceled())
            return;
        const Album &album = albums.at(index);
        const std::optional<MBRelease> release = ProducerCredits::cachedRelease(album);
        ++step.visited;
        if (release) {
            step.foundRelease = true;
            const QList<MBRelease::Credit> credits = ProducerCredits::producerCredits(*release);
            bool newBase = false;
            for (const MBRelease::Credit &credit : credits) {
                // Each distinct name gets its sort key only once; later credits under the same
                // name reuse it.
                if (!nameKeys.contains(credit.name))
                    nameKeys.insert(credit.name, Text::titleSortKey(credit.name));
                const QString base = ProducerCredits::roleBase(credit.role);
                if (!bases.contains(base)) {
                    bases.insert(base);
                    newBase = true;
                }
            }
            // The bases are only re-sorted when this album brought a new one, so albums that
            // repeat known roles cost no sort.
            if (newBase)
                sortedBases = Text::distinctInCodePointOrder(QStringList(bases.cbegin(), bases.cend()));
            ProducerCredits::file(map, album, credits);
        }
        // Example: 1000 albums taking 250 ms give steps at about 100 ms, about 200 ms and after
        // the last album, and their `visited` counts add up to 1000.
        if (sinceStep.elapsed() >= ProducerScan::kStepMillis || index + 1 == albums.size()) {
            // A step without a release leaves its map fields empty; apply() then keeps the map it
            // has, which is still current because nothing was filed.
            if (step.foundRelease) {
                step.map = map;
                step.nameKeys = nameKeys;
                step.roleBases = sortedBases;
            }
            promise.addResult(std::move(step));
            // The reset makes `visited` count only the albums since this step and clears
            // `foundRelease`.
            step = {};
            sinceStep.restart();
        }
    }
}

} // namespace

ProducerScan::ProducerScan(QObject *parent) : QObject(parent) {}

ProducerScan::~ProducerScan()
{
    stop();
}

void ProducerScan::start(const QList<Album> &albums)
{
    stop();
    m_albums = albums;
    m_loadedCount = 0;
    m_loading = true;
    m_taken = 0;
    // With no albums there is no pool work, and finish() emits changed() and finished() straight
    // away.
    if (m_albums.isEmpty()) {
        finish();
        return;
    }
    m_watcher = new QFutureWatcher<Step>(this);
    connect(m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &ProducerScan::takeSteps);
    // Takes any results not yet reported before finishing, so the last step is never lost.
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        takeSteps();
        finish();
    });
    m_watcher->setFuture(QtConcurrent::run(workPool(), scan, m_albums));
    Q_EMIT changed();
}

void ProducerScan::stop()
{
    if (!m_watcher)
        return;
    m_watcher->future().cancel();
    dropWatcher();
}

void ProducerScan::dropWatcher()
{
    // Cuts both connections, so a cancelled future can no longer call takeSteps() or finish().
    m_watcher->disconnect(this);
    // The steps kept in the future hold every version of the map the scan handed over; freeing them
    // takes longer than a frame.
    QFuture<Step> steps = m_watcher->future();
    // The future is detached from the watcher before the watcher is deleted, and is then passed to
    // releaseOnPool().
    m_watcher->setFuture(QFuture<Step>());
    releaseOnPool(std::move(steps));
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void ProducerScan::takeSteps()
{
    const QFuture<Step> future = m_watcher->future();
    const int ready = future.resultCount();
    // No new result means no changed() signal.
    if (m_taken >= ready)
        return;
    for (; m_taken < ready; ++m_taken)
        apply(future.resultAt(m_taken));
    Q_EMIT changed();
}

void ProducerScan::apply(const Step &step)
{
    // Every step adds its count, even when it has no release.
    m_loadedCount += step.visited;
    if (!step.foundRelease)
        return;
    // Each step carries the whole working map of this scan, so the first one replaces the last scan's.
    m_map = step.map;
    m_nameKeys = step.nameKeys;
    m_roleBases = step.roleBases;
}

void ProducerScan::finish()
{
    if (m_watcher)
        dropWatcher();
    m_loading = false;
    Q_EMIT changed();
    Q_EMIT finished();
}
