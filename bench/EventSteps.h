#pragma once

#include "ThreadCpuClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

// An application that times every event it delivers at the top of the GUI thread's event loop, so that a
// benchmark can tell what ran in its longest stall: the receiver's class and name, the event's type, the
// wall and processor time of its delivery. steps() are those delivered since the last clear().
class TimedApplication : public QApplication {
public:
    struct Step {
        QString what;
        double wallMs = 0;
        double cpuMs = 0;
        bool nested = false; // a paint within another step
    };

    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Within a step, paints are told apart too: a repaint is one step for all the widgets it paints.
        if (!m_recording || (m_depth > 0 && event->type() != QEvent::Paint))
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const QEvent::Type type = event->type();
        const bool nested = m_depth > 1;
        const QString what = (nested ? QStringLiteral("  within a step: ") : QString()) + describe(receiver, type);
        const bool done = QApplication::notify(receiver, event);
        m_steps.push_back({what, double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpu, nested});
        --m_depth;
        return done;
    }

    void setRecording(bool recording) { m_recording = recording; }
    const std::vector<Step> &steps() const { return m_steps; }
    void clear() { m_steps.clear(); }

    // The steps, longest first, that took at least `fromMs`, one per line.
    static QString report(std::vector<Step> steps, double fromMs)
    {
        std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.wallMs > b.wallMs; });
        QString lines;
        double rest = 0;
        int shorter = 0;
        for (const Step &step : steps) {
            if (step.wallMs >= fromMs) {
                lines += QString::asprintf("    %7.2f ms (processor %6.2f ms)  %s\n", step.wallMs, step.cpuMs,
                                           qPrintable(step.what));
            } else if (!step.nested) {
                rest += step.wallMs;
                ++shorter;
            }
        }
        lines += QString::asprintf("    %7.2f ms in %d shorter events\n", rest, shorter);
        return lines;
    }

private:
    static QString describe(QObject *receiver, QEvent::Type type)
    {
        const char *typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        QString what = QString::fromLatin1(typeName ? typeName : "event %1").arg(int(type));
        what += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            what += QLatin1Char(' ') + receiver->objectName();
        // A timer's timeout is told by what owns it.
        if (qobject_cast<QTimer *>(receiver) && receiver->parent())
            what += QStringLiteral(" of ") + QString::fromLatin1(receiver->parent()->metaObject()->className());
        return what;
    }

    bool m_recording = false;
    int m_depth = 0;
    std::vector<Step> m_steps;
};
