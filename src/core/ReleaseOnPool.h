#pragma once

#include <QThreadPool>

#include <utility>

// Lets go of a value on the global thread pool instead of the calling thread. For the large lists a view
// drops (a history, a library's results) freeing takes longer than a frame; the value must be this
// caller's last reference for the freeing to leave the GUI thread, and it must be safe to free anywhere.
template <typename Value>
void releaseOnPool(Value value)
{
    QThreadPool::globalInstance()->start([held = std::move(value)]() mutable { held = {}; });
}
