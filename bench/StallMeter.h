#pragma once

#include "ThreadCpuClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest time the GUI thread was held while the meter ran, measured as the gaps between the ticks of
// a 1 ms timer, so that work done on other threads does not count. In milliseconds. Alongside, the
// longest processor time the GUI thread used between two ticks: the stall less the waits for a core,
// which is what the work itself costs on a busy machine.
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
        m_cpuAtTick = threadCpuMs();
        m_sinceTick.start();
        m_ticks.start();
    }
    // Counts the gap that runs up to now, then stops.
    void stop()
    {
        measureGap();
        m_ticks.stop();
    }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    void measureGap()
    {
        m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_sinceTick.restart();
        const double cpu = threadCpuMs();
        m_longestCpu = std::max(m_longestCpu, cpu - m_cpuAtTick);
        m_cpuAtTick = cpu;
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
    double m_cpuAtTick = 0;
    double m_longestCpu = 0;
};
