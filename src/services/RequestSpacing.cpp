/*
 * Queues callers and hands out send slots spaced by the interval. wait() files a ticket together
 * with the caller's own timer under the mutex, then loops. turnOf() decides whether the caller
 * goes, withdraws or sleeps. A sleeper waits on its timer until its slot time or kLookAgain,
 * unless wakeWaiters() restarts that timer at zero from another thread. Taking a slot moves
 * m_nextSlot one interval past now. A scope guard unlists the ticket however the wait ends.
 */
#include "services/RequestSpacing.h"

#include <QCoroTimer>
#include <QMetaObject>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

namespace {

// A waiter that is not next looks again at least this often, even if nobody wakes it.
constexpr std::chrono::seconds kLookAgain(5);

} // namespace

RequestSpacing::RequestSpacing(std::chrono::milliseconds interval) : m_interval(interval) {}

QCoro::Task<bool> RequestSpacing::wait(RequestOrigin origin)
{
    // A withdrawn origin returns without taking a ticket, leaving the queue untouched.
    if (origin.withdrawn())
        co_return false;
    // The timer lives in the coroutine frame, and its address stays listed only until the guard
    // below removes the ticket.
    QTimer alarm;
    alarm.setSingleShot(true);
    // A precise timer, as the slot is checked again on waking: a coarse one may fire up to 5 % early.
    alarm.setTimerType(Qt::PreciseTimer);
    quint64 ticket = 0;
    {
        QMutexLocker lock(&m_mutex);
        ticket = ++m_lastTicket;
        m_waiters.append({ticket, origin, &alarm});
    }
    // However this wait ends, its alarm leaves the queue with it.
    const auto leave = qScopeGuard([this, ticket] {
        QMutexLocker lock(&m_mutex);
        // turnOf() already unlists the ticket on Go or Withdrawn, so in those cases the guard
        // finds nothing and wakes nobody a second time.
        if (m_waiters.removeIf([ticket](const Waiter &waiter) { return waiter.ticket == ticket; }) > 0)
            wakeWaiters();
    });
    for (;;) {
        std::optional<Clock::time_point> until;
        Turn turn = Turn::Wait;
        {
            QMutexLocker lock(&m_mutex);
            turn = turnOf(ticket, until);
        }
        if (turn != Turn::Wait)
            co_return turn == Turn::Go;
        // Example: a slot 40.3 ms away sleeps ceil(40.3) = 41 ms, so the waiter never wakes before
        // the slot. A slot already past gives 0.
        const Clock::duration sleep = until ? *until - Clock::now() : Clock::duration(kLookAgain);
        alarm.start(
            std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(sleep)));
        co_await qCoro(alarm).waitForTimeout();
    }
}

RequestSpacing::Turn RequestSpacing::turnOf(quint64 ticket, std::optional<Clock::time_point> &until)
{
    const qsizetype mine = std::find_if(m_waiters.cbegin(), m_waiters.cend(),
                                        [ticket](const Waiter &waiter) { return waiter.ticket == ticket; }) -
                           m_waiters.cbegin();
    if (m_waiters.at(mine).origin.withdrawn()) {
        m_waiters.removeAt(mine);
        wakeWaiters();
        return Turn::Withdrawn;
    }
    if (nextWaiter() != mine)
        return Turn::Wait;
    const Clock::time_point now = Clock::now();
    // Example: with a 1000 ms interval and the last slot taken at t = 0, a caller arriving at t =
    // 300 sleeps 700 ms. The slot starts at the clock's epoch, so the first caller goes at once.
    if (now < m_nextSlot) {
        until = m_nextSlot;
        return Turn::Wait;
    }
    m_nextSlot = now + m_interval;
    // The ticket is removed before the wake, so nextWaiter() picks the following caller.
    m_waiters.removeAt(mine);
    wakeWaiters();
    return Turn::Go;
}

qsizetype RequestSpacing::nextWaiter() const
{
    // Example: with [background A, foreground B, background C], B at index 1 is next. Withdrawn
    // entries are skipped.
    qsizetype firstBackground = -1;
    for (qsizetype i = 0; i < m_waiters.size(); ++i) {
        const RequestOrigin &origin = m_waiters.at(i).origin;
        if (origin.withdrawn())
            continue;
        if (!origin.isBackground())
            return i;
        if (firstBackground < 0)
            firstBackground = i;
    }
    return firstBackground;
}

void RequestSpacing::wakeWaiters() const
{
    const qsizetype next = nextWaiter();
    for (qsizetype i = 0; i < m_waiters.size(); ++i) {
        const Waiter &waiter = m_waiters.at(i);
        // Waiters that are neither next nor withdrawn are not woken and rely on kLookAgain.
        if (i != next && !waiter.origin.withdrawn())
            continue;
        // The alarm lives while its waiter is listed; a call still queued when it goes is dropped with it.
        QTimer *alarm = waiter.alarm;
        // A QTimer can only be started from its own thread, so the start is queued there. start(0)
        // makes the waiter resume and look again.
        QMetaObject::invokeMethod(
            alarm, [alarm] { alarm->start(0); }, Qt::QueuedConnection);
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
    // Moving the slot to now lets the next waiter go at once under the new interval.
    m_nextSlot = Clock::now();
    wakeWaiters();
}

int RequestSpacing::waitingCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_waiters.size());
}
