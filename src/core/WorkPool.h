#pragma once

class QThreadPool;

// The thread pool the program's own background work runs on. Qt's raster painting splits a large fill or
// blend across QThreadPool::globalInstance() and waits for the pieces, so a long task of ours on that pool
// (a cover decode, a library index) would hold up the next paint of the window; our work keeps to this
// pool and leaves the global one to the painter.
QThreadPool *workPool();
