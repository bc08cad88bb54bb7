#pragma once

#include "ThreadCpuClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QRect>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

// An application that times every event it delivers on the GUI thread, so that a benchmark can tell what
// ran in a long stall. Each delivery at the top of the event loop is a step; steps() are those since the
// last clear(), each with the deliveries nested in it (a widget's paint within its window's update request,
// say) that took nestedFromMs() or more. The gap between those and the whole is the step's own work: the
// flush of the back buffer to the window system, for a repaint.
class TimedApplication : public QApplication {
public:
    // Nested deliveries shorter than this, by wall and by processor time, are left out unless
    // BENCH_NESTED_MS gives another threshold (0 keeps every one).
    static constexpr double kNestedMs = 0.5;

    struct Delivery {
        // Read before the delivery, which may delete the receiver (a deferred delete).
        const char *className = nullptr;
        QString objectName;
        const char *ownerClassName = nullptr; // of a timer, which is told by what owns it
        QEvent::Type type = QEvent::None;
        QRect paintArea;
        int paintRects = 0;

        double wallMs = 0;
        double cpuMs = 0; // -1 when not measured (a nested delivery, with setNestedCpu(false))
        int depth = 0;    // 0 for a step, 1 for a delivery within it, and so on

        // "<receiver class> <event type>": what deliveries of one kind share, to add them up by.
        QString kind() const { return QString::fromLatin1(className) + QLatin1Char(' ') + typeName(); }
        // "<receiver class>[#<object name>] <event type>[ <paint area>][ of <timer's owner class>]"
        QString what() const
        {
            QString text = QString::fromLatin1(className);
            if (!objectName.isEmpty())
                text += QLatin1Char('#') + objectName;
            text += QLatin1Char(' ') + typeName();
            if (type == QEvent::Paint)
                text += QStringLiteral(" %1×%2+%3+%4 (%5 rects)")
                            .arg(paintArea.width())
                            .arg(paintArea.height())
                            .arg(paintArea.x())
                            .arg(paintArea.y())
                            .arg(paintRects);
            if (ownerClassName)
                text += QStringLiteral(" of ") + QString::fromLatin1(ownerClassName);
            return text;
        }
        QString typeName() const
        {
            const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            return name ? QString::fromLatin1(name) : QString::number(type);
        }
    };
    struct Step {
        Delivery top;
        std::vector<Delivery> nested; // each before the deliveries nested in it
    };

    using QApplication::QApplication;

    double nestedFromMs() const { return m_nestedFromMs; }
    // Whether nested deliveries take the thread's processor time too (the default). Reading it is a system
    // call of a microsecond or more, so a step of thousands of nested deliveries (a page built) takes
    // milliseconds longer under the meter than without it; without, they take the wall clock alone.
    void setNestedCpu(bool measured) { m_nestedCpu = measured; }
    void setNestedFromMs(double ms) { m_nestedFromMs = ms; }

    const std::vector<Step> &steps() const { return m_steps; }
    // May be called within a step: that step is then the first of the new list.
    void clear() { m_steps.clear(); }

    // The step since clear() that held the thread longest, and the one that used the most processor time;
    // an empty step when there was none.
    Step longestWall() const { return longest(&Delivery::wallMs); }
    Step longestCpu() const { return longest(&Delivery::cpuMs); }

    // The step and the deliveries nested in it, indented by depth, and the processor time of the step's
    // own work.
    static QString describe(const Step &step)
    {
        if (!step.top.className)
            return QStringLiteral("    (nothing)\n");
        QString text = line(step.top, {});
        double nestedCpu = 0;
        bool nestedCpuKnown = true;
        for (const Delivery &inner : step.nested) {
            text += line(inner, QString(inner.depth * 2, QLatin1Char(' ')));
            if (inner.depth == 1) {
                nestedCpu += inner.cpuMs;
                nestedCpuKnown = nestedCpuKnown && inner.cpuMs >= 0;
            }
        }
        if (!step.nested.empty() && nestedCpuKnown)
            text += QString::asprintf("    rest of the step: cpu %.2f ms\n", step.top.cpuMs - nestedCpu);
        return text;
    }

    // The steps and nested deliveries that took `fromMs` or more, longest first, and the total of the
    // shorter steps.
    static QString report(const std::vector<Step> &steps, double fromMs)
    {
        std::vector<const Delivery *> over;
        const auto consider = [&over, fromMs](const Delivery &delivery) {
            if (delivery.wallMs >= fromMs)
                over.push_back(&delivery);
        };
        double rest = 0;
        int shorter = 0;
        for (const Step &step : steps) {
            consider(step.top);
            for (const Delivery &inner : step.nested)
                consider(inner);
            if (step.top.wallMs < fromMs) {
                rest += step.top.wallMs;
                ++shorter;
            }
        }
        std::sort(over.begin(), over.end(),
                  [](const Delivery *a, const Delivery *b) { return a->wallMs > b->wallMs; });
        QString text;
        for (const Delivery *delivery : over)
            text += line(*delivery, delivery->depth > 0 ? QStringLiteral("within a step: ") : QString());
        text += QString::asprintf("    %7.2f ms in %d shorter steps\n", rest, shorter);
        return text;
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        Delivery delivery = deliveryTo(receiver, event);
        delivery.depth = m_depth++;
        const std::size_t firstNested = m_nested.size();
        QElapsedTimer wall;
        wall.start();
        const bool cpuMeasured = delivery.depth == 0 || m_nestedCpu;
        const double cpuStart = cpuMeasured ? threadCpuMs() : 0;
        const bool result = QApplication::notify(receiver, event);
        delivery.cpuMs = cpuMeasured ? threadCpuMs() - cpuStart : -1;
        delivery.wallMs = double(wall.nsecsElapsed()) / 1e6;
        --m_depth;
        if (delivery.depth > 0) {
            // Kept before the deliveries nested in it, so the list reads from the outside in.
            if (delivery.wallMs >= m_nestedFromMs || delivery.cpuMs >= m_nestedFromMs)
                m_nested.insert(m_nested.begin() + std::ptrdiff_t(firstNested), std::move(delivery));
            return result;
        }
        m_steps.push_back({std::move(delivery), std::move(m_nested)});
        m_nested.clear();
        return result;
    }

private:
    static double nestedFromEnvironment()
    {
        bool ok = false;
        const double ms = qEnvironmentVariable("BENCH_NESTED_MS").toDouble(&ok);
        return ok && ms >= 0 ? ms : kNestedMs;
    }

    static Delivery deliveryTo(QObject *receiver, QEvent *event)
    {
        Delivery delivery;
        delivery.className = receiver->metaObject()->className();
        delivery.objectName = receiver->objectName();
        delivery.type = event->type();
        if (qobject_cast<QTimer *>(receiver) && receiver->parent())
            delivery.ownerClassName = receiver->parent()->metaObject()->className();
        if (event->type() == QEvent::Paint) {
            const auto *paint = static_cast<QPaintEvent *>(event);
            delivery.paintArea = paint->rect();
            delivery.paintRects = paint->region().rectCount();
        }
        return delivery;
    }

    Step longest(double Delivery::*measure) const
    {
        const auto found =
            std::max_element(m_steps.begin(), m_steps.end(), [measure](const Step &a, const Step &b) {
                return a.top.*measure < b.top.*measure;
            });
        return found == m_steps.end() ? Step{} : *found;
    }

    static QString line(const Delivery &delivery, const QString &lead)
    {
        if (delivery.cpuMs < 0)
            return QString::asprintf("    %7.2f ms (cpu      -   )  %s%s\n", delivery.wallMs,
                                     qPrintable(lead), qPrintable(delivery.what()));
        return QString::asprintf("    %7.2f ms (cpu %6.2f ms)  %s%s\n", delivery.wallMs, delivery.cpuMs,
                                 qPrintable(lead), qPrintable(delivery.what()));
    }

    double m_nestedFromMs = nestedFromEnvironment();
    bool m_nestedCpu = true;
    int m_depth = 0;
    std::vector<Delivery> m_nested; // of the step being delivered
    std::vector<Step> m_steps;
};
