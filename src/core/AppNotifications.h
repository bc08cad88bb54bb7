#pragma once

#include <QObject>

// The process-wide in-process notifications: one signal per notification, sent with no sender object of
// interest. Post with `Q_EMIT AppNotifications::shared()->mpdDatabaseRebuilt();` from any thread; an
// observer connects with itself as the context object, so delivery happens on its own thread and stops
// when it is destroyed.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications *shared();

Q_SIGNALS:
    // MPD's music database has been rebuilt (the settings window sends it once its rebuild has finished).
    void mpdDatabaseRebuilt();
    // This run's preferences cannot be saved; `reason` says why, in words for the user. Sent once per run, at
    // the first problem (see SettingsFile::saveProblem()).
    void preferencesNotSaved(const QString &reason);

private:
    AppNotifications() = default;
};
