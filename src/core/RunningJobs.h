#pragma once

#include "core/Teardown.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The jobs of one kind running now, by key (a file's path, an album's cache key, a song): who
// asks for a key while its job runs joins that job and gets its result, instead of doing the same work
// (a decode, the same web requests, the same cache write) a second time. Every main window asks for the
// playing file's waveform, the same albums' genres and covers and the same song's lyrics at about the
// same moment; the album scans of several windows measure the same files.
//
// An asker takes a Turn. The first asker for a key leads: it does the job and hands its result to those
// waiting with finish(). A leader whose Turn ends without finishing (its code left early, its coroutine
// destroyed) ends the job without a result. Every other asker joins: it waits for the leader's result,
// blocking (wait) or from an event loop (future, answer). A joiner that leaves early changes nothing for
// the others. The key is free again as soon as its job has ended: the next asker leads a job of its own,
// and nothing of an ended job is kept.
//
// Copies share one table of jobs: its owner hands a copy to whoever asks (a coroutine, a thread pool's
// work), and the table lasts while a copy or a Turn of it does. So the owner may go while work that asks
// here still runs (a measurement on a pool that nobody waits for while the program exits, a look-up woken
// at its end): that work keeps the table it uses. Any thread may take turns, finish and wait; a Turn stays
// on the thread that took it.
template <typename T> class RunningJobs {
    struct Table {
        std::mutex mutex;
        QHash<QString, QFuture<T>> running;
    };

public:
    // One asker's place in the job of its key.
    class Turn {
    public:
        Turn(const RunningJobs &jobs, const QString &key) : m_table(jobs.m_table), m_key(key)
        {
            const std::lock_guard lock(m_table->mutex);
            if (const auto it = m_table->running.constFind(key); it != m_table->running.cend()) {
                m_future = *it;
                return;
            }
            m_promise.emplace();
            m_promise->start();
            m_future = m_promise->future();
            m_table->running.insert(key, m_future);
        }
        ~Turn() { end(nullptr); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        // Another asker leads the job; this one waits for its result.
        bool joined() const { return !m_promise; }

        // Ends the job the leader does, with its result or without one; does nothing for a joiner, or once
        // the job has ended.
        void finish(const std::optional<T> &result) { end(result ? &*result : nullptr); }

        // The job, which ends when its leader finishes; it holds one result, or none.
        QFuture<T> future() const { return m_future; }

        // Blocks until the job has ended: its result, or `none` when it ended without one.
        T wait(T none) const { return resultOf(m_future, std::move(none)); }

        // Awaits the end of the job: its result, or `none` when it ended without one or the program's end
        // came first.
        Teardown::FutureOr<T> answer(T none) const
        {
            return Teardown::FutureOr<T>(m_future, std::move(none));
        }

    private:
        void end(const T *result)
        {
            if (!m_promise)
                return;
            {
                const std::lock_guard lock(m_table->mutex);
                m_table->running.remove(m_key);
            }
            if (result)
                m_promise->addResult(*result);
            m_promise->finish();
            m_promise.reset();
        }

        std::shared_ptr<Table> m_table;
        QString m_key;
        QFuture<T> m_future;
        std::optional<QPromise<T>> m_promise;
    };

    Turn take(const QString &key) const { return Turn(*this, key); }

    // How many jobs run now.
    qsizetype count() const
    {
        const std::lock_guard lock(m_table->mutex);
        return m_table->running.size();
    }

    // Blocks until a job taken from a Turn has ended: its result, or `none` when it ended without one.
    static T resultOf(QFuture<T> job, T none)
    {
        job.waitForFinished();
        return job.resultCount() > 0 ? job.result() : none;
    }

private:
    std::shared_ptr<Table> m_table = std::make_shared<Table>();
};
