#pragma once

#include <QObject>

// Start-up timing for bench/startup. When QUENLARK_STARTUP_TIMES is set in the environment, prints two
// lines to standard error, each with the monotonic clock (std::chrono::steady_clock) in milliseconds,
// so that another process can subtract its own reading:
//
//   quenlark-startup window-painted <ms>   the first main window's first paint has reached the screen
//   quenlark-startup library-painted <ms>  a main window has been painted with the library's albums
//                                          loaded (the browsing tabs and the page they open on)
//
// Without the variable it does nothing and watches nothing.
class StartupTrace : public QObject {
    Q_OBJECT

public:
    // Starts watching when the variable is set; the trace removes itself once both lines are printed.
    static void installIfAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupTrace(QObject *parent);
    // Prints the line once the event now being handled (a paint) has been handled and flushed.
    void reportAfterThisEvent(const char *what);

    bool m_windowPainted = false;
    bool m_libraryPainted = false;
};
