#pragma once

#include "ThreadCpuClock.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The moments when the machine itself ran nothing of this process on a processor: on a virtual machine,
// the host stopping one of its processors, which the guest's own clocks (the thread's processor time
// included) do not show. One watcher per processor this process may run on, bound to it at real-time
// priority and asleep kSleepMs at a time: no thread of an ordinary priority can keep it waiting, so a
// wake-up that comes kHeldMs or more late means the processor did not run at all. Needs the right to
// real-time priority (root, or CAP_SYS_NICE); without it available() is false and nothing is watched.
class MachineHolds {
public:
    static constexpr double kSleepMs = 2;
    static constexpr double kHeldMs = 8;

    struct Hold {
        int processor = 0;
        double fromMs = 0; // CLOCK_MONOTONIC, as monotonicMs()
        double toMs = 0;
    };

    MachineHolds()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
            if (!CPU_ISSET(processor, &allowed))
                continue;
            auto started = std::make_shared<std::atomic<int>>(0); // 1 bound at real-time priority, -1 refused
            m_watchers.emplace_back([this, processor, started] { watch(processor, *started); });
            while (started->load() == 0)
                std::this_thread::yield();
            if (started->load() < 0) {
                stop();
                return;
            }
        }
        m_available = true;
    }
    ~MachineHolds() { stop(); }
    MachineHolds(const MachineHolds &) = delete;
    MachineHolds &operator=(const MachineHolds &) = delete;

    bool available() const { return m_available; }
    int processors() const { return m_available ? int(m_watchers.size()) : 0; }

    // The holds that overlap the span from `fromMs` to `toMs`.
    std::vector<Hold> during(double fromMs, double toMs) const
    {
        std::vector<Hold> found;
        const std::lock_guard lock(m_mutex);
        for (const Hold &hold : m_holds) {
            if (hold.fromMs < toMs && hold.toMs > fromMs)
                found.push_back(hold);
        }
        return found;
    }

private:
    void watch(int processor, std::atomic<int> &started)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(processor, &set);
        sched_param priority{};
        priority.sched_priority = 1;
        if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0 ||
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) != 0) {
            started = -1;
            return;
        }
        started = 1;
        const timespec sleep{0, long(kSleepMs * 1e6)};
        double last = monotonicMs();
        while (!m_stopping.load(std::memory_order_relaxed)) {
            nanosleep(&sleep, nullptr);
            const double now = monotonicMs();
            if (now - last >= kSleepMs + kHeldMs) {
                const std::lock_guard lock(m_mutex);
                m_holds.push_back({processor, last + kSleepMs, now});
            }
            last = now;
        }
    }

    void stop()
    {
        m_stopping = true;
        for (std::thread &watcher : m_watchers) {
            if (watcher.joinable())
                watcher.join();
        }
    }

    std::vector<std::thread> m_watchers;
    std::atomic<bool> m_stopping{false};
    bool m_available = false;
    mutable std::mutex m_mutex;
    std::vector<Hold> m_holds;
};
