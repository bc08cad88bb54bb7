/*
 * Filters every event of the application through the QCoreApplication, acting only on paints of
 * widgets inside a main window. Each milestone sets its flag and schedules its line once, and once
 * both flags are set the filter removes itself. The trace object is a child of the application
 * instance.
 */
#include "app/StartupTrace.h"

#include "player/PlayerViewModel.h"
#include "ui/window/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

void StartupTrace::installIfAsked()
{
    // Returns before creating anything, so without the variable no filter is installed and events
    // cost nothing extra.
    if (qEnvironmentVariableIsEmpty("QUENLARK_STARTUP_TIMES"))
        return;
    auto *trace = new StartupTrace(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(trace);
}

StartupTrace::StartupTrace(QObject *parent) : QObject(parent) {}

bool StartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!qobject_cast<MainWindow *>(widget->window()))
        return false;
    if (!m_windowPainted) {
        m_windowPainted = true;
        reportAfterThisEvent("window-painted");
    }
    const PlayerViewModel *player = PlayerViewModel::current();
    if (!m_libraryPainted && player && !player->library()->albums().isEmpty()) {
        m_libraryPainted = true;
        reportAfterThisEvent("library-painted");
    }
    if (m_windowPainted && m_libraryPainted)
        QCoreApplication::instance()->removeEventFilter(this);
    // Always returns false, so no paint is held up or swallowed.
    return false;
}

void StartupTrace::reportAfterThisEvent(const char *what)
{
    // A zero timer runs after the paint and the flush of the backing store that it is part of.
    QTimer::singleShot(0, this, [what] {
        std::fprintf(stderr, "quenlark-startup %s %lld\n", what,
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count()));
        std::fflush(stderr);
    });
}
