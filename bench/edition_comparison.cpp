// In a generated library of 10,000 albums (no MPD, no web), prints the longest GUI-thread stall:
//   - while the edition comparison page of an album with four editions opens, from the press until its rows
//     are in place and the window has settled;
//   - while the library changes 30 times with that page open, every 50 ms, as DR measurements change it: a
//     third of the changes to an edition of the page, the rest to other albums; then the same with no album
//     page, for what the rest of the window costs; beside each the longest processor time of one change;
//   - while the page of an artist with very many albums (1,500 by default) opens in the Artists tab, until
//     its discography and its figures are in place.
// Goal for each: one frame at 60 Hz, 16 ms. Stalls are the gaps between the ticks of a 1 ms timer; beside
// each the GUI thread's processor time in its longest gap, and the events that ran in the longest one
// (the events nested in another with their wall time only: taking the processor time of each would add
// milliseconds to a page's construction).
//
//   edition_comparison [albums] [albums of the large artist]

#include "PrivateHome.h"
#include "core/AppSettings.h"
#include "core/WorkPool.h"
#include "player/PlayerViewModel.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumPageState.h"
#include "ui/browsers/ArtistDetailPanel.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/editions/EditionComparisonView.h"
#include "ui/window/PlayerView.h"

#include "StallMeter.h"
#include "SyntheticLibrary.h"
#include "TimedApplication.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kStallGoalMs = 16.0;
constexpr int kTracksPerAlbum = 10;
constexpr int kChanges = 30;
const QString kBigArtist = QStringLiteral("Prolific Ensemble");

// Every album of the library has a year of its own and songs of slightly different lengths.
void dateAlbum(Album &album)
{
    album.date = QStringLiteral("19%1").arg(60 + qHash(album.folder) % 40);
}

void timeSong(Track &song)
{
    song.duration = double(200 + song.pos);
}

Album album(const QString &artist, const QString &title, const QString &folder, int tracks)
{
    Album result = bench::makeAlbum(artist, title, folder, tracks);
    dateAlbum(result);
    for (Track &song : result.tracks)
        timeSong(song);
    return result;
}

// Four editions of one album, measured already (so that the page's scan has nothing to measure).
QList<Album> editions()
{
    const QString artist = QStringLiteral("Bench Orchestra");
    QList<Album> found;
    const char *titles[] = {"The Long Recording", "The Long Recording (Remastered)",
                            "The Long Recording [24-96]", "The Long Recording (Deluxe Edition)"};
    for (int e = 0; e < 4; ++e) {
        Album edition =
            album(artist, QString::fromLatin1(titles[e]), artist + QStringLiteral("/Edition %1").arg(e), 12);
        edition.avgDR = 8 + e;
        edition.label = QStringLiteral("Label %1").arg(e);
        found.append(edition);
    }
    return found;
}

QList<Album> generateLibrary(int albumCount, int bigArtistAlbums)
{
    const QList<Album> page = editions();
    const int big = std::min(bigArtistAlbums, albumCount - int(page.size()));
    QList<Album> albums;
    albums.reserve(albumCount);
    for (int a = 0; a < big; ++a) {
        albums.append(album(kBigArtist, QStringLiteral("Work %1 (Live)").arg(a),
                            kBigArtist + QStringLiteral("/Work %1").arg(a), kTracksPerAlbum));
        albums.last().avgDR = 6 + a % 9;
    }
    // The other artists' albums are numbered on from the large artist's.
    bench::LibraryShape shape;
    shape.albums = albumCount - int(page.size()) - big;
    shape.songsPerAlbum = kTracksPerAlbum;
    shape.artist = [big](int a) { return QStringLiteral("Artist %1").arg((a + big) / 5); };
    shape.title = [big](int a) { return QStringLiteral("Album %1 (Deluxe Edition)").arg(a + big); };
    shape.folder = [big](const Album &album, int a) {
        return album.artist + QStringLiteral("/Album %1").arg(a + big);
    };
    shape.eachAlbum = [](Album &album, int) { dateAlbum(album); };
    shape.eachSong = [](Track &song, const Album &, int, int, int) { timeSong(song); };
    albums += bench::generateLibrary(shape);
    // The editions lie apart, as a library sorted by folder has them.
    for (qsizetype e = 0; e < page.size(); ++e)
        albums.insert((e + 1) * albums.size() / (page.size() + 1), page.at(e));
    return albums;
}

void settle(int quietMs)
{
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        if (workPool()->activeThreadCount() > 0 || LibraryStore::libraryCopyPool()->activeThreadCount() > 0)
            quiet.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Measured {
    double longestMs = 0;
    double cpuMs = 0;
    std::vector<TimedApplication::Step> steps;
};

// Runs `work` under the meter, then the event loop until `done` holds and the window settled.
Measured measure(TimedApplication &app, StallMeter &stalls, const std::function<void()> &work,
                 const std::function<bool()> &done)
{
    Measured result;
    double longest = 0;
    stalls.setOnGap([&](double wallMs, double) {
        if (wallMs > longest) {
            longest = wallMs;
            result.steps = app.steps();
        }
        app.clear();
    });
    app.clear();
    stalls.start();
    // From the event loop, as a press is delivered: one step, with what it sends nested in it.
    QTimer::singleShot(0, work);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle(300);
    stalls.stop();
    stalls.setOnGap({});
    result.longestMs = stalls.longestMs();
    result.cpuMs = stalls.longestCpuMs();
    return result;
}

void report(const char *what, const Measured &result)
{
    std::printf("longest GUI-thread stall %s: %.2f ms, processor time %.2f ms (goal: under %.0f ms) %s\n",
                what, result.longestMs, result.cpuMs, kStallGoalMs,
                result.longestMs < kStallGoalMs ? "OK" : "OVER");
    std::printf("  the events of the longest stall:\n%s",
                qPrintable(TimedApplication::report(result.steps, 1.0)));
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    TimedApplication app(argc, argv);
    app.setNestedCpu(false);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int albumCount = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const int bigArtistAlbums = argc > 2 ? std::clamp(atoi(argv[2]), 1, albumCount / 2) : 1500;
    AppSettings::shared()->setHasCompletedSetup(true);
    AppSettings::shared()->setMpdPort(1); // nothing answers
    AppSettings::shared()->setMusicLibraryPath(home.path() + QStringLiteral("/music"));

    PlayerViewModel vm;
    const QList<Album> library = generateLibrary(albumCount, bigArtistAlbums);
    vm.library()->setAlbums(library);
    PlayerView view(&vm);
    view.resize(1200, 900);
    view.show();
    settle(500);

    StallMeter stalls;
    const Album pageAlbum = editions().first();
    view.navigation()->openAlbum(pageAlbum);
    while (!view.albumPage())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The page is deleted when it is closed, before the changes with no album page.
    const QPointer<AlbumDetailView> page = view.albumPage();
    settle(500);

    // Opening the comparison.
    std::fprintf(stderr, "opening the comparison\n");
    const auto comparison = [&] { return page ? page->findChild<EditionComparisonView *>() : nullptr; };
    double openCpuMs = 0;
    const Measured opening = measure(
        app, stalls,
        [&] {
            const double before = threadCpuMs();
            page->state()->setShowEditionComparison(true);
            openCpuMs = threadCpuMs() - before;
        },
        [&] { return comparison() && comparison()->isVisible() && comparison()->rows().size() == 4; });

    // Library changes with the page open.
    std::fprintf(stderr, "changing the library with the comparison open\n");
    QList<qsizetype> editionIndexes;
    for (qsizetype i = 0; i < vm.library()->albums().size(); ++i) {
        if (vm.library()->albums().at(i).artist == pageAlbum.artist)
            editionIndexes.append(i);
    }
    int changed = 0;
    int round = 0;
    double longestChangeCpuMs = 0; // of one change, its listeners included
    double longestFollowCpuMs = 0; // of the comparison following one change
    QTimer changes;
    changes.setInterval(50);
    QObject::connect(&changes, &QTimer::timeout, [&] {
        const qsizetype index = changed % 3 == 0 ? editionIndexes.at((changed / 3) % editionIndexes.size())
                                                 : qsizetype(changed * 331 % vm.library()->albums().size());
        Album changedAlbum = vm.library()->albums().at(index);
        changedAlbum.avgDR = 5 + (changed + round) % 10;
        QList<Album> previous = vm.library()->albums();
        const double before = threadCpuMs();
        vm.library()->setAlbumAt(index, changedAlbum);
        longestChangeCpuMs = std::max(longestChangeCpuMs, threadCpuMs() - before);
        // The page's own part, apart from the player state's and the window's: the comparison takes the
        // change once more from the list before it.
        if (EditionComparisonView *open = comparison(); open && view.albumPage()) {
            open->setAllAlbums(previous);
            const double following = threadCpuMs();
            open->setAllAlbums(vm.library()->albums());
            longestFollowCpuMs = std::max(longestFollowCpuMs, threadCpuMs() - following);
        }
        // The library before the change is this copy's alone by now: freed here, it would hold the GUI
        // thread for a millisecond or more, which the program itself does on another thread.
        QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous = {}; });
        if (++changed == kChanges)
            changes.stop();
    });
    const Measured changing = measure(
        app, stalls, [&] { changes.start(); }, [&] { return changed == kChanges; });
    const double comparisonChangeCpuMs = longestChangeCpuMs;
    const bool followed = comparison() && comparison()->rows().size() == 4;

    // The same changes with the album page closed, for what the rest of the window costs.
    std::fprintf(stderr, "changing the library with no album page\n");
    view.navigation()->setSelectedAlbum(std::nullopt);
    settle(500);
    changed = 0;
    ++round;
    longestChangeCpuMs = 0;
    const Measured changingClosed = measure(
        app, stalls, [&] { changes.start(); }, [&] { return changed == kChanges; });
    const double closedChangeCpuMs = longestChangeCpuMs;

    // The page of the large artist.
    std::fprintf(stderr, "opening the large artist's page\n");
    view.navigation()->setBrowseMode(BrowseMode::Artists);
    ArtistListView *artists = nullptr;
    while (!(artists = view.findChild<ArtistListView *>()) || !artists->isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle(1000);
    int bigRow = -1;
    for (int row = 0; row < artists->model().rowCount(); ++row) {
        if (artists->model().artist(row).name == kBigArtist)
            bigRow = row;
    }
    const Measured artistPage = measure(
        app, stalls, [&] { artists->selectRow(bigRow); },
        [&] {
            ArtistDetailPanel *panel = artists->detailPanel();
            return panel && panel->isVisible() && panel->stats();
        });

    std::printf("library: %d albums; the page's album has 4 editions; the large artist has %d albums\n",
                int(library.size()), bigArtistAlbums);
    report("while the edition comparison opened", opening);
    std::printf("  processor time of the press that opens it (the page built): %.2f ms\n", openCpuMs);
    report(qPrintable(
               QStringLiteral("while the library changed %1 times with the comparison open").arg(kChanges)),
           changing);
    if (!followed)
        std::printf("  (the comparison lost its rows!)\n");
    std::printf("  processor time of one change with its listeners, at the longest: %.2f ms\n",
                comparisonChangeCpuMs);
    std::printf("  processor time of the comparison following one change, at the longest: %.2f ms\n",
                longestFollowCpuMs);
    report(qPrintable(QStringLiteral("while the library changed %1 times with no album page").arg(kChanges)),
           changingClosed);
    std::printf("  processor time of one change with its listeners, at the longest: %.2f ms\n",
                closedChangeCpuMs);
    report("while the large artist's page opened", artistPage);
    std::fflush(stdout);
    QDir(home.path()).removeRecursively();
    std::_Exit(0);
}
