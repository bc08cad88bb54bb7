#pragma once

#include "core/ProgramFinder.h"
#include "core/Result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// How MPD runs on this machine, and starting and stopping it: for the setup wizard, the database
// rebuild and the outputs.
//
// The way: a user systemd manager that answers and knows "mpd.service" (Debian ships that user unit,
// which reads MPD's own first choice of configuration file) runs MPD as that unit, through
// `systemctl --user enable --now mpd.service` and `systemctl --user stop mpd.service`. Otherwise MPD
// runs directly from the given configuration: `mpd <conf>` (MPD detaches itself) and
// `mpd --kill <conf>` (MPD stops the server named by the file's pid_file). Nothing is ever stopped by
// name.
//
// Programs are run by absolute path (ProgramFinder::findBinary) through ProcessRunner, each with a
// time limit, and every exit status is checked. After starting, MPD must answer on the given host and
// port within the answer bound; after stopping, it must stop answering within it. The blocking runs
// happen on a worker thread; the tasks run on the thread that owns the event loop.
//
// A setup may name the way (the database rebuild starts MPD the way it stopped it) and start the unit
// without enabling it.
//
// Tests pin the direct way (pinDirectWay), so that no test touches the machine's user units.
class MpdService {
public:
    enum class Way { UserUnit, Direct };

    struct Setup {
        QString confPath; // MPD's configuration, for the direct way
        QString host = QStringLiteral("localhost");
        quint16 port = 6600;              // where the started MPD answers
        std::optional<QString> systemctl; // none: looked up as "systemctl"
        std::optional<QString> mpd;       // none: ProgramFinder::mpdPath()
        std::chrono::milliseconds answerBound{10000};
        std::optional<Way> way; // none: probeWay() decides
        bool enableUnit = true; // starting the unit also enables it (false: a plain start)
    };

    explicit MpdService(Setup setup);

    // From now on every service takes the direct way without asking systemd.
    static void pinDirectWay(bool pinned);
    static bool directWayPinned();

    // Which way MPD runs here: the direct way when pinned, else the setup's way when it names one, else
    // what the user manager says (a blocking run of up to a few seconds).
    Way probeWay() const;
    QCoro::Task<Way> way() const;

    // Starts MPD and waits until it answers. The failure says which step failed.
    QCoro::Task<Result<void>> start() const;
    // Stops MPD and waits until it no longer answers.
    QCoro::Task<Result<void>> stop() const;

    // Whether an MPD greets on host:port within a short bound.
    static QCoro::Task<bool> answers(QString host, quint16 port);

    // Starting the MPD of the user's own configuration file so that it answers on host:port, as the
    // setup wizard and the empty library's placeholder do. An MPD that already runs from that file (its
    // pid_file names a running mpd of this user) is never started a second time: when it answers on
    // host:port it counts as started, otherwise it still runs with the file's earlier settings and
    // the outcome says so. A failed start carries MPD's own reason.
    struct OwnStart {
        enum class Kind { Started, RunningElsewhere, Failed };
        Kind kind = Kind::Failed;
        QString text; // for the user: "MPD started", or what is wrong
        bool started() const { return kind == Kind::Started; }
    };
    static QCoro::Task<OwnStart> startOwn(QString confPath, QString host, quint16 port);

    // The user's own MPD configuration file: the detected one when it lies in the home folder (a file
    // elsewhere belongs to the system-wide MPD). Reads the file system.
    static std::optional<QString> usersOwnConf();

    // MPD's own words from what it printed: its "exception:" lines (from the word on, so without a time
    // stamp before it) when it printed some, else its last
    // lines; at most four lines of at most 240 characters each.
    static QString reasonFrom(const QByteArray &output);

private:
    struct Command {
        QString program;
        QStringList arguments;
    };
    Result<Command> commandFor(Way way, bool starting) const;
    QCoro::Task<Result<void>> change(bool starting) const;
    QCoro::Task<Result<void>> runCommand(Command command) const;
    QCoro::Task<bool> waitUntilAnswering(bool answering) const;

    Setup m_setup;
};
