#include "core/Teardown.h"

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<bool> g_started = false;

// Destroyed when the teardown starts: its `destroyed` signal is what wakes the waits.
std::atomic<QObject *> g_notifier = nullptr;

void startTeardown()
{
    g_started = true;
    delete g_notifier.exchange(nullptr);
}

// The notifier, made on first use while an application stands (none before, and none once the teardown has
// started).
QObject *notifier()
{
    static std::atomic<bool> made = false;
    if (made)
        return g_notifier;
    static QBasicMutex mutex;
    const QMutexLocker lock(&mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!made && app && !g_started) {
        auto *object = new QObject;
        object->moveToThread(app->thread());
        g_notifier = object;
        // Called from the application object's destructor, before the windows left are deleted.
        qAddPostRoutine(startTeardown);
        made = true;
    }
    return g_notifier;
}

} // namespace

namespace Teardown {

bool started()
{
    notifier();
    return g_started;
}

QMetaObject::Connection whenStarted(const QObject *context, std::function<void()> wake)
{
    QObject *source = notifier();
    if (!source)
        return {};
    return QObject::connect(source, &QObject::destroyed, context, [wake = std::move(wake)] { wake(); });
}

void TimerWait::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    m_timeout = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { wake(true); });
    m_teardown = whenStarted(&m_timer, [this] { wake(false); });
}

void TimerWait::wake(bool fired)
{
    QObject::disconnect(m_timeout);
    QObject::disconnect(m_teardown);
    m_fired = fired;
    m_handle.resume();
}

QCoro::Task<bool> sleepFor(std::chrono::milliseconds duration)
{
    if (started())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_return co_await TimerWait(timer);
}

} // namespace Teardown
