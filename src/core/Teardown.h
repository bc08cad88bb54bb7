#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

#include <QCoroTask>

class QObject;
class QTimer;

// The end of the application object, for the waits of the program's coroutines. A coroutine suspended on a
// timer, a socket or a web reply when the application goes would never be resumed (the event loop that
// would deliver its wake-up has stopped), and its frame, with everything it holds, would stay allocated to
// the end of the process. The program's waits end instead when the application's teardown starts, which is
// early in the application object's destructor (before the remaining windows are deleted); a wait that
// starts afterwards ends at once, and the code above it unwinds as after a failure.
namespace Teardown {

// Whether the application's teardown has started.
bool started();

// Calls `wake` on the calling thread when the teardown starts, while `context` (living on the calling
// thread) stands, and unless the connection returned is dropped first. Nothing is called when the teardown
// has already started: look at started() first.
QMetaObject::Connection whenStarted(const QObject *context, std::function<void()> wake);

// Awaits the timer's next timeout, or the start of the teardown; the timer must have been started. True
// when the timer fired.
class TimerWait {
public:
    explicit TimerWait(QTimer &timer) : m_timer(timer) {}

    bool await_ready() const noexcept { return started(); }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const noexcept { return m_fired; }

private:
    void wake(bool fired);

    QTimer &m_timer;
    QMetaObject::Connection m_timeout;
    QMetaObject::Connection m_teardown;
    std::coroutine_handle<> m_handle;
    bool m_fired = false;
};

namespace detail {

// Wakes the awaiting coroutine when the future ends or the teardown starts, whichever comes first.
template <typename T> class FutureWake {
public:
    explicit FutureWake(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const { return m_future.isFinished() || started(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_watcher = std::make_unique<QFutureWatcher<T>>();
        m_finished = QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, [this] { wake(); });
        m_teardown = whenStarted(m_watcher.get(), [this] { wake(); });
        m_watcher->setFuture(m_future);
    }

protected:
    QFuture<T> m_future;

private:
    void wake()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_teardown);
        m_handle.resume();
    }

    std::unique_ptr<QFutureWatcher<T>> m_watcher;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_teardown;
    std::coroutine_handle<> m_handle;
};

} // namespace detail

// Awaits the future's result. When the teardown starts first, the work is waited for where it runs (a
// pool's work ends by itself), since the event loop would never deliver its end.
template <typename T> class FutureWait : public detail::FutureWake<T> {
public:
    explicit FutureWait(QFuture<T> future) : detail::FutureWake<T>(std::move(future)) {}

    T await_resume()
    {
        this->m_future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            return this->m_future.result();
    }
};

// Awaits the future's result, for work that the event loop finishes: `none` when the teardown starts
// first, or when the future ends without a result.
template <typename T> class FutureOr : public detail::FutureWake<T> {
public:
    FutureOr(QFuture<T> future, T none) : detail::FutureWake<T>(std::move(future)), m_none(std::move(none)) {}

    T await_resume() const
    {
        if (this->m_future.isFinished() && this->m_future.resultCount() > 0)
            return this->m_future.result();
        return m_none;
    }

private:
    T m_none;
};

// Waits `duration` (a moment of the event loop for zero), or until the teardown starts. True when the whole
// time passed.
QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration);

} // namespace Teardown
