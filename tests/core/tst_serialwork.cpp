#include "core/SerialWork.h"

#include "support/TestEnvironment.h"

#include <QThreadPool>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

class SerialWorkTest : public QObject {
    Q_OBJECT

private slots:
    // Jobs added at once run in the order added, never two at a time, though the pool has threads to spare.
    void jobsRunOneAfterAnotherInOrder()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        constexpr int kJobs = 500;
        std::vector<int> order;
        std::atomic<int> running = 0;
        std::atomic<bool> overlapped = false;
        std::atomic<int> done = 0;
        {
            SerialWork work(&pool);
            for (int n = 0; n < kJobs; ++n) {
                work.add([&, n] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    order.push_back(n);
                    running.fetch_sub(1);
                    ++done;
                });
            }
        } // the jobs still queued run all the same
        QTRY_COMPARE(done.load(), kJobs);
        QVERIFY(!overlapped);
        std::vector<int> expected(kJobs);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(order, expected);
    }

    // A job added just as the one before it finishes on another thread runs once, and so do all after it:
    // each job is added once the one before has reached its end, a little later each time, so that the adding
    // meets the queue at every point of running dry.
    void jobAddedAsTheOneBeforeFinishesRunsOnce()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        constexpr int kJobs = 20000;
        std::vector<std::atomic<int>> runs(kJobs);
        std::atomic<int> ending = -1;
        std::atomic<int> delay = 0; // counted up for a while before the next job is added
        SerialWork work(&pool);
        for (int n = 0; n < kJobs; ++n) {
            work.add([&runs, &ending, n] {
                ++runs[size_t(n)];
                ending = n;
            });
            while (ending.load() != n)
                std::this_thread::yield();
            for (int step = 0; step < n % 500; ++step)
                delay.fetch_add(1, std::memory_order_relaxed);
        }
        pool.waitForDone();
        for (int n = 0; n < kJobs; ++n)
            QCOMPARE(runs[size_t(n)].load(), 1);
    }
};

QUENLARK_TEST_MAIN(SerialWorkTest)
#include "tst_serialwork.moc"
