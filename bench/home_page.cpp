// Builds the home page over a generated library of 100,000 songs in 10,000 albums and a play history of
// 100,000 plays, and prints the longest time the GUI thread was held while the page built (against the
// goal of one frame at 60 Hz, 16 ms) and the time until its rows showed. The GUI thread's stalls are
// measured as the gaps between the ticks of a 1 ms timer, so work done elsewhere does not count.
//
//   home_page [albums] [plays]

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"

#include "core/AppPaths.h"
#include "player/PlayerViewModel.h"
#include "ui/home/HomeView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kTracksPerAlbum = 10;
const char *const kGenres[] = {"Rock", "Jazz",       "Soul",      "Ambient", "Folk", "Blues",
                               "Pop",  "Electronic", "Classical", "Metal",   "Funk", "Reggae"};

QList<Album> generateLibrary(int albumCount)
{
    bench::LibraryShape shape;
    shape.albums = albumCount;
    shape.songsPerAlbum = kTracksPerAlbum;
    shape.eachAlbum = [](Album &album, int a) {
        album.genres = {QString::fromLatin1(kGenres[a % std::size(kGenres)]),
                        QString::fromLatin1(kGenres[(a / 3) % std::size(kGenres)])};
    };
    return bench::generateLibrary(shape);
}

void writeHistory(const QList<Album> &albums, int plays)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray lines;
    for (int n = 0; n < plays; ++n) {
        // Plays cluster on a third of the library, more on some albums than others.
        const Album &album = albums[(n * 7919 % (albums.size() / 3 + 1)) % albums.size()];
        lines += QStringLiteral("%1\t%2\tArtist\tAlbum\tTitle\t%3\n")
                     .arg(1700000000 + n)
                     .arg(album.tracks[n % album.tracks.size()].file.text())
                     .arg(120 + n % 240)
                     .toUtf8();
    }
    file.write(lines);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int albumCount = argc > 1 ? std::max(3, atoi(argv[1])) : 10000;
    const int plays = argc > 2 ? std::max(0, atoi(argv[2])) : 100000;

    const QList<Album> albums = generateLibrary(albumCount);
    writeHistory(albums, plays);
    PlayerViewModel vm;
    vm.library()->setAlbums(albums);

    // The first text a process lays out loads the font database: that belongs to the program's start (its
    // window is up before a page is made), not to the page.
    QLabel warmUp(QStringLiteral("Album"));
    warmUp.sizeHint();

    QElapsedTimer sinceTick;
    double longest = 0;
    double cpuAtTick = threadCpuMs();
    double longestCpu = 0;
    QTimer ticks;
    ticks.setInterval(1);
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        const double cpu = threadCpuMs();
        longestCpu = std::max(longestCpu, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });

    QElapsedTimer total;
    total.start();
    sinceTick.start();
    cpuAtTick = threadCpuMs();
    ticks.start();
    HomeView view(&vm, {});
    view.resize(1000, 800);
    view.show();
    double rowsMs = -1;
    QObject::connect(&view, &HomeView::sectionsShown, [&] {
        view.repaint();
        rowsMs = double(total.nsecsElapsed()) / 1e6;
    });
    while (rowsMs < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The gap that ends with the rows' first paint.
    QCoreApplication::processEvents();
    longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    longestCpu = std::max(longestCpu, threadCpuMs() - cpuAtTick);

    qsizetype songs = 0;
    for (const Album &album : albums)
        songs += album.tracks.size();
    std::printf("library: %lld albums, %lld songs; history: %d plays\n", qlonglong(albums.size()),
                qlonglong(songs), plays);
    std::printf("rows shown after %.1f ms (%lld rows)\n", rowsMs, qint64(view.rows().size()));
    std::printf("longest GUI-thread stall while building: %.2f ms (goal: under %.0f ms) %s\n", longest,
                kGoalMs, longest < kGoalMs ? "OK" : "OVER");
    std::printf(
        "longest GUI-thread processor time between two turns of the event loop: %.2f ms (the stall less the "
        "waits for a core)\n",
        longestCpu);
    return 0;
}
