#pragma once

#include <QFrame>

class TextLabel;

// The strip at the top of a main window that says this run's preferences cannot be saved, and why, with a
// button that closes it. Hidden until then. The user is told once per run: every main window open when the
// first write of the preferences fails shows it (AppNotifications::preferencesNotSaved), and when the
// problem was met before any window was open (at start, see SettingsFile::install()), the first main window
// made after shows it; windows opened later do not.
class PreferencesNotice : public QFrame {
    Q_OBJECT

public:
    // Shows at once inside `parent` when the problem was met before it was made.
    explicit PreferencesNotice(QWidget *parent);

    // The text shown: "Preferences cannot be saved: " and the reason.
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tell(const QString &reason);

    TextLabel *m_text;
};
