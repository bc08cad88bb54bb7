#include "core/SerialWork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <deque>
#include <utility>

struct SerialWork::Queue {
    QThreadPool *pool = nullptr;
    QMutex mutex;
    std::deque<std::function<void()>> jobs;
    bool running = false; // a worker is taking the jobs: the next one added waits for it

    // Takes the jobs one by one until none is left. What a job holds is let go of on this thread.
    static void run(const std::shared_ptr<Queue> &queue)
    {
        for (;;) {
            std::function<void()> job;
            {
                const QMutexLocker lock(&queue->mutex);
                if (queue->jobs.empty()) {
                    queue->running = false;
                    return;
                }
                job = std::move(queue->jobs.front());
                queue->jobs.pop_front();
            }
            job();
        }
    }
};

SerialWork::SerialWork(QThreadPool *pool) : m_queue(std::make_shared<Queue>())
{
    m_queue->pool = pool;
}

void SerialWork::add(std::function<void()> job)
{
    {
        const QMutexLocker lock(&m_queue->mutex);
        m_queue->jobs.push_back(std::move(job));
        if (std::exchange(m_queue->running, true))
            return;
    }
    m_queue->pool->start([queue = m_queue] { Queue::run(queue); });
}
