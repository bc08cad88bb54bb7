#include "services/RequestSpacing.h"

#include <QCoroTimer>

RequestSpacing::RequestSpacing(std::chrono::milliseconds interval)
    : m_interval(interval)
{
}

QCoro::Task<> RequestSpacing::wait()
{
    Clock::time_point slot;
    {
        QMutexLocker lock(&m_mutex);
        slot = std::max(Clock::now(), m_nextSlot);
        m_nextSlot = slot + m_interval;
    }
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(slot - Clock::now());
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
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
