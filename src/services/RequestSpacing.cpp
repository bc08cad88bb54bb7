#include "services/RequestSpacing.h"

#include <QCoroTimer>
#include <QTimer>

RequestSpacing::RequestSpacing(std::chrono::milliseconds interval) : m_interval(interval) {}

QCoro::Task<> RequestSpacing::wait()
{
    Clock::time_point slot;
    {
        QMutexLocker lock(&m_mutex);
        slot = std::max(Clock::now(), m_nextSlot);
        m_nextSlot = slot + m_interval;
    }
    // A precise timer, checked again on waking: a coarse one may fire up to 5 % early.
    for (auto now = Clock::now(); now < slot; now = Clock::now()) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(std::chrono::ceil<std::chrono::milliseconds>(slot - now));
        co_await qCoro(timer).waitForTimeout();
    }
}

std::chrono::milliseconds RequestSpacing::interval() const
{
    QMutexLocker lock(&m_mutex);
    return m_interval;
}

void RequestSpacing::setInterval(std::chrono::milliseconds interval)
{
    QMutexLocker lock(&m_mutex);
    m_interval = interval;
    m_nextSlot = Clock::now();
}
