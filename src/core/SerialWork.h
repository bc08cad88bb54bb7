#pragma once

#include <functional>
#include <memory>

class QThreadPool;

// Runs jobs on a thread pool one after another, in the order they are added, each exactly once; no thread
// waits for the job before its own. Jobs may be added from any thread, also while earlier ones run; a job
// added after the queue ran dry starts the next run. Jobs still queued when the SerialWork goes away run all
// the same: the queue lives until its last job has run.
//
// QFuture::then does not serve here with Qt 6.4: a continuation attached to a future that finishes on
// another thread at that moment can run twice, the second time over a promise the first run took.
class SerialWork {
public:
    explicit SerialWork(QThreadPool *pool);

    void add(std::function<void()> job);

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
};
