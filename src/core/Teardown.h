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

// Awaits the future's result. When the teardown starts first, the work is waited for where it runs (a
// pool's work ends by itself), since the event loop would never deliver its end.
template <typename T> class FutureWait {
public:
    explicit FutureWait(QFuture<T> future) : m_future(std::move(future)) {}

    bool await_ready() const { return m_future.isFinished() || started(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        m_watcher = std::make_unique<QFutureWatcher<T>>();
        m_finished = QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, [this] { wake(); });
        m_teardown = whenStarted(m_watcher.get(), [this] { wake(); });
        m_watcher->setFuture(m_future);
    }
    T await_resume()
    {
        m_future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            return m_future.result();
    }

private:
    void wake()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_teardown);
        m_handle.resume();
    }

    QFuture<T> m_future;
    std::unique_ptr<QFutureWatcher<T>> m_watcher;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_teardown;
    std::coroutine_handle<> m_handle;
};

// Waits `duration` (a moment of the event loop for zero), or until the teardown starts. True when the whole
// time passed.
QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration);

} // namespace Teardown
