#include "core/FreedMemory.h"

#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Long enough for the views let go of to have been deleted (deleteLater), and for a few view changes in a
// row to be given back once.
constexpr std::chrono::milliseconds kSettle{1000};

std::atomic<quint64> givenBack{0};

// Low enough that the heap a library was made in shrinks once the library is let go of, high enough that a
// heap whose end is freed and taken again, as the pages of a listing are, is not given back and faulted in
// again each time. Blocks are mapped apart from the heaps only from the size the C library raises its own
// threshold to at most.
constexpr int kTrimThreshold = 1024 * 1024;
constexpr int kMapThreshold = 32 * 1024 * 1024;

} // namespace

void FreedMemory::giveBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    givenBack.fetch_add(1, std::memory_order_relaxed);
}

void FreedMemory::keepHeapsTrimmed()
{
#ifdef __GLIBC__
    static const bool kept = [] {
        // Setting either limit also stops the C library from raising both.
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        mallopt(M_MMAP_THRESHOLD, kMapThreshold);
        return true;
    }();
    Q_UNUSED(kept);
#endif
}

void FreedMemory::shareHeaps()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 2);
#endif
}

void FreedMemory::giveBackSoon()
{
    static QTimer *timer = [] {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setInterval(kSettle);
        QObject::connect(t, &QTimer::timeout, [] { workPool()->start(&FreedMemory::giveBack); });
        return t;
    }();
    // A running wait is not started again: views that go one after another are given back once.
    if (!timer->isActive())
        timer->start();
}

quint64 FreedMemory::timesGivenBack()
{
    return givenBack.load(std::memory_order_relaxed);
}
