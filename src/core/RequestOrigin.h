#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

// Whom a web request is made for, which decides its place among the requests that wait for their turn
// at a web service (RequestSpacing): what the user is looking at goes ahead of work in the background.
//
// A request made for a page carries the page's hold (RequestHold): once the page lets go of it (the page
// closed, or shows something else now), the request is withdrawn and, if it has not gone out yet, never
// goes. An origin may also carry a tally of failures, where its requests count those that went unanswered
// (see countingFailuresIn). A plain value, safe to copy and to ask on any thread.
class RequestOrigin {
public:
    enum class Priority { Foreground, Background };

    // For what the user is looking at, wanted for as long as the program runs.
    RequestOrigin() = default;
    // For what the user is looking at, wanted while the hold it came from lives.
    static RequestOrigin foreground(const std::weak_ptr<const void> &hold);
    // For work nobody waits for: the covers of tiles, the genre pass.
    static RequestOrigin background();

    Priority priority() const { return m_priority; }
    bool isBackground() const { return m_priority == Priority::Background; }
    // The hold it was made for has been let go.
    bool withdrawn() const { return m_held && m_hold.expired(); }

    // Where the requests made for one look-up count their passing failures (WebReply::isPassingFailure).
    using FailureTally = std::atomic<quint64>;
    // The same origin, whose requests also count each passing failure in `tally`: the look-up that made the
    // tally tells by it whether its own requests went unanswered, whatever other requests of the program
    // did meanwhile.
    RequestOrigin countingFailuresIn(std::shared_ptr<FailureTally> tally) const
    {
        RequestOrigin counting = *this;
        counting.m_failures = std::move(tally);
        return counting;
    }
    // The tally of countingFailuresIn; none for an origin without one.
    const std::shared_ptr<FailureTally> &failureTally() const { return m_failures; }

private:
    Priority m_priority = Priority::Foreground;
    bool m_held = false;
    std::weak_ptr<const void> m_hold;
    std::shared_ptr<FailureTally> m_failures;
};

// An owner's hold on the requests it makes: origin() gives them their origin, and renew() (or the
// hold's end) withdraws all those made before. Lives on one thread; its origins go anywhere.
class RequestHold {
public:
    RequestHold() : m_hold(std::make_shared<char>()) {}

    RequestOrigin origin() const { return RequestOrigin::foreground(m_hold); }
    void renew() { m_hold = std::make_shared<char>(); }

private:
    std::shared_ptr<const void> m_hold;
};

inline RequestOrigin RequestOrigin::foreground(const std::weak_ptr<const void> &hold)
{
    RequestOrigin origin;
    origin.m_held = true;
    origin.m_hold = hold;
    return origin;
}

inline RequestOrigin RequestOrigin::background()
{
    RequestOrigin origin;
    origin.m_priority = Priority::Background;
    return origin;
}
