#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, theWorkPool)

// As the application does with the global pool, its end waits for the work still queued or running, so
// that no task outlives the objects it reports to.
void drainWorkPool()
{
    if (theWorkPool.exists())
        theWorkPool->waitForDone();
}

} // namespace

QThreadPool *workPool()
{
    static const bool drained = [] {
        qAddPostRoutine(drainWorkPool);
        return true;
    }();
    Q_UNUSED(drained);
    return theWorkPool();
}
