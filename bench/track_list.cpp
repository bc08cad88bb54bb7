// Fills the Tracks tab with 100,000 generated tracks and measures the longest time the GUI thread is busy
// with one step, against the goal of one frame at 60 Hz (16 ms):
// - while the list is indexed on the thread pool (the event loop's longest gap),
// - while a query is typed character by character (each step: the text, the new rows, a repaint),
// - while each sort key and each direction is chosen,
// - when the versions popover of a track row opens over the same library (with its title index).
//
//   track_list [tracks]

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"

#include "ui/kit/PlainButton.h"
#include "ui/tracks/TrackListModel.h"
#include "ui/tracks/TrackListView.h"
#include "ui/tracks/TrackRow.h"
#include "ui/tracks/VersionsPopover.h"

#include "core/LibraryModel.h"
#include "core/TrackVersions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kTracksPerAlbum = 10;

// Albums of ten tracks; titles repeat every 30,000 tracks (so most songs have two or three versions), with
// trailing groups now and then; artists and labels repeat as they do in a real library.
QList<Album> generateLibrary(int trackCount)
{
    bench::LibraryShape shape;
    shape.albums = std::max(1, trackCount / kTracksPerAlbum);
    shape.songsPerAlbum = kTracksPerAlbum;
    shape.artist = [](int a) { return QStringLiteral("Artist %1").arg(a / 5 % 600); };
    shape.title = [](int a) { return QStringLiteral("Album Number %1").arg(a); };
    shape.folder = [](const Album &, int a) {
        return QStringLiteral("Artist %1/Album %2").arg(a / 5).arg(a);
    };
    shape.songTitle = [](int, int, int n) {
        return QStringLiteral("Song Title %1%2")
            .arg(n % 30000)
            .arg(n % 7 ? QString() : QStringLiteral(" (Live)"));
    };
    shape.songFile = [](const Album &album, int a, int t, int) {
        const char *formats[] = {"flac", "mp3", "dsf", "flac"};
        return album.folder + QStringLiteral("/%1.%2").arg(t).arg(QLatin1String(formats[a % 4]));
    };
    shape.eachAlbum = [](Album &album, int a) {
        album.label = QStringLiteral("Label %1").arg(a % 300);
        album.date = QString::number(1950 + a % 70);
    };
    shape.eachSong = [](Track &track, const Album &album, int, int, int n) {
        track.albumArtist = album.artist;
        track.label = album.label;
        track.composer = QStringLiteral("Composer %1").arg(n % 500);
        track.duration = 120 + (n * 37) % 400;
        track.dr = n % 20;
    };
    return bench::generateLibrary(shape);
}

// The GUI thread's time for one step (the change, the repaint of what shows, and the events due
// meanwhile): by the wall clock, and the processor time the thread used.
struct Step {
    double wallMs = 0;
    double cpuMs = 0;
};

template <typename Change> Step step(QWidget &shown, Change change)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    change();
    shown.repaint();
    QCoreApplication::processEvents();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

// The longest step against the goal, the median step and the longest processor time (both steadier on a
// busy machine).
void report(const char *what, const std::vector<Step> &steps)
{
    std::vector<double> wall;
    double cpu = 0;
    for (const Step &one : steps) {
        wall.push_back(one.wallMs);
        cpu = std::max(cpu, one.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    const double longest = wall.empty() ? 0 : wall.back();
    const double median = wall.empty() ? 0 : wall[wall.size() / 2];
    std::printf("%-38s longest %7.2f ms, median %6.2f ms, longest processor time %6.2f ms  (goal %.0f ms, "
                "ratio %.2f)\n",
                what, longest, median, cpu, kGoalMs, longest / kGoalMs);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const QList<Album> albums = generateLibrary(count);
    const QList<Track> tracks = LibraryModel::allTracks(albums);
    std::printf("%lld tracks in %lld albums\n", qlonglong(tracks.size()), qlonglong(albums.size()));

    // Indexing: the library arrives while the tab shows; the event loop's longest gap until it is listed.
    TrackListView view(TrackListView::Inputs{});
    view.resize(1280, 860);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    QElapsedTimer fill;
    fill.start();
    std::vector<Step> gaps{step(view, [&] { view.setLibrary(tracks, albums); })};
    QElapsedTimer gap;
    gap.start();
    double gapCpu = threadCpuMs();
    while (view.model()->isIndexing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gaps.push_back({double(gap.nsecsElapsed()) / 1e6, threadCpuMs() - gapCpu});
        gap.restart();
        gapCpu = threadCpuMs();
    }
    view.repaint();
    std::printf("indexed in %.0f ms; %s\n", double(fill.nsecsElapsed()) / 1e6, qPrintable(view.shownCount()));
    report("taking a new library in", gaps);

    // Typing: each character of the query, then erasing it again; each step also takes in the answer of a
    // search that ended meanwhile. Waits for the last answer before going on.
    const QString query = QStringLiteral("song title 2");
    std::vector<Step> typing;
    const auto type = [&](qsizetype n) {
        typing.push_back(step(view, [&] { view.setSearchText(query.left(n)); }));
    };
    for (qsizetype n = 1; n <= query.size(); ++n)
        type(n);
    for (qsizetype n = query.size() - 1; n >= 0; --n)
        type(n);
    while (view.model()->isSearching())
        typing.push_back(step(view, [] {}));
    report("typing and erasing a query", typing);

    // Sorting: every key in both directions, over the whole list.
    std::vector<Step> sorting;
    for (const TrackSortKey key : TrackSortKeys::all()) {
        sorting.push_back(step(view, [&] { view.setSortKey(key); }));
        sorting.push_back(step(view, [&] { view.setSortAscending(false); }));
        sorting.push_back(step(view, [&] { view.setSortAscending(true); }));
    }
    report("choosing each sort key and direction", sorting);

    // The versions popover of one track, over the library's title index.
    const Album &shown = albums[std::min<qsizetype>(1234, albums.size() - 1)];
    TrackRow::Inputs inputs;
    inputs.track = shown.tracks[3];
    inputs.index = 3;
    inputs.albumArtist = shown.artist;
    inputs.versionCount = 2;
    inputs.allAlbums = albums;
    inputs.titleIndex =
        std::make_shared<const TrackVersions::TitleIndex>(TrackVersions::titleIndexOf(albums));
    inputs.onSetPreferred = [](const QString &) {};
    inputs.onSelectAlbum = [](const Album &) {};
    TrackRow row(inputs);
    row.resize(640, row.sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    auto *badge = row.findChild<PlainButton *>(QStringLiteral("versionsBadge"));
    std::vector<Step> opening;
    for (int round = 0; round < 5; ++round) {
        opening.push_back(step(row, [&] { badge->click(); }));
        if (!row.versionsPopover()) {
            std::printf("the versions popover did not open\n");
            return 1;
        }
        const qsizetype entries = row.versionsPopover()->entries().size();
        row.versionsPopover()->window()->close();
        QCoreApplication::processEvents();
        if (round == 0)
            std::printf("versions popover: %lld entries\n", qlonglong(entries));
    }
    report("opening the versions popover", opening);
    return 0;
}
