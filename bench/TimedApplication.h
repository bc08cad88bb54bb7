#pragma once

#include "ThreadCpuClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QThread>

#include <QStringList>
#include <vector>

// An application that times every event it delivers on the GUI thread, to tell what ran in a long step.
// Since the last reset() it keeps the delivery that held the thread longest (wall clock) and the one that
// used the most processor time, each with the deliveries nested in it (a widget's paint within its
// window's update request, say) that took kNestedMs or more. The gap between those and the whole is the
// window's own work: the flush of the back buffer to the window system, for a repaint.
class TimedApplication : public QApplication {
public:
    static constexpr double kNestedMs = 0.5;

    struct Delivery {
        QString what; // "<receiver class>[#<object name>] <event type>"
        double wallMs = 0;
        double cpuMs = 0;
        int depth = 0;
    };
    struct Step {
        Delivery top;
        std::vector<Delivery> nested; // in the order they ended
    };

    using QApplication::QApplication;

    void reset()
    {
        m_longestWall = {};
        m_longestCpu = {};
    }
    const Step &longestWall() const { return m_longestWall; }
    const Step &longestCpu() const { return m_longestCpu; }

    // "<what> wall <w> ms, cpu <c> ms" and the nested deliveries below it, indented by depth.
    static QString describe(const Step &step)
    {
        if (step.top.what.isEmpty())
            return QStringLiteral("  (nothing)\n");
        QString text = line(step.top);
        double nestedCpu = 0;
        for (const Delivery &inner : step.nested) {
            text += line(inner);
            if (inner.depth == 1)
                nestedCpu += inner.cpuMs;
        }
        if (!step.nested.empty())
            text += QStringLiteral("    rest of the top delivery: cpu %1 ms\n")
                        .arg(step.top.cpuMs - nestedCpu, 0, 'f', 2);
        return text;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // What is delivered is read before: the delivery may delete the receiver (a deferred delete).
        const Target target = targetOf(receiver, event);
        const int depth = m_depth++;
        const std::size_t firstNested = m_nested.size();
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        const double cpu = threadCpuMs() - cpuStart;
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        --m_depth;
        if (depth > 0) {
            if (wallMs >= kNestedMs || cpu >= kNestedMs) {
                // Keep the deliveries nested in this one after it, so the list reads from the outside in.
                Delivery self{name(target), wallMs, cpu, depth};
                m_nested.insert(m_nested.begin() + std::ptrdiff_t(firstNested), std::move(self));
            }
            return result;
        }
        if (wallMs > m_longestWall.top.wallMs || cpu > m_longestCpu.top.cpuMs) {
            Step step{{name(target), wallMs, cpu, 0}, m_nested};
            if (wallMs > m_longestWall.top.wallMs)
                m_longestWall = step;
            if (cpu > m_longestCpu.top.cpuMs)
                m_longestCpu = std::move(step);
        }
        m_nested.clear();
        return result;
    }

private:
    struct Target {
        const char *className;
        QString objectName;
        QEvent::Type type;
        QRect area; // of a paint event
        int rects = 0;
    };
    static Target targetOf(QObject *receiver, QEvent *event)
    {
        Target target{receiver->metaObject()->className(), receiver->objectName(), event->type(), {}, 0};
        if (event->type() == QEvent::Paint) {
            const auto *paint = static_cast<QPaintEvent *>(event);
            target.area = paint->rect();
            target.rects = paint->region().rectCount();
        }
        return target;
    }
    static QString name(const Target &target)
    {
        QString text = QString::fromLatin1(target.className);
        if (!target.objectName.isEmpty())
            text += QLatin1Char('#') + target.objectName;
        const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(target.type);
        text += QLatin1Char(' ') + (type ? QString::fromLatin1(type) : QString::number(target.type));
        if (target.type == QEvent::Paint)
            text += QStringLiteral(" %1×%2+%3+%4 (%5 rects)")
                        .arg(target.area.width())
                        .arg(target.area.height())
                        .arg(target.area.x())
                        .arg(target.area.y())
                        .arg(target.rects);
        return text;
    }
    static QString line(const Delivery &delivery)
    {
        return QStringLiteral("  %1%2: wall %3 ms, cpu %4 ms\n")
            .arg(QString(delivery.depth * 2, QLatin1Char(' ')), delivery.what)
            .arg(delivery.wallMs, 0, 'f', 2)
            .arg(delivery.cpuMs, 0, 'f', 2);
    }

    int m_depth = 0;
    std::vector<Delivery> m_nested;
    Step m_longestWall;
    Step m_longestCpu;
};
