#pragma once

#include "core/MPDClient.h"
#include "core/ProgramFinder.h"
#include "core/RebuildPlan.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// The rebuild of MPD's database, process-wide and without widgets: the settings window shows its state,
// and a rebuild goes on to its end when that window closes.
//
// survey() decides the plan (RebuildPlan) from the detected configuration and the settings; start()
// carries one out:
// - UserUnit / Direct: stops MPD through MpdService (the unit, or `mpd --kill <conf>`) and waits until
//   it no longer answers; removes the database file when it is a regular file (a missing one is
//   fine); starts MPD the same way (`systemctl --user start mpd.service`, or `mpd <conf>`); waits
//   until it answers and has scanned anew: "status" without "updating_db" and "stats" with a
//   "db_update" no older than the rebuild. A database that cannot be removed is reported after MPD
//   was started again with it. The direct way first makes sure that the pid file still names our MPD
//   (MpdOwnership); when it no longer does, the rescan way is taken instead.
// - Rescan: sends "rescan" and polls "status" until it shows no "updating_db".
// Every step is checked; the first that fails ends the rebuild with a failure naming it ("Could not
// stop MPD: …"). The scan is awaited up to scanBound (generous: a large library takes minutes).
//
// On success the result is set first, then, in a later turn of the event loop,
// AppNotifications::mpdDatabaseRebuilt is posted; a failure posts nothing. One rebuild at a time:
// start() while one runs does nothing. Lives on the GUI thread.
class DatabaseRebuild : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        bool success = false;
        QString message; // the failure's text; empty on success
    };

    static constexpr std::chrono::milliseconds kDefaultScanBound{30 * 60 * 1000};

    static DatabaseRebuild *shared();

    // The plan for the configuration detected now and the settings' host and port; `remote` tells
    // whether that host is another machine. The blocking look-ups run on a worker thread.
    QCoro::Task<RebuildPlan> survey(bool remote) const;

    bool inProgress() const { return m_inProgress; }
    // The last rebuild's outcome; none before the first and while one runs.
    std::optional<Outcome> result() const { return m_result; }

    // Starts carrying out the plan and returns at once. A refused plan does nothing.
    void start(const RebuildPlan &plan);

    // For tests: MPD's program (none: ProgramFinder::mpdPath()) and the bounds of the waits.
    void setMpdProgram(std::optional<QString> program) { m_mpdProgram = std::move(program); }
    void setScanBound(std::chrono::milliseconds bound) { m_scanBound = bound; }
    void setPollInterval(std::chrono::milliseconds interval) { m_pollInterval = interval; }

Q_SIGNALS:
    // inProgress() or result() changed.
    void changed();

private:
    DatabaseRebuild() = default;
    QCoro::Task<> run(RebuildPlan plan);
    QCoro::Task<Outcome> rebuildOwn(RebuildPlan plan) const;
    QCoro::Task<Outcome> rescan() const;
    QCoro::Task<Outcome> waitForScan(MPDClient client, std::optional<qint64> updatedSince) const;
    void finish(const Outcome &outcome);

    bool m_inProgress = false;
    std::optional<Outcome> m_result;
    std::optional<QString> m_mpdProgram;
    std::chrono::milliseconds m_scanBound = kDefaultScanBound;
    std::chrono::milliseconds m_pollInterval{250};
};
