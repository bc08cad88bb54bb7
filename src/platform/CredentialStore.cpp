/*
 * Runs QtKeychain jobs on the store's own thread. read() and write() post a job to the context
 * object that lives there, then block on a future for at most answerBound. writeLater() also posts
 * a job but counts it in pending, so that stop() can wait up to drainBound for it. Once stop() has
 * set stopped, each of the three calls answers with a shut-down text without posting anything. The
 * context object is deleted only after its thread has ended.
 */
#include "platform/CredentialStore.h"

#include <QCoreApplication>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

// A store that has not answered by then counts as unavailable. Generous, because an unlock prompt of
// the desktop's keyring may be waiting for the user.
constexpr auto answerBound = std::chrono::seconds(20);
// At exit, writes still under way get this long to finish.
constexpr auto drainBound = std::chrono::seconds(5);

QString describe(const QKeychain::Job *job)
{
    // When QtKeychain gives no text, the numeric error code is shown instead.
    return job->errorString().isEmpty() ? QStringLiteral("secret service error %1").arg(int(job->error()))
                                        : job->errorString();
}

} // namespace

// mutex guards pending and stopped; pending counts writeLater() jobs whose callback has not
// finished yet.
struct CredentialStore::Private {
    QString service;
    QThread thread;
    QObject *context = nullptr; // lives on thread
    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;
    bool stopped = false;

    // Starts a QKeychain job for key on the store's thread; finished is called there with the job.
    void post(const QString &key, bool reading, const QString &value,
              std::function<void(QKeychain::Job *)> finished)
    {
        // A queued call on context runs the lambda in the store thread's event loop, so jobs start
        // one by one in the order they were posted; a write with an empty value becomes a delete.
        QMetaObject::invokeMethod(
            context,
            [this, key, reading, value, finished = std::move(finished)] {
                QKeychain::Job *job = nullptr;
                if (reading) {
                    job = new QKeychain::ReadPasswordJob(service);
                } else if (value.isEmpty()) {
                    job = new QKeychain::DeletePasswordJob(service);
                } else {
                    auto *write = new QKeychain::WritePasswordJob(service);
                    write->setTextData(value);
                    job = write;
                }
                // Auto-delete lets the job free itself after finished; the insecure fallback stays
                // off, so a missing secret service is reported as an error instead of being worked
                // around.
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                job->setKey(key);
                // With the job as the connection's context, finished runs on the store's thread.
                QObject::connect(job, &QKeychain::Job::finished, job, finished);
                job->start();
            },
            Qt::QueuedConnection);
    }

    // Runs a write and calls done with its failure text (empty on success).
    void postWrite(const QString &key, const QString &value, std::function<void(const QString &)> done)
    {
        // Deleting an entry that is not there counts as success, so clearing a key twice is not
        // reported as a failure.
        post(key, false, value, [done = std::move(done), deleting = value.isEmpty()](QKeychain::Job *job) {
            const bool ok =
                job->error() == QKeychain::NoError || (deleting && job->error() == QKeychain::EntryNotFound);
            done(ok ? QString() : describe(job));
        });
    }

    void stop()
    {
        {
            std::unique_lock lock(mutex);
            if (stopped)
                return;
            // This waits until every counted write has finished or drainBound has passed. stopped
            // is set under the same lock, so any later writeLater() is refused.
            idle.wait_for(lock, drainBound, [this] { return pending == 0; });
            stopped = true;
        }
        // The thread has to end before context is deleted, because context lives on that thread.
        thread.quit();
        thread.wait();
        delete context;
        context = nullptr;
    }

    bool isStopped()
    {
        std::lock_guard lock(mutex);
        return stopped;
    }
};

CredentialStore::CredentialStore(const QString &service) : d(std::make_unique<Private>())
{
    d->service = service;
    d->thread.setObjectName(QStringLiteral("CredentialStore"));
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->thread.start();
}

CredentialStore::~CredentialStore()
{
    d->stop();
}

CredentialStore &CredentialStore::shared()
{
    // The local static is initialised once even with concurrent callers. The store is never
    // deleted, so its destructor never runs, and the post routine stops the thread while
    // QCoreApplication is still being destroyed.
    static CredentialStore *store = [] {
        auto *created = new CredentialStore(
            qEnvironmentVariable("QUENLARK_CREDENTIAL_SERVICE", QStringLiteral("Quenlark")));
        // The thread must end while the application object still exists.
        qAddPostRoutine([] { shared().d->stop(); });
        return created;
    }();
    return *store;
}

CredentialStore::Entry CredentialStore::read(const QString &key)
{
    // On the store's own thread the job could never run while this call blocks its event loop, so
    // the call would wait out the full answerBound.
    Q_ASSERT(QThread::currentThread() != &d->thread);
    if (d->isStopped())
        return {Status::Unavailable, {}, QStringLiteral("the credential store has shut down")};
    // The promise is shared with the callback so that a late answer, arriving after a timed-out
    // read has returned, still has a live promise to set.
    auto answer = std::make_shared<std::promise<Entry>>();
    std::future<Entry> future = answer->get_future();
    d->post(key, true, {}, [answer](QKeychain::Job *job) {
        // The cast holds because a reading post always creates a ReadPasswordJob.
        const auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(job);
        switch (job->error()) {
        case QKeychain::NoError:
            answer->set_value({Status::Found, readJob->textData(), {}});
            break;
        case QKeychain::EntryNotFound:
            answer->set_value({Status::Missing, {}, {}});
            break;
        default:
            answer->set_value({Status::Unavailable, {}, describe(job)});
        }
    });
    if (future.wait_for(answerBound) != std::future_status::ready)
        return {Status::Unavailable, {}, QStringLiteral("the secret service did not answer")};
    return future.get();
}

QString CredentialStore::write(const QString &key, const QString &value)
{
    Q_ASSERT(QThread::currentThread() != &d->thread);
    if (d->isStopped())
        return QStringLiteral("the credential store has shut down");
    auto answer = std::make_shared<std::promise<QString>>();
    std::future<QString> future = answer->get_future();
    d->postWrite(key, value, [answer](const QString &error) { answer->set_value(error); });
    if (future.wait_for(answerBound) != std::future_status::ready)
        return QStringLiteral("the secret service did not answer");
    return future.get();
}

void CredentialStore::writeLater(const QString &key, const QString &value,
                                 std::function<void(const QString &error)> done)
{
    {
        // Checking stopped and counting the job under one lock means stop() either waits for this
        // write or writeLater() sees stopped.
        std::lock_guard lock(d->mutex);
        if (d->stopped) {
            if (done)
                done(QStringLiteral("the credential store has shut down"));
            return;
        }
        ++d->pending;
    }
    Private *p = d.get();
    d->postWrite(key, value, [p, done = std::move(done)](const QString &error) {
        if (done)
            done(error);
        // pending drops only after done has returned, so stop() also waits for the callbacks.
        std::lock_guard lock(p->mutex);
        --p->pending;
        p->idle.notify_all();
    });
}
