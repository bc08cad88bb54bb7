#include "services/ProducerScan.h"

#include "core/Text.h"
#include "services/ProducerCredits.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QtConcurrent>

namespace {

// The scan proper, on the thread pool: one album after another, a step handed over at most every
// kStepMillis and after the last album. Names and role bases are announced once per scan.
void scan(QPromise<ProducerScan::Step> &promise, const QList<Album> &albums)
{
    QSet<QString> names;
    QSet<QString> bases;
    ProducerScan::Step step;
    QElapsedTimer sinceStep;
    sinceStep.start();
    for (qsizetype index = 0; index < albums.size(); ++index) {
        if (promise.isCanceled())
            return;
        const std::optional<MBRelease> release = ProducerCredits::cachedRelease(albums.at(index));
        ++step.visited;
        if (release) {
            step.foundRelease = true;
            QList<MBRelease::Credit> credits = ProducerCredits::producerCredits(*release);
            for (const MBRelease::Credit &credit : credits) {
                if (!names.contains(credit.name)) {
                    names.insert(credit.name);
                    step.newNames.append({credit.name, Text::titleSortKey(credit.name)});
                }
                const QString base = ProducerCredits::roleBase(credit.role);
                if (!bases.contains(base)) {
                    bases.insert(base);
                    step.newRoleBases.append(base);
                }
            }
            if (!credits.isEmpty())
                step.filed.append({index, std::move(credits)});
        }
        if (sinceStep.elapsed() >= ProducerScan::kStepMillis || index + 1 == albums.size()) {
            promise.addResult(std::move(step));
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
    m_fresh = true;
    m_taken = 0;
    if (m_albums.isEmpty()) {
        finish();
        return;
    }
    m_watcher = new QFutureWatcher<Step>(this);
    connect(m_watcher, &QFutureWatcherBase::resultsReadyAt, this, &ProducerScan::takeSteps);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        takeSteps();
        finish();
    });
    m_watcher->setFuture(QtConcurrent::run(scan, m_albums));
    Q_EMIT changed();
}

void ProducerScan::stop()
{
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    m_watcher->future().cancel();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

QStringList ProducerScan::allRoles() const
{
    return Text::distinctInCodePointOrder(QStringList(m_roleBases.cbegin(), m_roleBases.cend()));
}

void ProducerScan::takeSteps()
{
    const QFuture<Step> future = m_watcher->future();
    const int ready = future.resultCount();
    if (m_taken >= ready)
        return;
    for (; m_taken < ready; ++m_taken)
        apply(future.resultAt(m_taken));
    Q_EMIT changed();
}

void ProducerScan::apply(const Step &step)
{
    m_loadedCount += step.visited;
    if (!step.foundRelease)
        return;
    if (m_fresh) {
        m_fresh = false;
        m_map.clear();
        m_nameKeys.clear();
        m_roleBases.clear();
    }
    for (const auto &[name, key] : step.newNames)
        m_nameKeys.insert(name, key);
    for (const QString &base : step.newRoleBases)
        m_roleBases.insert(base);
    for (const Step::Filed &filed : step.filed)
        ProducerCredits::file(m_map, m_albums.at(filed.albumIndex), filed.credits);
}

void ProducerScan::finish()
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_loading = false;
    Q_EMIT changed();
    Q_EMIT finished();
}
