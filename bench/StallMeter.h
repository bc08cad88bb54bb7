#pragma once

#include "ThreadCpuClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The longest time the GUI thread was held while the meter ran, measured as the gaps between the ticks of
// a 1 ms timer, so that work done on other threads does not count; beside it the longest processor time the
// GUI thread used between two ticks, which leaves out its waits for a core on a busy machine, and the gap
// that 99 in 100 stay under (a single slow moment of a loaded machine shows in the longest only). In
// milliseconds. A run may be divided into named phases, each with its own figures.
class StallMeter {
public:
    struct Gap {
        double wallMs = 0;
        double cpuMs = 0;    // the GUI thread's processor time in it
        double endsAtMs = 0; // as monotonicMs()
    };
    struct Phase {
        QString name;
        double longestMs = 0;
        double cpuInLongestMs = 0;
        double longestCpuMs = 0;
    };

    StallMeter()
    {
        m_ticks.setInterval(1);
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { measureGap(); });
    }

    void start()
    {
        m_gaps.clear();
        m_phases.clear();
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_ticks.start();
    }
    // Counts the gap that runs up to now, then stops.
    void stop()
    {
        measureGap();
        m_ticks.stop();
    }
    // Ends the phase under way, if any, with the gap that runs up to now; the gaps that end from here on
    // count for `name`.
    void beginPhase(const QString &name)
    {
        if (m_ticks.isActive())
            measureGap();
        m_phases.push_back({name, m_gaps.size()});
    }
    // The figures of each phase begun since start(), in order.
    std::vector<Phase> phases() const
    {
        std::vector<Phase> result;
        for (std::size_t n = 0; n < m_phases.size(); ++n) {
            const std::size_t end = n + 1 < m_phases.size() ? m_phases[n + 1].firstGap : m_gaps.size();
            Phase phase{m_phases[n].name};
            for (std::size_t gap = m_phases[n].firstGap; gap < end; ++gap) {
                const auto &[wall, cpu, endsAt] = m_gaps[gap];
                if (wall > phase.longestMs) {
                    phase.longestMs = wall;
                    phase.cpuInLongestMs = cpu;
                }
                phase.longestCpuMs = std::max(phase.longestCpuMs, cpu);
            }
            result.push_back(phase);
        }
        return result;
    }
    // Called at each tick with the gap that ends there (wall, processor time), before the next one starts.
    void setOnGap(std::function<void(double wallMs, double cpuMs)> onGap) { m_onGap = std::move(onGap); }
    double longestMs() const { return longestGap().wallMs; }
    // The processor time the GUI thread used in the longest gap.
    double cpuInLongestMs() const { return longestGap().cpuMs; }
    double longestCpuMs() const
    {
        double longest = 0;
        for (const Gap &gap : m_gaps)
            longest = std::max(longest, gap.cpuMs);
        return longest;
    }
    double p99Ms() const
    {
        if (m_gaps.empty())
            return 0;
        std::vector<double> walls;
        walls.reserve(m_gaps.size());
        for (const Gap &gap : m_gaps)
            walls.push_back(gap.wallMs);
        const auto at = walls.begin() + std::ptrdiff_t(std::min(walls.size() - 1, walls.size() * 99 / 100));
        std::nth_element(walls.begin(), at, walls.end());
        return *at;
    }

    // Every gap since start(), in order.
    const std::vector<Gap> &gaps() const { return m_gaps; }
    Gap longestGap() const
    {
        const auto found = std::max_element(m_gaps.begin(), m_gaps.end(),
                                            [](const Gap &a, const Gap &b) { return a.wallMs < b.wallMs; });
        return found == m_gaps.end() ? Gap{} : *found;
    }

private:
    void measureGap()
    {
        const double gap = double(m_sinceTick.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        m_gaps.push_back({gap, cpu - m_cpuAtTick, monotonicMs()});
        if (m_onGap)
            m_onGap(gap, cpu - m_cpuAtTick);
        m_sinceTick.restart();
        m_cpuAtTick = threadCpuMs();
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_cpuAtTick = 0;
    std::vector<Gap> m_gaps;
    std::function<void(double, double)> m_onGap;
    struct PhaseStart {
        QString name;
        std::size_t firstGap = 0;
    };
    std::vector<PhaseStart> m_phases;
};
