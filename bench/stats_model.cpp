// The Stats page on a large collection: 100,000 history lines, 10,000 albums of 100,000 tracks and
// 20,000 counted songs. Prints the time to compute each period's figures on the thread pool (goal: under
// 200 ms each), then the longest stall of the GUI thread while a page reloads (library maps and the
// history file of that size), switches through every period and closes (goal: under 16 ms).
//
// The page reads the play counts and last-played times from MPD's stickers: a scripted server on a thread of
// its own answers with those of the 20,000 counted songs. A first page is shown and dropped before the watch
// starts, so the font set-up of a new process is not counted. HOME points at a temporary folder for the run.
// For each step (the reload, each period, the closing) it prints the longest gap between two turns of the
// event loop and the GUI thread's processor time in it; then what ran in the longest gap of all: the events
// delivered, and the paints, layouts and other events they sent that took 0.5 ms or more (every one of them
// when STATS_TRACE_ALL is set, or BENCH_NESTED_MS=0).
//
//   stats_model [runs]

#include "PrivateHome.h"
#include "StallMeter.h"
#include "SyntheticLibrary.h"
#include "TimedApplication.h"
#include "core/WorkPool.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/ListeningStats.h"
#include "player/PlayerViewModel.h"
#include "services/WebClient.h"
#include "support/FakeMpd.h"
#include "ui/stats/StatsView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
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
constexpr qint64 kSettleMs = 100;

const char *const kGenres[] = {"Rock", "Jazz", "Classical", "Electronic; Ambient", "", "Soul, Funk", "Metal"};
const char *const kLabels[] = {"Blue Note", "ECM", "", "Warp", "Sub Pop", "Columbia", "4AD"};

QList<Album> generateAlbums()
{
    bench::LibraryShape shape;
    shape.albums = kAlbums;
    shape.songsPerAlbum = kTracksPerAlbum;
    shape.songTitle = [](int, int t, int) { return QStringLiteral("Song %1").arg(t + 1); };
    shape.songFile = [](const Album &album, int, int t, int) {
        return album.folder + QStringLiteral("/%1 - Song.flac").arg(t + 1);
    };
    shape.eachAlbum = [](Album &album, int a) {
        album.genres = {QString::fromLatin1(kGenres[a % 7])};
        album.label = QString::fromLatin1(kLabels[a % 7]);
    };
    shape.eachSong = [](Track &track, const Album &, int a, int t, int) {
        track.duration = 120 + (a * 7 + t * 13) % 360;
    };
    return bench::generateLibrary(shape);
}

// Two years of plays of the library's songs, oldest first, one line every ten minutes or so.
QList<PlayHistory::Entry> generateHistory(const QList<Album> &albums, QRandomGenerator &random)
{
    QList<PlayHistory::Entry> history;
    history.reserve(kHistoryLines);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 span = 2 * 365 * 86400;
    for (int n = 0; n < kHistoryLines; ++n) {
        const Album &album = albums[random.bounded(int(albums.size()))];
        const Track &track = album.tracks[random.bounded(int(album.tracks.size()))];
        history.append({QDateTime::fromSecsSinceEpoch(now - span + span * n / kHistoryLines, Qt::UTC),
                        track.file.text(), album.artist, album.title, track.title,
                        double(120 + random.bounded(360))});
    }
    return history;
}

QList<PlayerViewModel::PlayStats> generateCounts(const QList<Album> &albums, QRandomGenerator &random)
{
    QList<PlayerViewModel::PlayStats> stats;
    for (int n = 0; n < kCounted; ++n) {
        const Album &album = albums[(n * 5) % albums.size()];
        const Track &track = album.tracks[n % album.tracks.size()];
        stats.append({track.file.text(), track.title, album.artist, album.title,
                      qint64(1 + random.bounded(200)), std::nullopt});
    }
    std::stable_sort(stats.begin(), stats.end(),
                     [](const auto &a, const auto &b) { return a.playCount > b.playCount; });
    return stats;
}

// The scripted MPD that answers the page's two sticker searches, on a thread of its own so that sending
// its replies costs the GUI thread nothing.
class StickerServer {
public:
    explicit StickerServer(const QList<PlayerViewModel::PlayStats> &counts)
    {
        QByteArray counted;
        QByteArray played;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (qsizetype n = 0; n < counts.size(); ++n) {
            const QByteArray file = "file: " + counts.at(n).file.toUtf8() + '\n';
            counted += file + "sticker: play_count=" + QByteArray::number(counts.at(n).playCount) + '\n';
            played += file + "sticker: last_played=" + QByteArray::number(now - n * 600) + '\n';
        }
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_server = new test::FakeMpd;
                m_server->setReply(QStringLiteral("sticker find song \"\" \"play_count\""), counted + "OK\n");
                m_server->setReply(QStringLiteral("sticker find song \"\" \"last_played\""), played + "OK\n");
            },
            Qt::BlockingQueuedConnection);
    }
    ~StickerServer()
    {
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                delete m_server;
                m_anchor.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_server->port(); }

private:
    QThread m_thread;
    QObject m_anchor;
    test::FakeMpd *m_server = nullptr;
};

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

// The longest gap between two turns of the GUI thread's event loop in each phase of the run, wall and
// processor time.
void printPhases(const StallMeter &meter)
{
    std::printf("longest GUI-thread gap of each step, wall / processor ms:\n");
    for (const StallMeter::Phase &phase : meter.phases())
        std::printf("  %-10s %6.1f / %5.1f\n", qPrintable(phase.name), phase.longestMs, phase.longestCpuMs);
}

// The events of the longest gap in the order they ran: each delivered straight from the event loop that took
// 0.2 ms or more or sent others that took the application's nested threshold or more, with those.
void printLongestEvents(const StallMeter &meter, const std::vector<TimedApplication::Step> &steps)
{
    const std::vector<StallMeter::Phase> phases = meter.phases();
    const auto longest = std::max_element(
        phases.begin(), phases.end(), [](const auto &a, const auto &b) { return a.longestMs < b.longestMs; });
    std::printf("what ran in the longest gap (%s), wall / processor ms:\n",
                longest == phases.end() ? "none" : qPrintable(longest->name));
    for (const TimedApplication::Step &step : steps) {
        if (step.top.wallMs >= 0.2 || !step.nested.empty())
            std::printf("%s", qPrintable(TimedApplication::describe(step)));
    }
}

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void runFor(qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return clock.elapsed() >= ms; });
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::PrivateHome home;
    TimedApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("STATS_TRACE_ALL"))
        app.setNestedFromMs(0);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    // As the program does at its start: the top artists' picture look-ups then find TLS ready.
    WebClient::prepareOnPool();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QRandomGenerator random(20261214);
    auto sources = std::make_shared<ListeningStats::Sources>();
    const QList<Album> albums = generateAlbums();
    sources->library = ListeningStats::libraryMaps(albums);
    sources->history = generateHistory(albums, random);
    sources->playStats = generateCounts(albums, random);
    qsizetype songs = 0;
    for (const Album &album : albums)
        songs += album.tracks.size();
    std::printf("%d history lines, %lld albums of %lld tracks, %d counted songs\n", kHistoryLines,
                qlonglong(albums.size()), qlonglong(songs), kCounted);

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
    const auto allTime =
        std::make_shared<const ListeningStats::AllTime>(ListeningStats::computeAllTime(*sources));
    const auto index =
        std::make_shared<const ListeningStats::HistoryIndex>(ListeningStats::indexHistory(*sources));
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        QList<double> times;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            QtConcurrent::run(workPool(), [sources, allTime, index, period, now] {
                return ListeningStats::compute(*sources, *allTime, *index, period, now);
            }).waitForFinished();
            times.append(double(clock.nsecsElapsed()) / 1e6);
        }
        const double median = medianMs(times);
        computeMet = computeMet && median < kGoalComputeMs;
        std::printf("compute %-8s median %7.1f ms over %d runs (goal < %.0f ms)\n",
                    qPrintable(ListeningStats::rawValue(period)), median, runs, kGoalComputeMs);
    }

    writeHistoryFile(sources->history);
    const StickerServer mpd(sources->playStats);
    AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));
    AppSettings::shared()->setMpdPort(mpd.port());
    PlayerViewModel vm;
    vm.library()->setAlbums(albums);
    {
        // The first text a process lays out loads the font database; that is the program's start, not the
        // page's.
        StatsView warmUp(&vm);
        warmUp.show();
        runUntil([&] { return warmUp.page() != StatsView::Page::Loading; });
    }
    double idle = 0;
    {
        // The same meter over an idle second: what the machine's own load adds to every gap.
        StallMeter baseline;
        baseline.start();
        runFor(1000);
        baseline.stop();
        idle = baseline.longestMs();
    }
    auto *view = new StatsView(&vm);
    view->resize(1100, 900);
    // Keeps the steps delivered in the longest gap so far.
    StallMeter watch;
    double longestGap = 0;
    std::vector<TimedApplication::Step> longestSteps;
    watch.setOnGap([&](double wallMs, double) {
        if (wallMs > longestGap) {
            longestGap = wallMs;
            longestSteps = app.steps();
        }
        app.clear();
    });
    app.clear();
    watch.start();
    watch.beginPhase(QStringLiteral("reload"));
    view->show();
    runUntil([&] { return view->page() != StatsView::Page::Loading; });
    // Each step ends with the page drawn and the event loop idle a while, as between two clicks.
    runFor(kSettleMs);
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        watch.beginPhase(ListeningStats::rawValue(period));
        bool changed = false;
        const auto connection = QObject::connect(view, &StatsView::figuresChanged, [&] { changed = true; });
        view->setPeriod(period);
        runUntil([&] { return changed; });
        QObject::disconnect(connection);
        runFor(kSettleMs);
    }
    // Leaving the tab: the window lets the page go; the next tick's gap takes its time in.
    watch.beginPhase(QStringLiteral("closing"));
    delete view;
    runFor(kSettleMs);
    watch.stop();
    const double stall = watch.longestMs();
    watch.setOnGap({});
    printPhases(watch);
    std::printf(
        "longest GUI-thread stall during a reload, the period switches and the page's closing: %.1f ms "
        "(goal < %.0f ms); longest processor time between two turns: %.1f ms; longest gap of the idle "
        "event loop: %.1f ms; load %s\n",
        stall, kGoalStallMs, watch.longestCpuMs(), idle, qPrintable(loadAverage()));
    printLongestEvents(watch, longestSteps);
    return computeMet && stall < kGoalStallMs ? 0 : 1;
}
