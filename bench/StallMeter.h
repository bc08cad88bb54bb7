#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The longest time the GUI thread was held while the meter ran, measured as the gaps between the ticks of
// a 1 ms timer, so that work done on other threads does not count. In milliseconds.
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

private:
    void measureGap()
    {
        m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_sinceTick.restart();
    }

    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};
