#pragma once

#include <QMutex>

#include <QCoroTask>

#include <chrono>

// Spaces the requests of every caller to one web service at least `interval` apart, in the order
// the callers asked: a caller awaits wait() and then sends at once. The first request goes at once.
// Shared by all threads (a web service's rate limit counts per client, not per task).
class RequestSpacing {
public:
    explicit RequestSpacing(std::chrono::milliseconds interval);

    // Resumes when this caller's turn has come.
    QCoro::Task<> wait();

    std::chrono::milliseconds interval() const;
    void setInterval(std::chrono::milliseconds interval);

private:
    using Clock = std::chrono::steady_clock;

    mutable QMutex m_mutex;
    std::chrono::milliseconds m_interval;
    Clock::time_point m_nextSlot{};
};
