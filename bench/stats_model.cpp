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
// when STATS_TRACE_ALL is set).
//
//   stats_model [runs]

#include "PrivateHome.h"
#include "ThreadCpuClock.h"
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
#include <QPaintEvent>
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

// An application that times every event it delivers, to tell what ran in the longest stall: the events
// delivered since the last call of takeSteps(), each with the events sent from within it that took a
// noticeable time (a paint, a layout, a resize), innermost first.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Delivery {
        int depth = 0;
        const char *receiver = nullptr;
        QString name;
        QEvent::Type type = QEvent::None;
        QRect painted; // of a paint event
        double wallMs = 0;
        double cpuMs = 0;
    };

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads deliver their own events through here as well; only the GUI thread's are timed.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Read before delivery: a deferred delete frees the receiver.
        Delivery step{m_depth, receiver->metaObject()->className(), receiver->objectName(), event->type(), {}, 0, 0};
        if (event->type() == QEvent::Paint)
            step.painted = static_cast<QPaintEvent *>(event)->rect();
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuMs();
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        step.wallMs = double(clock.nsecsElapsed()) / 1e6;
        step.cpuMs = threadCpuMs() - cpuBefore;
        if (step.depth == 0 || step.wallMs >= m_nestedLeast)
            m_steps.append(step);
        return result;
    }
    QList<Delivery> takeSteps() { return std::exchange(m_steps, {}); }

private:
    int m_depth = 0;
    double m_nestedLeast = qEnvironmentVariableIsSet("STATS_TRACE_ALL") ? 0.0 : 0.5;
    QList<Delivery> m_steps;
};

// The longest gap between two turns of the GUI thread's event loop while it runs, and what ran in it, for
// each of the steps the run is divided into (a gap counts for the step under way at its end).
class StallWatch : public QObject {
public:
    struct Step {
        QString name;
        double longestMs = 0;
        // The longest processor time the thread used between two ticks: the gap less its waits for a core.
        double longestCpuMs = 0;
        QList<TracingApplication::Delivery> longestEvents;
    };

    explicit StallWatch(const QString &firstStep)
    {
        beginStep(firstStep);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        app()->takeSteps();
        connect(&m_timer, &QTimer::timeout, this, [this] { measureGap(); });
        m_clock.start();
        m_timer.start();
    }

    void beginStep(const QString &name)
    {
        if (!m_steps.isEmpty())
            measureGap();
        Step step;
        step.name = name;
        m_steps.append(step);
    }
    void stop()
    {
        measureGap();
        m_timer.stop();
    }

    const Step &longest() const
    {
        return *std::max_element(m_steps.begin(), m_steps.end(),
                                 [](const Step &a, const Step &b) { return a.longestMs < b.longestMs; });
    }
    double longestCpuMs() const
    {
        double longest = 0;
        for (const Step &step : m_steps)
            longest = std::max(longest, step.longestCpuMs);
        return longest;
    }

    void printSteps() const
    {
        std::printf("longest GUI-thread gap of each step, wall / processor ms:\n");
        for (const Step &step : m_steps)
            std::printf("  %-10s %6.1f / %5.1f\n", qPrintable(step.name), step.longestMs, step.longestCpuMs);
    }
    // The events of the longest gap: those delivered straight from the event loop and, above each in the
    // list, those it sent that took half a millisecond or more.
    void printLongestEvents() const
    {
        const Step &step = longest();
        std::printf("what ran in the longest gap (%s), wall / processor ms:\n", qPrintable(step.name));
        for (const TracingApplication::Delivery &event : step.longestEvents) {
            if (event.depth == 0 && event.wallMs < 0.2)
                continue;
            const QString painted = event.painted.isNull() ? QString()
                                                           : QStringLiteral(" %1x%2+%3+%4")
                                                                 .arg(event.painted.width())
                                                                 .arg(event.painted.height())
                                                                 .arg(event.painted.x())
                                                                 .arg(event.painted.y());
            std::printf("  %*s%s \"%s\" event %d%s: %.2f / %.2f\n", event.depth * 2, "", event.receiver,
                        qPrintable(event.name), int(event.type), qPrintable(painted), event.wallMs, event.cpuMs);
        }
    }

private:
    static TracingApplication *app() { return static_cast<TracingApplication *>(QCoreApplication::instance()); }

    void measureGap()
    {
        const double gap = double(m_clock.nsecsElapsed()) / 1e6;
        m_clock.restart();
        const double cpu = threadCpuMs();
        Step &step = m_steps.last();
        QList<TracingApplication::Delivery> events = app()->takeSteps();
        if (gap > step.longestMs) {
            step.longestMs = gap;
            step.longestEvents = std::move(events);
        }
        step.longestCpuMs = std::max(step.longestCpuMs, cpu - m_cpuAtTick);
        m_cpuAtTick = cpu;
    }

    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_cpuAtTick = threadCpuMs();
};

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
    TracingApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quenlark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenlark"));
    // As the program does at its start: the top artists' picture look-ups then find TLS ready.
    WebClient::prepareOnPool();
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
        StallWatch baseline(QStringLiteral("idle"));
        runFor(1000);
        baseline.stop();
        idle = baseline.longest().longestMs;
    }
    auto *view = new StatsView(&vm, [](const QString &) {});
    view->resize(1100, 900);
    StallWatch watch(QStringLiteral("reload"));
    view->show();
    runUntil([&] { return view->page() != StatsView::Page::Loading; });
    // Each step ends with the page drawn and the event loop idle a while, as between two clicks.
    runFor(kSettleMs);
    for (ListeningStats::TimePeriod period : ListeningStats::allPeriods) {
        watch.beginStep(ListeningStats::rawValue(period));
        bool changed = false;
        const auto connection = QObject::connect(view, &StatsView::figuresChanged, [&] { changed = true; });
        view->setPeriod(period);
        runUntil([&] { return changed; });
        QObject::disconnect(connection);
        runFor(kSettleMs);
    }
    // Leaving the tab: the window lets the page go; the next tick's gap takes its time in.
    watch.beginStep(QStringLiteral("closing"));
    delete view;
    runFor(kSettleMs);
    watch.stop();
    const double stall = watch.longest().longestMs;
    watch.printSteps();
    std::printf("longest GUI-thread stall during a reload, the period switches and the page's closing: %.1f ms "
                "(goal < %.0f ms); longest processor time between two turns: %.1f ms; longest gap of the idle "
                "event loop: %.1f ms; load %s\n",
                stall, kGoalStallMs, watch.longestCpuMs(), idle, qPrintable(loadAverage()));
    watch.printLongestEvents();
    return computeMet && stall < kGoalStallMs ? 0 : 1;
}
