#pragma once

#include <QCoroTask>

#include <utility>

namespace test {

// A task that has already finished with `value`: what a scripted look-up answers with.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

// Runs a task to its end, the event loop turning meanwhile, and gives its result.
template <typename T> T run(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace test
