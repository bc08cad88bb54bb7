#pragma once

#include <QWidget>

#include <optional>

class ActivitySpinner;
class QProgressBar;
class SymbolLabel;
class TextLabel;

// One row of the background-tasks panel: a symbol 24 px wide (orange while the task is active, else the
// secondary colour), and beside it the task's title (with a spinner while active), a status line and,
// when the task reports one, a progress bar from 0 to 1 tinted orange.
class BackgroundTaskRow : public QWidget {
    Q_OBJECT

public:
    BackgroundTaskRow(const QString &icon, const QString &title, QWidget *parent = nullptr);

    QString status() const;
    bool isActive() const { return m_active; }
    std::optional<double> progress() const { return m_progress; }

    void setStatus(const QString &status);
    void setActive(bool active);
    void setProgress(std::optional<double> progress);

private:
    SymbolLabel *m_icon;
    ActivitySpinner *m_spinner;
    TextLabel *m_status;
    QProgressBar *m_bar;
    bool m_active = false;
    std::optional<double> m_progress;
};
