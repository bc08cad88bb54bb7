#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>

namespace test {

// While it lives, every thread of Qt's global pool waits for it, so that work handed to that pool stays
// queued. The threads give up after 20 s, which release() reports: something then waited for the pool (a
// paint on this thread would otherwise wait for ever).
class BusyGlobalPool {
public:
    BusyGlobalPool()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int n = 0; n < m_threads; ++n) {
            pool->start([this] {
                m_started.release();
                if (!m_release.tryAcquire(1, 20000))
                    m_gaveUp = true;
            });
        }
        m_started.acquire(m_threads);
    }
    ~BusyGlobalPool() { release(); }
    BusyGlobalPool(const BusyGlobalPool &) = delete;
    BusyGlobalPool &operator=(const BusyGlobalPool &) = delete;

    // Lets the pool's threads go and waits for them; true when they had to give up waiting.
    bool release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release(m_threads);
            QThreadPool::globalInstance()->waitForDone();
        }
        return m_gaveUp;
    }

private:
    int m_threads = 0;
    bool m_released = false;
    QSemaphore m_started;
    QSemaphore m_release;
    std::atomic<bool> m_gaveUp = false;
};

} // namespace test
