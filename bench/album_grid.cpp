// Fills the album grid with 10,000 generated albums and scrolls through it from top to bottom, a
// screenful at a time and then row by row, as a user flinging and wheeling would. Prints the longest
// time the GUI thread was busy with one step (the scroll, the repaint of what came into view and the
// cover answers that arrived meanwhile), against the goal of one frame at 60 Hz (16 ms), and the time
// the grid took to take the albums in. Beside the wall time of each step it keeps the GUI thread's processor
// time, which leaves out waits for a core on a busy machine.
//
// The slowest steps are then listed with what ran in them: the time of the scroll, of the repaint and of
// the events handled afterwards (by receiver and event type: a cover answer is a queued call to the
// loader), the cover answers applied, the scaled covers dropped from the loader's cache to make room, and
// the GUI thread's page faults (fresh memory touched, as a large image allocated there does), the times it
// blocked (on a lock, the disk) and the times it was preempted, and the paints within the step (the grid's,
// the scroll bar's) with their wall and processor times. They are listed twice: by wall time, and by
// processor time, which a busy machine does not inflate. Before them, the spread of the steps (the 50th,
// 90th and 99th percentile) for each kind of step.
//
// Every album has a cover in its folder (a JPEG of a few dozen shared ones), so covers are looked up,
// decoded and scaled on the loader's workers while the grid scrolls, and their answers are drawn as
// they arrive. The library and the settings live in a private home folder for the run.
//
//   album_grid [albums] [slowest steps to list, 5 unless given]

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"
#include "TimedApplication.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/albums/AlbumGridView.h"

#include "core/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kCoverImages = 24;
constexpr int kCoverSide = 600;

// Albums without their songs (the grid shows albums), every fourth an edition.
QList<Album> generateAlbums(int count)
{
    bench::LibraryShape shape;
    shape.albums = count;
    shape.songsPerAlbum = 0;
    shape.title = [](int a) {
        return QStringLiteral("Album Number %1%2")
            .arg(a)
            .arg(a % 4 ? QString() : QStringLiteral(" (Deluxe Edition, Remastered)"));
    };
    shape.folder = [](const Album &, int a) {
        return QStringLiteral("Artist %1/%2 - Album Number %3").arg(a / 5).arg(1950 + a % 70).arg(a);
    };
    return bench::generateLibrary(shape);
}

// A folder of music under `root` with a cover in the folder of every album: a link to one of a few
// generated JPEGs, as varied as album art is for the decoder.
void writeLibrary(const QString &root, const QList<Album> &albums)
{
    const QString art = root + QStringLiteral("/.art");
    QDir().mkpath(art);
    QStringList covers;
    for (int n = 0; n < kCoverImages; ++n) {
        QImage image(kCoverSide, kCoverSide, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, kCoverSide, kCoverSide);
        gradient.setColorAt(0, QColor::fromHsv(n * 360 / kCoverImages, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((n * 360 / kCoverImages + 120) % 360, 200, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::white, 6));
        painter.drawEllipse(image.rect().adjusted(80, 80, -80 - n * 4, -80));
        painter.end();
        covers.append(art + QStringLiteral("/cover%1.jpg").arg(n));
        image.save(covers.last(), "JPEG", 85);
    }
    for (int n = 0; n < albums.size(); ++n) {
        const QString folder = root + QLatin1Char('/') + albums[n].folder;
        QDir().mkpath(folder);
        QFile::link(covers[n % kCoverImages], folder + QStringLiteral("/cover.jpg"));
    }
}

// What one step cost and what ran in it.
struct Step {
    int index = 0;
    int value = 0;           // the scroll position
    double startSeconds = 0; // on the monotonic clock, to find the step in a profile recorded beside it
    double wallMs = 0;
    double cpuMs = 0;
    double scrollMs = 0;
    double repaintMs = 0;
    double eventsMs = 0;
    int answers = 0;   // cover answers applied
    int evictions = 0; // scaled covers the loader's cache dropped
    long pageFaults = 0;
    long blocked = 0;
    long preempted = 0;
    std::map<QString, std::pair<int, double>> events; // "receiver: event" -> count, ms
    QString paints; // the paints nested in the step's deliveries, with their wall and processor times
};

// The GUI thread's page faults, times it blocked (waited for a lock or for the disk) and times it was
// preempted, so far.
struct ThreadCounts {
    long pageFaults = 0;
    long blocked = 0;
    long preempted = 0;
};

ThreadCounts threadCounts()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_minflt + usage.ru_majflt, usage.ru_nvcsw, usage.ru_nivcsw};
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One step, which is one frame: the scroll, a repaint of the whole visible grid (as if nothing on screen
// could be kept), then the events due meanwhile: the scroll bar's own repaint and the cover answers
// with the repaints of their tiles.
Step step(TimedApplication &app, AlbumGridView &grid, int value, const int &answers)
{
    Step step;
    step.value = value;
    AlbumCoverLoader &loader = AlbumCoverLoader::shared();
    const int cachedBefore = loader.cachedCount();
    const int answersBefore = answers;
    const ThreadCounts countsBefore = threadCounts();
    const double cpuBefore = threadCpuMs();
    app.clear();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    step.startSeconds = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    QElapsedTimer timer;
    timer.start();
    grid.verticalScrollBar()->setValue(value);
    step.scrollMs = msSince(timer);
    grid.viewport()->repaint();
    step.repaintMs = msSince(timer) - step.scrollMs;
    QCoreApplication::processEvents();
    step.wallMs = msSince(timer);
    // The deliveries from the event loop and those the scroll and the repaint sent, by receiver and event
    // type; a paint inside an update request counts for the update request.
    for (const TimedApplication::Step &delivered : app.steps()) {
        auto &[count, ms] = step.events[delivered.top.kind()];
        ++count;
        ms += delivered.top.wallMs;
        for (const TimedApplication::Delivery &inner : delivered.nested) {
            if (inner.type == QEvent::Paint)
                step.paints += QString::asprintf("        %-54s %.2f ms (processor %.2f ms)\n",
                                                 qPrintable(inner.what()), inner.wallMs, inner.cpuMs);
        }
    }
    step.eventsMs = step.wallMs - step.scrollMs - step.repaintMs;
    step.cpuMs = threadCpuMs() - cpuBefore;
    step.answers = answers - answersBefore;
    step.evictions = std::max(0, cachedBefore + step.answers - loader.cachedCount());
    const ThreadCounts countsAfter = threadCounts();
    step.pageFaults = countsAfter.pageFaults - countsBefore.pageFaults;
    step.blocked = countsAfter.blocked - countsBefore.blocked;
    step.preempted = countsAfter.preempted - countsBefore.preempted;
    return step;
}

void printStep(const Step &step)
{
    std::printf("  step %d (scroll position %d, at %.6f s): %.2f ms wall, %.2f ms processor; scroll %.2f, "
                "repaint %.2f, "
                "events %.2f ms; %d cover answers, %d covers evicted; %ld page faults, blocked %ld times, "
                "preempted %ld times\n",
                step.index, step.value, step.startSeconds, step.wallMs, step.cpuMs, step.scrollMs,
                step.repaintMs, step.eventsMs, step.answers, step.evictions, step.pageFaults, step.blocked,
                step.preempted);
    std::vector<std::pair<QString, std::pair<int, double>>> events(step.events.begin(), step.events.end());
    std::sort(events.begin(), events.end(),
              [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
    for (const auto &[name, cost] : events)
        std::printf("      %-56s x%-3d %.2f ms\n", qPrintable(name), cost.first, cost.second);
    std::printf("%s", qPrintable(step.paints));
}

// The figure that `percent` of the values stay at or under.
double percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0;
    const auto at = values.begin() + std::ptrdiff_t((values.size() - 1) * std::size_t(percent) / 100);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int listed = argc > 2 ? std::max(0, atoi(argv[2])) : 5;
    const QList<Album> albums = generateAlbums(count);
    const QString library = home.filePath(QStringLiteral("Music"));
    writeLibrary(library, albums);
    AppSettings::shared()->setMusicLibraryPath(library);
    int answers = 0;
    QObject::connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, [&answers] { ++answers; });

    QElapsedTimer fill;
    fill.start();
    AlbumGridView grid({}, QStringLiteral("Album Number 42"), {}, std::nullopt);
    grid.resize(1280, 860);
    grid.show();
    grid.setAlbums(albums);
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
    const double fillMs = double(fill.nsecsElapsed()) / 1e6;

    QScrollBar *bar = grid.verticalScrollBar();
    std::vector<Step> steps;
    for (int value = 0; value <= bar->maximum(); value += grid.viewport()->height())
        steps.push_back(step(app, grid, value, answers));
    const std::size_t screenfulSteps = steps.size();
    for (int value = bar->maximum(); value >= 0; value -= grid.gridSize().height() / 3)
        steps.push_back(step(app, grid, value, answers));
    double longest = 0;
    double longestCpu = 0;
    double total = 0;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        steps[n].index = int(n);
        longest = std::max(longest, steps[n].wallMs);
        longestCpu = std::max(longestCpu, steps[n].cpuMs);
        total += steps[n].wallMs;
    }
    const int stepCount = int(steps.size());

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load: %s", loadavg.readAll().constData());
    std::printf("albums: %d, columns: %d, rows: %d, scroll steps: %d\n", count, grid.columnCount(),
                (count + grid.columnCount() - 1) / grid.columnCount(), stepCount);
    std::printf("filling the grid: %.1f ms\n", fillMs);
    std::printf("scrolling: mean step %.2f ms, longest GUI-thread stall %.2f ms (goal: under %.0f ms) %s; "
                "longest processor time of a step %.2f ms\n",
                total / stepCount, longest, kGoalMs, longest < kGoalMs ? "OK" : "OVER", longestCpu);
    // The spread of the steps, for the steps that jump a screenful and those that move a third of a row.
    const auto printSpread = [&steps](const char *name, std::size_t from, std::size_t to) {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (std::size_t n = from; n < to; ++n) {
            walls.push_back(steps[n].wallMs);
            cpus.push_back(steps[n].cpuMs);
        }
        std::printf(
            "%s: 50th, 90th and 99th percentile of the wall time %.2f, %.2f, %.2f ms; of the processor time "
            "%.2f, %.2f, %.2f ms\n",
            name, percentile(walls, 50), percentile(walls, 90), percentile(walls, 99), percentile(cpus, 50),
            percentile(cpus, 90), percentile(cpus, 99));
    };
    printSpread("steps of a screenful", 0, screenfulSteps);
    printSpread("steps of a third of a row", screenfulSteps, steps.size());
    std::printf("cover answers: %d, look-ups still waiting: %d\n", answers,
                AlbumCoverLoader::shared().waitingCount());
    const auto listSlowest = [&](const char *title, double Step::*cost) {
        std::sort(steps.begin(), steps.end(),
                  [cost](const Step &a, const Step &b) { return a.*cost > b.*cost; });
        std::printf("the slowest steps by %s:\n", title);
        for (int n = 0; n < std::min(listed, stepCount); ++n)
            printStep(steps[std::size_t(n)]);
    };
    listSlowest("wall time", &Step::wallMs);
    listSlowest("processor time", &Step::cpuMs);
    return 0;
}
