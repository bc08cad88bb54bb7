// The Stats page on a large collection: 100,000 history lines, 10,000 albums of 100,000 tracks and
// 20,000 counted songs. Prints the time to compute each period's figures on the thread pool (goal: under
// 200 ms each), then the longest stall of the GUI thread while a page reloads (library maps and the
// history file of that size), switches through every period and closes (goal: under 16 ms).
//
// The page's play counts come from MPD; here none answers, so the reload reads no counts (their join with
// the library runs on the pool as well). A first page is shown and dropped before the watch starts, so the
// font set-up of a new process is not counted. HOME points at a temporary folder for the run.
//
//   stats_model [runs]

#include "PrivateHome.h"
#include "ThreadCpuClock.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/ListeningStats.h"
#include "player/PlayerViewModel.h"
#include "ui/stats/StatsView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kAlbums = 10000;
constexpr int kTracksPerAlbum = 10;
constexpr int kHistoryLines = 100000;
constexpr int kCounted = 20000;
constexpr double kGoalComputeMs = 200;
constexpr double kGoalStallMs = 16;

const char *const kGenres[] = {"Rock", "Jazz", "Classical", "Electronic; Ambient", "", "Soul, Funk", "Metal"};
const char *const kLabels[] = {"Blue Note", "ECM", "", "Warp", "Sub Pop", "Columbia", "4AD"};

QString fileOf(int album, int track)
{
    return QStringLiteral("Artist %1/Album %2/%3 - Song.flac").arg(album / 5).arg(album).arg(track + 1);
}

QList<Album> generateAlbums()
{
    QList<Album> albums;
    albums.reserve(kAlbums);
    for (int a = 0; a < kAlbums; ++a) {
        Album album;
        album.title = QStringLiteral("Album %1").arg(a);
        album.artist = QStringLiteral("Artist %1").arg(a / 5);
        album.genres = {QString::fromLatin1(kGenres[a % 7])};
        album.label = QString::fromLatin1(kLabels[a % 7]);
        for (int t = 0; t < kTracksPerAlbum; ++t) {
            Track track;
            track.file = fileOf(a, t);
            track.title = QStringLiteral("Song %1").arg(t + 1);
            track.artist = album.artist;
            track.album = album.title;
            track.duration = 120 + (a * 7 + t * 13) % 360;
            album.tracks.append(track);
        }
        albums.append(album);
    }
    return albums;
}

// Two years of plays, oldest first, one line every ten minutes or so.
QList<PlayHistory::Entry> generateHistory(QRandomGenerator &random)
{
    QList<PlayHistory::Entry> history;
    history.reserve(kHistoryLines);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 span = 2 * 365 * 86400;
    for (int n = 0; n < kHistoryLines; ++n) {
        const int album = int(random.bounded(kAlbums));
        const int track = int(random.bounded(kTracksPerAlbum));
        history.append({QDateTime::fromSecsSinceEpoch(now - span + span * n / kHistoryLines, Qt::UTC),
                        fileOf(album, track), QStringLiteral("Artist %1").arg(album / 5),
                        QStringLiteral("Album %1").arg(album), QStringLiteral("Song %1").arg(track + 1),
                        double(120 + random.bounded(360))});
    }
    return history;
}

QList<PlayerViewModel::PlayStats> generateCounts(QRandomGenerator &random)
{
    QList<PlayerViewModel::PlayStats> stats;
    for (int n = 0; n < kCounted; ++n) {
        const int album = (n * 5) % kAlbums;
        const int track = n % kTracksPerAlbum;
        stats.append({fileOf(album, track), QStringLiteral("Song %1").arg(track + 1),
                      QStringLiteral("Artist %1").arg(album / 5), QStringLiteral("Album %1").arg(album),
                      qint64(1 + random.bounded(200)), std::nullopt});
    }
    std::stable_sort(stats.begin(), stats.end(), [](const auto &a, const auto &b) { return a.playCount > b.playCount; });
    return stats;
}

void writeHistoryFile(const QList<PlayHistory::Entry> &history)
{
    QDir().mkpath(AppPaths::dataDir());
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray text;
    for (const PlayHistory::Entry &entry : history) {
        text += QByteArray::number(entry.timestamp.toSecsSinceEpoch()) + '\t' + entry.file.toUtf8() + '\t' +
                entry.artist.toUtf8() + '\t' + entry.album.toUtf8() + '\t' + entry.title.toUtf8() + '\t' +
                QByteArray::number(qint64(entry.duration)) + '\n';
    }
    file.write(text);
}

double medianMs(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// The longest gap between two turns of the GUI thread's event loop while it runs.
class StallWatch : public QObject {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, double(m_clock.nsecsElapsed()) / 1e6);
            m_clock.restart();
            const double cpu = threadCpuMs();
            m_longestCpu = std::max(m_longestCpu, cpu - m_cpuAtTick);
            m_cpuAtTick = cpu;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return m_longest; }
    // The longest processor time the thread used between two ticks (the stall less its waits for a core).
    double longestCpuMs() const { return m_longestCpu; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
    double m_cpuAtTick = threadCpuMs();
    double m_longestCpu = 0;
};

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QRandomGenerator random(20261214);
    auto sources = std::make_shared<ListeningStats::Sources>();
    const QList<Album> albums = generateAlbums();
    sources->library = ListeningStats::libraryMaps(albums);
    sources->history = generateHistory(random);
    sources->playStats = generateCounts(random);
    std::printf("%d history lines, %d albums of %d tracks, %d counted songs\n", kHistoryLines, kAlbums,
                kAlbums * kTracksPerAlbum, kCounted);

    bool computeMet = true;
    const QDateTime now = QDateTime::currentDateTime();
    {
        QElapsedTimer clock;
        clock.start();
        const ListeningStats::AllTime allTime = ListeningStats::computeAllTime(*sources);
        std::printf("all-time lists, once per load: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    }
    {
        QElapsedTimer clock;
        clock.start();
        const ListeningStats::HistoryIndex index = ListeningStats::indexHistory(*sources);
        std::printf("history index, once per load: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    }
    const auto allTime = std::make_shared<const ListeningStats::AllTime>(ListeningStats::computeAllTime(*sources));
    const auto index = std::make_shared<const ListeningStats::HistoryIndex>(ListeningStats::indexHistory(*sources));
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        QList<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            QtConcurrent::run([sources, allTime, index, period, now] {
                return ListeningStats::compute(*sources, *allTime, *index, period, now);
            })
                .waitForFinished();
            times.append(double(clock.nsecsElapsed()) / 1e6);
        }
        const double median = medianMs(times);
        computeMet = computeMet && median < kGoalComputeMs;
        std::printf("compute %-8s median %7.1f ms over %d runs (goal < %.0f ms)\n",
                    qPrintable(ListeningStats::rawValue(period)), median, runs, kGoalComputeMs);
    }

    writeHistoryFile(sources->history);
    AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
    AppSettings::shared()->setMpdPort(1); // nothing listens: the counts read as none
    PlayerViewModel vm;
    vm.setAlbums(albums);
    {
        // The first text a process lays out loads the font database; that is the program's start, not the page's.
        StatsView warmUp(&vm, [](const QString &) {});
        warmUp.show();
        runUntil([&] { return warmUp.page() != StatsView::Page::Loading; });
    }
    double idle = 0;
    {
        // The same watch over an idle second: what the machine's own load adds to every gap.
        StallWatch baseline;
        QElapsedTimer clock;
        clock.start();
        runUntil([&] { return clock.elapsed() >= 1000; });
        idle = baseline.longestMs();
    }
    auto *view = new StatsView(&vm, [](const QString &) {});
    view->resize(1100, 900);
    StallWatch watch;
    view->show();
    runUntil([&] { return view->page() != StatsView::Page::Loading; });
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        bool changed = false;
        const auto connection = QObject::connect(view, &StatsView::figuresChanged, [&] { changed = true; });
        view->setPeriod(period);
        runUntil([&] { return changed; });
        QObject::disconnect(connection);
    }
    // Leaving the tab: the window lets the page go; the next tick's gap takes its time in.
    delete view;
    QElapsedTimer afterClosing;
    afterClosing.start();
    runUntil([&] { return afterClosing.elapsed() >= 50; });
    const double stall = watch.longestMs();
    std::printf("longest GUI-thread stall during a reload, the period switches and the page's closing: %.1f ms "
                "(goal < %.0f ms); longest gap of the idle event loop: %.1f ms; longest processor time between "
                "two turns: %.1f ms\n",
                stall, kGoalStallMs, idle, watch.longestCpuMs());
    return computeMet && stall < kGoalStallMs ? 0 : 1;
}
