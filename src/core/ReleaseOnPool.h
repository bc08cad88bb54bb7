#pragma once

#include "core/WorkPool.h"

#include <QThreadPool>

#include <utility>

// Lets go of values on the work pool instead of the calling thread, all in one task. For the
// large lists a view drops (a history, a library's results) freeing takes longer than a frame; a value
// must be this caller's last reference for its freeing to leave the GUI thread, and it must be safe to
// free anywhere.
template <typename... Values> void releaseOnPool(Values... values)
{
    workPool()->start([... held = std::move(values)]() mutable { ((held = {}), ...); });
}
