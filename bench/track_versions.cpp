// The other versions of a track over a library of 100,000 generated tracks:
// - how long one search for them takes on the thread pool (several rounds),
// - the longest time the GUI thread is held while a track detail page opens on that library, probes its
//   file and shows its versions, against the goal of one frame at 60 Hz (16 ms).
//
//   track_versions [tracks]

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"
#include "core/WorkPool.h"

#include "core/AppSettings.h"
#include "ui/editions/OtherVersions.h"
#include "ui/editions/TrackDetailView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kAlbumSize = 12;
// Every song comes back this many tracks later, so that most have a few versions across the library.
constexpr int kSongCycle = 40000;

// Albums of twelve tracks by a few thousand artists; some titles carry a live or remaster suffix, and
// formats alternate so that the versions sort on format and title.
QList<Album> generateLibrary(int trackCount)
{
    bench::LibraryShape shape;
    shape.songs = trackCount;
    shape.songsPerAlbum = kAlbumSize;
    shape.artist = [](int a) { return QStringLiteral("Artist %1").arg(a % 3000); };
    shape.title = [](int a) { return QStringLiteral("Record %1").arg(a); };
    shape.songTitle = [](int, int, int n) {
        return QStringLiteral("Song %1").arg(n % kSongCycle) + (n % 5 == 0 ? QStringLiteral(" (Live)")
                                                                : n % 11 == 0
                                                                    ? QStringLiteral(" - Remastered")
                                                                    : QString());
    };
    shape.songFile = [](const Album &album, int a, int t, int) {
        const char *extensions[] = {"flac", "mp3", "flac", "dsf", "m4a"};
        return album.folder + QStringLiteral("/%1.%2").arg(t).arg(QLatin1String(extensions[a % 5]));
    };
    shape.eachAlbum = [](Album &album, int a) {
        album.date = QString::number(1960 + a % 60);
        album.label = QStringLiteral("Label %1").arg(a % 200);
    };
    shape.eachSong = [](Track &track, const Album &album, int, int, int n) {
        // Each song's versions are by other artists than the album's.
        if (!bench::collectionWanted())
            track.artist = QStringLiteral("Artist %1").arg(n % kSongCycle % 3000);
        track.albumArtist = album.artist;
        track.duration = 90 + n % 300;
        track.dr = n % 16;
    };
    return bench::generateLibrary(shape);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    AppSettings::shared()->setMusicLibraryPath(home.filePath(QStringLiteral("no-music")));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const QList<Album> albums = generateLibrary(count);
    const Track &shown = albums[albums.size() / 2].tracks[5];

    // The search on the pool, awaited from the GUI thread.
    std::vector<double> searches;
    qsizetype found = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        QFuture<QList<OtherVersions::TrackVersion>> search =
            QtConcurrent::run(workPool(), [&] { return OtherVersions::findOtherVersions(shown, albums); });
        found = search.result().size();
        searches.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%d tracks in %lld albums; \"%s\" has %lld other versions\n", count, qlonglong(albums.size()),
                qPrintable(shown.title), qlonglong(found));
    std::printf("%-44s median %8.1f ms, longest %8.1f ms\n", "findOtherVersions on the pool",
                median(searches), *std::max_element(searches.begin(), searches.end()));

    // Opening the page: each turn of the GUI thread's event loop from making the page until it shows its
    // sections and its versions, by the wall clock and by the processor time the thread used (the latter
    // steadier on a busy machine).
    // The first page also pays for what the program sets up once (fonts, symbols); it is reported apart.
    std::vector<double> wall;
    std::vector<double> cpu;
    double firstWall = 0;
    double firstCpu = 0;
    for (int round = 0; round < 6; ++round) {
        QElapsedTimer turn;
        turn.start();
        double turnCpu = threadCpuMs();
        const auto endTurn = [&] {
            wall.push_back(double(turn.nsecsElapsed()) / 1e6);
            cpu.push_back(threadCpuMs() - turnCpu);
            turn.restart();
            turnCpu = threadCpuMs();
        };
        TrackDetailView::Inputs inputs;
        inputs.track = shown;
        inputs.allAlbums = albums;
        inputs.onSelectAlbum = [](const Album &) {};
        TrackDetailView page(std::move(inputs));
        page.resize(900, 800);
        page.show();
        page.repaint();
        endTurn();
        while (page.loading() || !page.versionsFound()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            page.repaint();
            endTurn();
        }
        if (round == 0) {
            firstWall = *std::max_element(wall.begin(), wall.end());
            firstCpu = *std::max_element(cpu.begin(), cpu.end());
            wall.clear();
            cpu.clear();
        }
    }
    std::printf("%-44s longest %7.2f ms, longest processor time %6.2f ms\n",
                "GUI-thread turn, the first page", firstWall, firstCpu);
    const double longest = *std::max_element(wall.begin(), wall.end());
    std::printf("%-44s longest %7.2f ms, longest processor time %6.2f ms  (goal %.0f ms, ratio %.2f)\n",
                "GUI-thread turn while a page opens", longest, *std::max_element(cpu.begin(), cpu.end()),
                kGoalMs, longest / kGoalMs);
    return 0;
}
