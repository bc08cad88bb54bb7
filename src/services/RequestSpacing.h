#pragma once

#include "core/RequestOrigin.h"

#include <QList>
#include <QMutex>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QTimer;

// Spaces the requests of every caller to one web service at least `interval` apart: a caller awaits
// wait() and then sends at once. A request finding the service free goes at once; the others wait in
// one queue, and each free slot goes to the first of them by origin (RequestOrigin): foreground before
// background, and in each the order they came in. So what the user opens goes out at the next free
// slot, however many background requests wait. A request whose origin is withdrawn while it waits
// leaves the queue without taking a slot, and is not sent.
//
// Shared by all threads (a web service's rate limit counts per client, not per task); each waiter is
// resumed on its own thread, which needs an event loop.
class RequestSpacing {
public:
    explicit RequestSpacing(std::chrono::milliseconds interval);

    // Resumes when this caller's turn has come (true), or once its origin is withdrawn before then (false:
    // send nothing).
    QCoro::Task<bool> wait(RequestOrigin origin = {});

    std::chrono::milliseconds interval() const;
    // A new interval, counted from now: the first waiter goes at once.
    void setInterval(std::chrono::milliseconds interval);

    // Callers waiting for their turn.
    int waitingCount() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Waiter {
        quint64 ticket = 0;
        RequestOrigin origin;
        QTimer *alarm = nullptr; // on the waiter's thread; set off to have it look again
    };
    enum class Turn { Go, Withdrawn, Wait };

    // What the waiter holding `ticket` does now, and until when it sleeps when it waits (none: until
    // woken). Holds the lock.
    Turn turnOf(quint64 ticket, std::optional<Clock::time_point> &until);
    // The waiter the next slot belongs to; -1 when none is wanted. Holds the lock.
    qsizetype nextWaiter() const;
    // Wakes the next waiter and the withdrawn ones, so that they look again. Holds the lock.
    void wakeWaiters() const;

    mutable QMutex m_mutex;
    std::chrono::milliseconds m_interval;
    Clock::time_point m_nextSlot{};
    quint64 m_lastTicket = 0;
    QList<Waiter> m_waiters;
};
