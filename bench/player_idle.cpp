// The processor share of the player state on its own, without a window: a PlayerViewModel connected to the
// given MPD starts as the program starts it (outputs, first poll, library load, genre pass), and once it has
// settled its process time is read over a while, as bench/idle_cpu.sh reads the whole program's. What this
// leaves out of the program's share is the drawing; what it keeps is the poll, the library and the genre
// pass (in a home of its own: no genre cache, no service keys, so nothing found on the web).
//
//   player_idle <host> <port> [stop|play] [seconds] [settle]
//
// "stop" (the default) leaves MPD stopped with the first album folder queued; "play" plays that folder,
// repeated. SECONDS (60 unless given) is how long the time is read for, after SETTLE seconds (60 unless
// given) in which the library is loaded.
// Prints one line: state=<stop|play> seconds=<s> cpu_percent=<share of one core> genre_pass=<done>/<total>
// genre_running=<0|1> rss_mb=<resident>.

#include "PrivateHome.h"
#include "ProcessMemory.h"

#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "player/PlayerViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runEventsFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The first folder two levels down (an album under its artist), or the music folder itself.
QString firstAlbumFolder(const MPDClient &mpd)
{
    QString folder;
    for (int level = 0; level < 2; ++level) {
        const MPDClient::Reply listing =
            QCoro::waitFor(mpd.send(QStringLiteral("lsinfo ") + MPDClient::quoteArgument(folder)));
        const QLatin1String directory("directory: ");
        for (const QString &line : listing.lines) {
            if (line.startsWith(directory)) {
                folder = line.mid(directory.size());
                break;
            }
        }
    }
    return folder;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::PrivateHome home;
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: player_idle <host> <port> [stop|play] [seconds] [settle]\n");
        return 2;
    }
    const QString host = args[1];
    const quint16 port = quint16(args[2].toUInt());
    const QString state = args.value(3, QStringLiteral("stop"));
    const int seconds = args.size() > 4 ? qMax(1, args[4].toInt()) : 60;
    const int settle = args.size() > 5 ? qMax(0, args[5].toInt()) : 60;

    const MPDClient mpd(host, port);
    const QString folder = firstAlbumFolder(mpd);
    for (const QString &command :
         {QStringLiteral("stop"), QStringLiteral("clear"), QStringLiteral("repeat 1"),
          QStringLiteral("random 0"), QStringLiteral("add ") + MPDClient::quoteArgument(folder)})
        QCoro::waitFor(mpd.send(command));
    if (state == QLatin1String("play"))
        QCoro::waitFor(mpd.send(QStringLiteral("play 0")));

    AppSettings::shared()->setMpdHost(host);
    AppSettings::shared()->setMpdPort(port);
    PlayerViewModel model;
    model.start();
    runEventsFor(settle);
    if (model.library()->albums().isEmpty()) {
        std::fprintf(stderr, "no library after %d s\n", settle);
        return 1;
    }

    const double before = processCpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    runEventsFor(seconds);
    const double spent = processCpuSeconds() - before;
    const double wall = double(elapsed.nsecsElapsed()) / 1e9;
    const GenreEnrichProgress progress = model.library()->genreEnrichProgress();
    std::printf("state=%s seconds=%.1f cpu_percent=%.3f genre_pass=%lld/%lld genre_running=%d rss_mb=%.1f\n",
                qPrintable(state), wall, 100 * spent / wall, qlonglong(progress.done),
                qlonglong(progress.total), int(model.library()->genreEnrichRunning()),
                double(bench::statusKiB("VmRSS:")) / 1024);
    return 0;
}
