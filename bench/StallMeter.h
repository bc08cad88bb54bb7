#pragma once

#include "ThreadCpuClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// The longest time the GUI thread was held while the meter ran, measured as the gaps between the ticks of
// a 1 ms timer, so that work done on other threads does not count; beside it the longest processor time the
// GUI thread used between two ticks, which leaves out its waits for a core on a busy machine. In milliseconds.
class StallMeter {
public:
    StallMeter()
    {
        m_ticks.setInterval(1);
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { measureGap(); });
    }

    void start()
    {
        m_longest = 0;
        m_longestCpu = 0;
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
    // Called at each tick with the gap that ends there (wall, processor time), before the next one starts.
    void setOnGap(std::function<void(double wallMs, double cpuMs)> onGap) { m_onGap = std::move(onGap); }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    void measureGap()
    {
        const double gap = double(m_sinceTick.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        m_longest = std::max(m_longest, gap);
        m_longestCpu = std::max(m_longestCpu, cpu - m_cpuAtTick);
        if (m_onGap)
            m_onGap(gap, cpu - m_cpuAtTick);
        m_sinceTick.restart();
        m_cpuAtTick = threadCpuMs();
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
    double m_cpuAtTick = 0;
    double m_longestCpu = 0;
    std::function<void(double, double)> m_onGap;
};
