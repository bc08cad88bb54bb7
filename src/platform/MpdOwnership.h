#pragma once

#include "core/MPDConf.h"
#include "core/ProgramFinder.h"
#include "core/RebuildPlan.h"

#include <QString>

#include <optional>

// What this machine says about the MPD a configuration file describes: the facts RebuildPlan decides
// from. Every call reads the file system (and /proc) anew and may run systemctl; all block, so call
// them off the GUI thread.
//
// - The user units are asked with `systemctl --user is-active <unit>` (active when it exits with 0),
//   never while MpdService's direct way is pinned (tests), and not at all without systemctl.
// - The file the user unit's MPD reads is MPD's own first choice: the first existing of
//   "$XDG_CONFIG_HOME/mpd/mpd.conf", "~/.mpdconf", "~/.mpd/mpd.conf" and "/etc/mpd.conf".
// - A pid file names our MPD when it holds a process id whose process belongs to this user (its real
//   uid), runs the MPD binary (the same file as ProgramFinder::mpdPath(): device and inode), was started
//   with the configuration file (an argument of its command line names that file, relative arguments
//   read from the process's working folder), and listens on the settings' port (a listening TCP socket
//   of that port among its open files). Any other process, however it is named, is not ours, and the
//   rebuild then takes the rescan way.
class MpdOwnership {
public:
    // The facts for the given configuration, with the settings' port and whether their host is another
    // machine. `systemctl` none: looked up.
    static RebuildPlan::Facts survey(const MPDConf &conf, bool remote, qint64 storedPort,
                                     const std::optional<QString> &systemctl = std::nullopt);

    static std::optional<QString> mpdFirstChoice();
    static bool unitActive(const QString &systemctl, const QString &unit);
    // The process id the pid file names when that process is this user's and its command line names the
    // configuration file, whatever program it runs and wherever it listens: enough to hold back a second
    // start of the same file, never enough to stop it.
    static std::optional<qint64> processOfConf(const QString &pidFile, const QString &confPath);
    // That process, running the MPD binary and listening on the port: ours to stop.
    static bool runsOurMpd(const QString &pidFile, const QString &confPath, qint64 port,
                           const QString &mpdProgram);
    // What the path is, links not followed.
    static RebuildPlan::FileKind fileKind(const QString &path);
};
