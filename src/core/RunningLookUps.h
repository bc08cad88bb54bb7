#pragma once

#include "core/Teardown.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>

#include <mutex>
#include <optional>

// The look-ups of one kind running in the process, by key (an album's cache entry, say). Every main window
// has its own library and views, which ask about the same albums at about the same time: the first asker
// for a key does the look-up, and who asks while it runs waits for its answer instead of sending the same
// requests and writing the same file again. Any thread may ask; the answer reaches each asker on its own
// thread, which needs an event loop.
template <typename T> class RunningLookUps {
public:
    // One asker's place: either it does the look-up (leads) and hands its answer on with finish(), or it
    // joined a look-up running and awaits answer().
    class Turn {
    public:
        Turn(RunningLookUps &lookUps, const QString &key) : m_lookUps(lookUps), m_key(key)
        {
            const std::lock_guard lock(lookUps.m_mutex);
            if (const auto it = lookUps.m_running.constFind(key); it != lookUps.m_running.cend()) {
                m_future = *it;
                return;
            }
            m_promise.emplace();
            m_promise->start();
            m_future = m_promise->future();
            lookUps.m_running.insert(key, m_future);
        }
        // A leader that ends without an answer (its coroutine destroyed) leaves those waiting the answer
        // they were told to expect then.
        ~Turn() { finish(std::nullopt); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

        // Another asker does the look-up.
        bool joined() const { return !m_promise; }

        // Hands the leader's answer to those waiting for it; later askers start a look-up of their own.
        void finish(const std::optional<T> &answer)
        {
            if (!m_promise)
                return;
            {
                const std::lock_guard lock(m_lookUps.m_mutex);
                m_lookUps.m_running.remove(m_key);
            }
            if (answer)
                m_promise->addResult(*answer);
            m_promise->finish();
            m_promise.reset();
        }

        // Awaits the leader's answer; `none` when the leader ended without one, or when the program's end
        // comes first.
        Teardown::FutureOr<T> answer(T none) const
        {
            return Teardown::FutureOr<T>(m_future, std::move(none));
        }

    private:
        RunningLookUps &m_lookUps;
        QString m_key;
        QFuture<T> m_future;
        std::optional<QPromise<T>> m_promise;
    };

    Turn take(const QString &key) { return Turn(*this, key); }

private:
    std::mutex m_mutex;
    QHash<QString, QFuture<T>> m_running;
};
