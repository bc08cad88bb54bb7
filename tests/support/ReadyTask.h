#pragma once

#include <QCoroTask>

namespace test {

// A task that has already finished with `value`: what a scripted look-up answers with.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

} // namespace test
