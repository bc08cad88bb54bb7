// Long use of the whole program: the main window over a large library with a long queue, driven for
// MINUTES through a fixed cycle of view changes while a second client of the same MPD plays and skips, as
// another MPD client would. The resident memory is read once a second and printed per minute; the goal is a
// program that levels off: once its caches have filled, the per-minute minimum stops rising, and the views
// left give their memory back.
//
//   long_use <MPD host> <MPD port> [minutes, 30 unless given] [queued songs, 10000 unless given] [use]
//
// The use "all" (the default) goes through every browse tab, an album page opened and closed, the queue
// panel, the search overlay and the full-screen player, a step every 400 ms, while the other client plays,
// skips, seeks, pauses and edits the queue. The use "tabs" is simpler use: Home, Albums, Artists and Tracks
// in turn, a tab every 5 s, with a song played at the start and a skip with every tab.
//
// Prints per minute: minute=<m> rss_min_mb=<a> rss_max_mb=<b> rss_end_mb=<c> heap_min_mb=<d>
// heap_max_mb=<e> free_min_mb=<f> free_max_mb=<g> covers=<h> covers_mb=<i> full=<j> full_mb=<k> (the heap:
// the bytes the program holds allocated, of which the resident size is what the C library has not given
// back; free: what the heaps keep free; covers: the scaled covers the album views share, and their pixels'
// bytes; full: the full-size covers they are scaled from, and their bytes), then the rise of the per-minute
// minimum over the second half of the run in MB a minute (least squares), the most resident, and the
// resident at the end of minutes 1, 5 and the last. LONG_USE_HEAP_REPORTS=<prefix> also writes each
// heap's account (malloc_info) at the end of every minute, to <prefix><minute>.xml.
//
// bench/big_library_mpd.sh start DIR 100000 full serves a 100,000-song library. Every album gets a cover:
// the bench writes a 1200x1200 JPEG (hard-linked into one folder per album, in a folder tree of its own
// that stands as the music folder, as a collection with scanned covers would), so that covers are read,
// decoded and kept as on a real collection. Run it under dbus-run-session; views draw offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "PrivateHome.h"

#include "app/CoreInterfaces.h"
#include "app/QuenlarkApp.h"
#include "core/AppSettings.h"
#include "core/CoverCache.h"
#include "core/MPDClient.h"
#include "player/PlayerViewModel.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/window/BrowseMode.h"
#include "ui/window/MainWindow.h"
#include "ui/window/PlayerView.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <unistd.h>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace std::chrono_literals;

namespace {

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; // in kB
    }
    return 0;
}

// What the program holds allocated on the heap, in MB; 0 without the GNU C library.
double heapInUseMb()
{
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
#else
    return 0;
#endif
}

// What the C library holds free in its heaps, in MB: memory the program let go of that the heaps keep for
// the next allocations; of it, the pages that lie wholly free can be handed back. 0 without the GNU C
// library.
double heapFreeMb()
{
#ifdef __GLIBC__
    return double(mallinfo2().fordblks) / (1024 * 1024);
#else
    return 0;
#endif
}

// Writes the C library's account of each heap (malloc_info) to `path`, when the GNU C library is there.
void writeHeapReport(const QByteArray &path)
{
#ifdef __GLIBC__
    if (FILE *file = std::fopen(path.constData(), "w")) {
        malloc_info(0, file);
        std::fclose(file);
    }
#else
    Q_UNUSED(path);
#endif
}

// A cover as scanned covers are: a photograph-like picture of 1200x1200 pixels, as JPEG.
bool writeCover(const QString &path)
{
    QImage image(1200, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 1200);
    gradient.setColorAt(0, QColor(180, 40, 60));
    gradient.setColorAt(1, QColor(20, 60, 160));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int n = 0; n < 60; ++n)
        painter.drawEllipse(QPoint(600, 600), 10 * n, 7 * n);
    painter.end();
    return image.save(path, "JPEG", 90);
}

// One cover.jpg per album folder, under `root`, all links to one file.
bool makeCoverTree(const QString &root, const QList<Album> &albums)
{
    const QString source = root + QStringLiteral("/.cover.jpg");
    if (!QDir().mkpath(root) || !writeCover(source))
        return false;
    for (const Album &album : albums) {
        const QString folder = root + QLatin1Char('/') + album.folder;
        if (!QDir().mkpath(folder) ||
            ::link(QFile::encodeName(source).constData(),
                   QFile::encodeName(folder + QStringLiteral("/cover.jpg")).constData()) != 0)
            return false;
    }
    return true;
}

// The least and most of a figure over a minute.
struct Span {
    std::optional<double> low, high;

    void add(double value)
    {
        low = std::min(low.value_or(value), value);
        high = std::max(high.value_or(value), value);
    }
};

// Per-minute figures of the resident size and the heap, read once a second.
class Recorder {
public:
    void sample()
    {
        const double mb = residentMb();
        m_resident.add(mb);
        m_heap.add(heapInUseMb());
        m_free.add(heapFreeMb());
        m_last = mb;
        m_most = std::max(m_most, mb);
    }

    void endMinute(int minute)
    {
        const AlbumCoverLoader &covers = AlbumCoverLoader::shared();
        const CoverCache &full = CoverCache::shared();
        std::printf("minute=%d rss_min_mb=%.1f rss_max_mb=%.1f rss_end_mb=%.1f heap_min_mb=%.1f "
                    "heap_max_mb=%.1f free_min_mb=%.1f free_max_mb=%.1f covers=%d covers_mb=%.1f full=%d "
                    "full_mb=%.1f\n",
                    minute, m_resident.low.value_or(0), m_resident.high.value_or(0), m_last,
                    m_heap.low.value_or(0), m_heap.high.value_or(0), m_free.low.value_or(0),
                    m_free.high.value_or(0), covers.cachedCount(),
                    double(covers.cachedBytes()) / (1024 * 1024), full.coverCount(),
                    double(full.usedBytes()) / (1024 * 1024));
        std::fflush(stdout);
        m_minima.push_back(m_resident.low.value_or(0));
        m_ends.push_back(m_last);
        m_resident = {};
        m_heap = {};
        m_free = {};
    }

    // The resident size at the end of the minute (from 1), or at the end of the last one when the run was
    // shorter.
    double endOf(size_t minute) const
    {
        return m_ends.empty() ? 0 : m_ends[std::min(minute, m_ends.size()) - 1];
    }

    // The least-squares slope of the per-minute minima over the second half of the run, in MB a minute.
    double lateRise() const
    {
        const size_t first = m_minima.size() / 2;
        const size_t count = m_minima.size() - first;
        if (count < 2)
            return 0;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t n = first; n < m_minima.size(); ++n) {
            const double x = double(n);
            sx += x;
            sy += m_minima[n];
            sxx += x * x;
            sxy += x * m_minima[n];
        }
        const double c = double(count);
        return (c * sxy - sx * sy) / (c * sxx - sx * sx);
    }

    double most() const { return m_most; }

private:
    Span m_resident, m_heap, m_free;
    double m_last = 0;
    double m_most = 0;
    std::vector<double> m_minima;
    std::vector<double> m_ends;
};

// Waits, with the event loop running, until `done` holds or `limit` has passed.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Fills MPD's queue with the first `songs` songs of its database.
QCoro::Task<bool> fillQueue(MPDClient mpd, qint64 songs)
{
    co_await mpd.send(QStringLiteral("clear"));
    const MPDClient::Reply root = co_await mpd.send(QStringLiteral("lsinfo"));
    if (!root.ok())
        co_return false;
    for (const QString &line : root.lines) {
        if (!line.startsWith(QStringLiteral("directory: ")))
            continue;
        const MPDClient::Reply status = co_await mpd.send(QStringLiteral("status"));
        if (MPDClient::parseResponse(status.lines).value(QStringLiteral("playlistlength")).toLongLong() >=
            songs)
            break;
        co_await mpd.send(QStringLiteral("add ") + MPDClient::quoteArgument(line.mid(11)));
    }
    co_await mpd.send(QStringLiteral("delete %1:").arg(songs));
    co_return true;
}

// The MPD commands of one step: playing, skipping, seeking, pausing and moving songs about the queue.
QStringList mpdStep(int step, std::mt19937 &random, qint64 queued)
{
    const auto anywhere = [&] { return std::uniform_int_distribution<qint64>(0, queued - 1)(random); };
    switch (step % 6) {
    case 0:
        return {QStringLiteral("play %1").arg(anywhere())};
    case 1:
        return {QStringLiteral("next")};
    case 2:
        return {QStringLiteral("seekcur 0")};
    case 3:
        return {QStringLiteral("pause 1"), QStringLiteral("pause 0")};
    case 4:
        return {QStringLiteral("move %1 %2").arg(anywhere()).arg(anywhere())};
    default:
        return {QStringLiteral("swap %1 %2").arg(anywhere()).arg(anywhere())};
    }
}

// The view change of one step, in a fixed cycle.
void viewStep(PlayerView *view, int step, std::mt19937 &random)
{
    const QList<BrowseMode> &modes = BrowseModes::allCases();
    const int cycle = int(modes.size()) + 6;
    const int at = step % cycle;
    if (at < modes.size()) {
        view->navigation()->setBrowseMode(modes[at]);
        return;
    }
    const QList<Album> albums = view->vm()->library()->albums();
    switch (at - int(modes.size())) {
    case 0:
        view->navigation()->setBrowseMode(BrowseMode::Albums);
        if (!albums.isEmpty())
            view->navigation()->openAlbum(
                albums[std::uniform_int_distribution<qsizetype>(0, albums.size() - 1)(random)]);
        break;
    case 1:
        view->navigation()->setSelectedAlbum(std::nullopt);
        break;
    case 2:
        view->navigation()->setShowQueue(!view->navigation()->showQueue());
        break;
    case 3:
        view->navigation()->setShowSearch(true);
        view->navigation()->setSearchText(QStringLiteral("Song Number %1").arg(step % 10));
        break;
    case 4:
        view->navigation()->setShowSearch(false);
        view->navigation()->setShowFullPlayer(true);
        break;
    default:
        view->navigation()->setShowFullPlayer(false);
        break;
    }
}

// Simpler use: the four tabs most used in turn, a song played at the start and a skip with every tab.
void tabStep(PlayerView *view, int step)
{
    static const BrowseMode tabs[] = {BrowseMode::Home, BrowseMode::Albums, BrowseMode::Artists,
                                      BrowseMode::Tracks};
    view->navigation()->setBrowseMode(tabs[step % std::size(tabs)]);
}

QStringList tabMpdStep(int step)
{
    return {step == 0 ? QStringLiteral("play 0") : QStringLiteral("next")};
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication application(argc, argv);
    QuenlarkApp::configure(application);
    if (argc < 3) {
        std::fprintf(stderr, "usage: long_use <MPD host> <MPD port> [minutes] [queued songs] [all|tabs]\n");
        return 2;
    }
    const bool tabsOnly = argc > 5 && QByteArray(argv[5]) == "tabs";
    const QString host = QString::fromLocal8Bit(argv[1]);
    const quint16 port = quint16(QByteArray(argv[2]).toUInt());
    const int minutes = argc > 3 ? std::max(1, atoi(argv[3])) : 30;
    const qint64 queued = argc > 4 ? std::max(1, atoi(argv[4])) : 10000;

    AppSettings *settings = AppSettings::shared();
    settings->setMpdHost(host);
    settings->setMpdPort(port);
    settings->setHasCompletedSetup(true);
    const MPDClient mpd(host, port);
    if (!QCoro::waitFor(fillQueue(mpd, queued))) {
        std::fprintf(stderr, "MPD at %s:%u did not take the queue\n", qPrintable(host), unsigned(port));
        return 1;
    }

    CoreInterfaces::install();
    auto app = std::make_unique<QuenlarkApp>();
    app->launch();
    PlayerView *view = app->mainWindows().value(0)->playerView();
    view->window()->resize(1600, 1000);
    if (!waitUntil(
            [view] {
                return view->vm()->library()->libraryLoaded() && !view->vm()->library()->albums().isEmpty();
            },
            180s)) {
        std::fprintf(stderr, "the library did not load\n");
        return 1;
    }
    const QString covers = home.filePath(QStringLiteral("covers"));
    if (!makeCoverTree(covers, view->vm()->library()->albums())) {
        std::fprintf(stderr, "could not write the covers under %s\n", qPrintable(covers));
        return 1;
    }
    settings->setMusicLibraryPath(covers);
    std::printf("songs loaded: %lld albums, %lld queued; resident %.1f MB\n",
                static_cast<long long>(view->vm()->library()->albums().size()),
                static_cast<long long>(queued), residentMb());
    std::fflush(stdout);

    // LONG_USE_HEAP_REPORTS=<prefix> writes each heap's account at the end of every minute, to
    // <prefix><minute>.xml.
    const QByteArray heapReports = qgetenv("LONG_USE_HEAP_REPORTS");
    Recorder recorder;
    QTimer sampling;
    QObject::connect(&sampling, &QTimer::timeout, [&recorder] { recorder.sample(); });
    sampling.start(1000);
    std::mt19937 random(70);
    QElapsedTimer clock;
    clock.start();
    int minute = 0;
    int step = 0;
    const auto drive = [&]() -> QCoro::Task<> {
        while (minute < minutes) {
            if (tabsOnly)
                tabStep(view, step);
            else
                viewStep(view, step, random);
            for (const QString &command : tabsOnly ? tabMpdStep(step) : mpdStep(step, random, queued))
                co_await mpd.send(command);
            ++step;
            co_await QCoro::sleepFor(tabsOnly ? 5000ms : 400ms);
            if (clock.elapsed() >= (minute + 1) * 60000LL) {
                recorder.endMinute(++minute);
                if (!heapReports.isEmpty())
                    writeHeapReport(heapReports + QByteArray::number(minute) + ".xml");
            }
        }
    };
    QCoro::waitFor(drive());
    std::printf(
        "rise of the per-minute minimum over the second half: %.2f MB a minute; most resident %.1f MB\n",
        recorder.lateRise(), recorder.most());
    std::printf("resident at the end of minute 1: %.1f MB, minute 5: %.1f MB, the last: %.1f MB\n",
                recorder.endOf(1), recorder.endOf(5), recorder.endOf(size_t(minutes)));
    return 0;
}
