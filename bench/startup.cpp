// Start-up time of the real program: launches the quenlark binary against a running MPD, in a private
// home (its own settings pointing at that MPD), and reads the times the program prints when
// QUENLARK_STARTUP_TIMES is set (src/app/StartupTrace.h): from the launch to the first main window
// painted, and to the window painted with the library's albums loaded (its browsing tabs and the page
// they open on), which waits for MPD's rescan and the library read.
// Each run is a fresh process; the runs share the home, so from the second on the caches the first wrote are
// there, as on a usual start. The goals: the window under 500 ms and the library under 1.5 s, in every run.
// Each run also reports the program's resident memory once the library is painted and the work that follows
// a load has settled (the resident size has stayed within 1 MB for 3 s; at most 30 s after the paint): with
// bench/big_library_mpd.sh's 100,000 songs the goal is under 110 MB. An MPD with an empty library gives
// the program's own share (the library mark never comes then: the size is read after the wait for it).
//
//   startup <quenlark binary> <MPD host> <MPD port> [runs, 5 unless given] [music folder]
//
// bench/big_library_mpd.sh start DIR 100000 serves a 10,000-album library (music folder DIR/music).
// The program draws offscreen unless QT_QPA_PLATFORM says otherwise; run the bench under
// dbus-run-session to give it a session bus as a desktop would.

#include "PrivateHome.h"

#include "core/AppSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kWindowGoalMs = 500;
constexpr double kAlbumsGoalMs = 1500;
constexpr int kTimeoutMs = 60000;

// The clock the program prints its marks with.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr double kResidentGoalMb = 110;
constexpr qint64 kSettledMs = 3000;
constexpr qint64 kMostSettlingMs = 30000;

struct Run {
    std::optional<qint64> windowMs;
    std::optional<qint64> albumsMs;
    std::optional<double> residentMb; // once settled after the library was painted (or waited for)
};

// The resident size of a process in MB (2^20 bytes), from /proc; none when it is gone.
std::optional<double> residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; // in kB
    }
    return std::nullopt;
}

// The resident size once it has stayed within 1 MB for kSettledMs, or the last one read after
// kMostSettlingMs.
std::optional<double> settledResidentMb(QProcess &process)
{
    QElapsedTimer waited;
    waited.start();
    std::optional<double> low, high;
    QElapsedTimer steady;
    steady.start();
    std::optional<double> last;
    while (waited.elapsed() < kMostSettlingMs && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        process.readAllStandardError();
        last = residentMb(process.processId());
        if (!last)
            break;
        if (!low || *last < *low - 0.5 || *last > *high + 0.5 || *high - *low > 1) {
            low = high = last;
            steady.restart();
        }
        low = std::min(*low, *last);
        high = std::max(*high, *last);
        if (steady.elapsed() >= kSettledMs)
            break;
    }
    return last;
}

// One launch: the times from the start of the process to the two marks, read from its standard error.
Run launch(const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUENLARK_STARTUP_TIMES"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    Run run;
    const qint64 started = monotonicMs();
    process.start(program, {});
    QElapsedTimer waited;
    waited.start();
    QByteArray pending;
    while ((!run.windowMs || !run.albumsMs) && waited.elapsed() < kTimeoutMs &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardError();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (fields.size() != 3 || fields[0] != "quenlark-startup")
                continue;
            const qint64 at = fields[2].toLongLong() - started;
            if (fields[1] == "window-painted")
                run.windowMs = at;
            else if (fields[1] == "library-painted")
                run.albumsMs = at;
        }
    }
    // An empty library paints no albums: its resident size is read once the window has been painted and the
    // wait for albums has ended.
    if (run.windowMs)
        run.residentMb = settledResidentMb(process);
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return run;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QStringLiteral("?");
}

// "median m ms, worst w ms (goal: under g ms) OK", judged on the worst run; a missing mark counts as over.
void printGoal(const char *what, std::vector<qint64> times, int runs, double goalMs)
{
    std::sort(times.begin(), times.end());
    const bool all = int(times.size()) == runs;
    if (times.empty()) {
        std::printf("%s: never (goal: under %.0f ms) OVER\n", what, goalMs);
        return;
    }
    const qint64 worst = times.back();
    std::printf("%s: median %lld ms, worst %lld ms%s (goal: under %.0f ms in every run) %s\n", what,
                static_cast<long long>(times[times.size() / 2]), static_cast<long long>(worst),
                all ? "" : ", missing in some runs", goalMs, all && double(worst) < goalMs ? "OK" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: startup <quenlark binary> <MPD host> <MPD port> [runs] [music folder]\n");
        return 2;
    }
    // The program's own names, so that the settings written here are the ones it reads.
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    const QString program = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
    AppSettings *settings = AppSettings::shared();
    settings->setMpdHost(QString::fromLocal8Bit(argv[2]));
    settings->setMpdPort(QByteArray(argv[3]).toLongLong());
    if (argc > 5)
        settings->setMusicLibraryPath(QString::fromLocal8Bit(argv[5]));
    settings->setHasCompletedSetup(true);

    std::printf("load before: %s\n", qPrintable(loadAverage()));
    std::vector<qint64> windows;
    std::vector<qint64> albums;
    std::vector<double> residents;
    for (int n = 1; n <= runs; ++n) {
        const Run run = launch(program);
        const auto shown = [](const std::optional<qint64> &ms) {
            return ms ? QStringLiteral("%1 ms").arg(*ms) : QStringLiteral("never");
        };
        std::printf("run %d: window painted %s, library painted %s, resident %s\n", n,
                    qPrintable(shown(run.windowMs)), qPrintable(shown(run.albumsMs)),
                    run.residentMb ? qPrintable(QStringLiteral("%1 MB").arg(*run.residentMb, 0, 'f', 1))
                                   : "unknown");
        std::fflush(stdout);
        if (run.windowMs)
            windows.push_back(*run.windowMs);
        if (run.albumsMs)
            albums.push_back(*run.albumsMs);
        if (run.residentMb)
            residents.push_back(*run.residentMb);
    }
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    printGoal("first window painted", windows, runs, kWindowGoalMs);
    printGoal("library painted", albums, runs, kAlbumsGoalMs);
    if (residents.empty()) {
        std::printf("resident after the library: unknown (goal: under %.0f MB)\n", kResidentGoalMb);
    } else {
        std::sort(residents.begin(), residents.end());
        std::printf("resident after the library: median %.1f MB, most %.1f MB (goal: under %.0f MB) %s\n",
                    residents[residents.size() / 2], residents.back(), kResidentGoalMb,
                    residents.back() < kResidentGoalMb ? "OK" : "OVER");
    }
    return 0;
}
