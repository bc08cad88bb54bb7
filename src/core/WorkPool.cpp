#include "core/WorkPool.h"

#include <QThreadPool>

Q_GLOBAL_STATIC(QThreadPool, theWorkPool)

QThreadPool *workPool()
{
    return theWorkPool();
}
