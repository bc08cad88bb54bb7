/*
 * Tests BackgroundPriority::lowerCurrentThread on Linux, reading each thread's nice value by its
 * kernel thread id. A worker thread lowers itself twice and then starts a child thread. The
 * worker's nice value must rise once by kNiceSteps, capped at 19, the child must inherit it, and
 * the test's own thread must keep its value.
 */
#include "platform/BackgroundPriority.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int niceOfCallingThread()
{
    // With a gettid thread id, PRIO_PROCESS reads the nice value of that one thread, since Linux
    // keeps one per thread.
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

} // namespace

class TestBackgroundPriority : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Lowering raises the nice value of the calling thread only, once however often it is asked, and the
    // threads it starts afterwards inherit it.
    void lowersTheCallingThreadOnceAndItsChildren()
    {
        const int before = niceOfCallingThread();
        // Nice values stop at 19: a start of 15 plus 10 steps would give 19, not 25.
        const int expected = std::min(19, before + BackgroundPriority::kNiceSteps);
        int lowered = 0;
        int loweredAgain = 0;
        int child = 0;
        // Runs in a fresh thread so the test's own thread can be checked, at the end, as
        // untouched.
        std::thread background([&] {
            BackgroundPriority::lowerCurrentThread();
            lowered = niceOfCallingThread();
            BackgroundPriority::lowerCurrentThread();
            loweredAgain = niceOfCallingThread();
            std::thread started([&child] { child = niceOfCallingThread(); });
            started.join();
        });
        background.join();
        QCOMPARE(lowered, expected);
        QCOMPARE(loweredAgain, expected);
        QCOMPARE(child, expected);
        QCOMPARE(niceOfCallingThread(), before);
    }
};

QUENLARK_TEST_MAIN(TestBackgroundPriority)
#include "tst_backgroundpriority.moc"
