// Opens the full-screen player on a song whose folder holds 20 JPEGs of 6000 × 6000 pixels and steps
// through every image: in artwork mode (sharp backdrop), in lyrics mode with timed lyrics (blurred
// backdrop, the current line moving on at each step as it would while playing), and, after a change to a
// song without lyrics, in lyrics mode showing the image. Each step waits for its picture and the end of
// its cross-fade. For the opening (the view made in a window already on screen and slid in, up to its
// first image) and each mode it prints the longest time the GUI thread was held, the processor time the
// GUI thread used in that gap and the longest such time of any gap (which leaves out the waits for a
// core on a busy machine), the time 99 in 100 gaps stay under, against the goal of one frame at 60 Hz
// (16 ms); then the event delivery that held the thread longest and the one that used the most of its
// processor time, with the paints within them. Beside these: the same for an idle event loop, and the
// memory the decoded images hold. The stalls are the gaps between the ticks of a 1 ms timer on the GUI
// thread, so work done on the thread pool does not count. When it may use real-time priority, it also
// watches for the moments the machine stopped a processor (a virtual machine's host does this; see
// MachineHolds.h), and for a phase whose gaps met one it says how many did, what stopped in the longest,
// and the longest gap that met none.
//
// The view fills the screen: run it in an X server of the size to measure, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./full_screen
// (the offscreen platform's screen is 800 × 600). The images are made once, in the temporary folder,
// and reused by later runs.
//
//   full_screen [image count]

#include "MachineHolds.h"
#include "PrivateHome.h"
#include "ProcessMemory.h"
#include "StallMeter.h"
#include "TimedApplication.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/HttpFixture.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/nowplaying/NowPlayingFullView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kSide = 6000;
const QString kFolder = QStringLiteral("Album");

// A photograph-like picture of kSide × kSide: a diagonal gradient of two colours picked by `seed`, with
// discs and noise, so the JPEG decoder has real work.
QImage makePicture(int seed)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kSide, kSide);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 140) % 360, 200, 60));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(quint32(seed + 1));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < 60; ++n) {
        const int radius = random.bounded(100, 900);
        painter.setBrush(QColor::fromHsv(random.bounded(360), 180, 230, 90));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(random.bounded(kSide), random.bounded(kSide)), radius, radius);
    }
    painter.end();
    for (int y = 0; y < kSide; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            const int grain = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

// The album folder of `count` images under a library folder in the temporary folder, made when missing.
QString prepareLibrary(int count)
{
    const QString library = QDir::temp().filePath(QStringLiteral("quenlark-bench-full-screen"));
    const QDir album(library + QLatin1Char('/') + kFolder);
    QDir().mkpath(album.path());
    QList<int> missing;
    for (int n = 0; n < count; ++n) {
        const QString path = album.filePath(QStringLiteral("%1.jpg").arg(n + 1, 2, 10, QLatin1Char('0')));
        if (QImageReader(path).size() != QSize(kSide, kSide))
            missing.append(n);
    }
    if (!missing.isEmpty())
        std::printf("making %lld images of %d × %d px in %s\n", qint64(missing.size()), kSide, kSide,
                    qPrintable(album.path()));
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    QtConcurrent::blockingMap(&pool, missing, [&album](int n) {
        const QString path = album.filePath(QStringLiteral("%1.jpg").arg(n + 1, 2, 10, QLatin1Char('0')));
        QImageWriter writer(path + QStringLiteral(".part"), "jpeg");
        writer.setQuality(90);
        if (writer.write(makePicture(n)))
            QFile::rename(path + QStringLiteral(".part"), path);
    });
    return library;
}

// The stalls of a phase: the longest gap between the ticks of a 1 ms timer on the GUI thread, the
// processor time the GUI thread used in it and the longest such time of any gap, and the gap that 99 in
// 100 stay under.
struct Stalls {
    double longest = 0;
    double cpuInLongest = 0;
    double longestCpu = 0;
    double p99 = 0;
    // What the machine stopped, when watched: of its processors watched, how many gaps met a stop of one,
    // the processors stopped in the longest gap and the longest of those stops, and the longest gap that
    // met none.
    int processorsWatched = 0;
    int gapsWithStops = 0;
    int processorsStoppedInLongest = 0;
    double longestStopInLongest = 0;
    double longestWithoutStops = 0;
};

TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// The gaps and the deliveries of a phase count from here.
void startPhase(StallMeter &meter)
{
    meter.start();
    timedApp()->clear();
}

Stalls endPhase(StallMeter &meter, const MachineHolds &holds)
{
    meter.stop();
    Stalls stalls{meter.longestMs(), meter.cpuInLongestMs(), meter.longestCpuMs(), meter.p99Ms()};
    if (!holds.available())
        return stalls;
    stalls.processorsWatched = holds.processors();
    const auto during = [&holds](const StallMeter::Gap &gap) {
        return holds.during(gap.endsAtMs - gap.wallMs, gap.endsAtMs);
    };
    for (const StallMeter::Gap &gap : meter.gaps()) {
        if (!during(gap).empty())
            ++stalls.gapsWithStops;
        else
            stalls.longestWithoutStops = std::max(stalls.longestWithoutStops, gap.wallMs);
    }
    std::vector<int> processors;
    for (const MachineHolds::Hold &hold : during(meter.longestGap())) {
        stalls.longestStopInLongest = std::max(stalls.longestStopInLongest, hold.toMs - hold.fromMs);
        if (std::find(processors.begin(), processors.end(), hold.processor) == processors.end())
            processors.push_back(hold.processor);
    }
    stalls.processorsStoppedInLongest = int(processors.size());
    return stalls;
}

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The goal line of a phase, then the event delivery that held the GUI thread longest and the one that used
// the most of its processor time, with what ran within them.
void report(const char *phase, const Stalls &stalls)
{
    std::printf(
        "%-58s longest %7.2f ms (GUI cpu %5.2f ms in it, longest GUI cpu %5.2f ms), 99%% under %6.2f ms "
        "(goal: under %.0f ms) %s\n",
        phase, stalls.longest, stalls.cpuInLongest, stalls.longestCpu, stalls.p99, kGoalMs,
        stalls.longest < kGoalMs ? "OK" : "OVER");
    if (stalls.processorsStoppedInLongest > 0)
        std::printf(
            "  the machine stopped processors in %d of these gaps; in the longest, %d of its %d, one of them "
            "for %.1f ms; the longest gap with none stopped: %.2f ms\n",
            stalls.gapsWithStops, stalls.processorsStoppedInLongest, stalls.processorsWatched,
            stalls.longestStopInLongest, stalls.longestWithoutStops);
    else if (stalls.gapsWithStops > 0)
        std::printf("  the machine stopped processors in %d of these gaps, not in the longest\n",
                    stalls.gapsWithStops);
    std::printf("  longest delivery (wall):\n%s",
                qPrintable(TimedApplication::describe(timedApp()->longestWall())));
    std::printf("  longest delivery (GUI cpu):\n%s",
                qPrintable(TimedApplication::describe(timedApp()->longestCpu())));
}

constexpr double kLineSeconds = 3.0;
constexpr int kLyricsLines = 60;

QByteArray status(double elapsed, int song = 0)
{
    return "state: pause\nplaylist: 2\nsong: " + QByteArray::number(song) +
           "\nelapsed: " + QByteArray::number(elapsed, 'f', 1) + "\nduration: 200.0\nOK\n";
}

const char *const kTitles[] = {"Song", "Another Song"};

QByteArray songEntry(int position)
{
    const char *title = kTitles[position];
    return "file: " + kFolder.toUtf8() + "/0" + QByteArray::number(position + 1) + ".flac\nTitle: " + title +
           "\nArtist: Artist\nAlbum: Album\nPos: " + QByteArray::number(position) +
           "\nId: " + QByteArray::number(position + 1) + "\n";
}

// The look-up's answer for the first song: kLyricsLines timed lines, one every kLineSeconds, of a few
// words each (some long enough to wrap on a narrow window).
QByteArray lyricsReply()
{
    QStringList synced;
    QStringList plain;
    for (int n = 0; n < kLyricsLines; ++n) {
        const int at = int(n * kLineSeconds);
        QString text = QStringLiteral("Line %1 of the song, with the words that go with it").arg(n + 1);
        if (n % 7 == 3)
            text += QStringLiteral(", and a longer tail that runs on past the middle of the window");
        synced.append(QStringLiteral("[%1:%2.00]%3")
                          .arg(at / 60, 2, 10, QLatin1Char('0'))
                          .arg(at % 60, 2, 10, QLatin1Char('0'))
                          .arg(text));
        plain.append(text);
    }
    QJsonObject reply{{QStringLiteral("trackName"), QStringLiteral("Song")},
                      {QStringLiteral("artistName"), QStringLiteral("Artist")},
                      {QStringLiteral("albumName"), QStringLiteral("Album")},
                      {QStringLiteral("duration"), 200},
                      {QStringLiteral("instrumental"), false},
                      {QStringLiteral("plainLyrics"), plain.join(QLatin1Char('\n'))},
                      {QStringLiteral("syncedLyrics"), synced.join(QLatin1Char('\n'))}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Steps through every image once, each step waiting for its picture and the end of its cross-fade. Each
// step also moves the playing position on by one lyrics line (a poll of the player), as playback would.
Stalls stepThroughAll(NowPlayingFullView &view, test::ScriptedPlayer &player, int song, double &elapsed,
                      StallMeter &meter, const MachineHolds &holds, qint64 &largestBytes)
{
    startPhase(meter);
    for (qsizetype n = 0; n < view.gallery().size(); ++n) {
        bool applied = false;
        const auto connection =
            QObject::connect(&view, &NowPlayingFullView::imageApplied, [&applied] { applied = true; });
        view.nextImage();
        elapsed += kLineSeconds;
        player.script(status(elapsed, song), songEntry(song) + "OK\n");
        player.refresh();
        runUntil([&] { return applied && !view.isFading(); });
        QObject::disconnect(connection);
        if (view.currentImage())
            largestBytes = std::max(largestBytes, view.currentImage()->bytes());
    }
    return endPhase(meter, holds);
}

} // namespace

int main(int argc, char **argv)
{
    // On a display when there is one (the stalls include the window system's), else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bench::PrivateHome home;
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    const QString library = prepareLibrary(count);
    AppSettings::shared()->setMusicLibraryPath(library);
    // The lyrics service: timed lyrics for the first song, nothing for the second.
    test::HttpFixture web;
    web.serveJson("/api/get", lyricsReply());
    Endpoints::setOverride(Endpoints::Service::Lrclib, web.baseUrl());
    const QByteArray queue = songEntry(0) + songEntry(1) + "OK\n";
    test::ScriptedPlayer player(songEntry(0) + "OK\n", queue);
    double elapsed = 10.0;
    player.script(status(elapsed));
    player.refresh();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    std::printf("screen: %d × %d at %.1f device pixels per point; %d images of %d × %d px\n", screen.width(),
                screen.height(), ratio, count, kSide, kSide);
    // The peak counts from here, not from making the images.
    const qint64 baseKiB = bench::restartPeak();

    StallMeter meter;
    const MachineHolds holds;
    if (!holds.available())
        std::printf("the machine's stops of its processors are not watched (no real-time priority)\n");
    // BENCH_GAPS_MS=<ms>: each gap of that length or more is printed with the clock times it ends at, to
    // find it in a trace of the process (perf's monotonic clock, strace's time of day).
    if (const double gapsFrom = qEnvironmentVariable("BENCH_GAPS_MS").toDouble(); gapsFrom > 0) {
        meter.setOnGap([gapsFrom](double wallMs, double cpuMs) {
            if (wallMs < gapsFrom)
                return;
            timespec mono{};
            timespec real{};
            clock_gettime(CLOCK_MONOTONIC, &mono);
            clock_gettime(CLOCK_REALTIME, &real);
            tm local{};
            gmtime_r(&real.tv_sec, &local);
            std::fprintf(
                stderr,
                "gap %.2f ms (GUI cpu %.2f ms) ends at %ld.%06ld monotonic, %02d:%02d:%02d.%06ld UTC\n",
                wallMs, cpuMs, long(mono.tv_sec), mono.tv_nsec / 1000, local.tm_hour, local.tm_min,
                local.tm_sec, real.tv_nsec / 1000);
        });
    }
    // The same watch over an idle second: what the machine's own load adds to every gap.
    startPhase(meter);
    QElapsedTimer idle;
    idle.start();
    runUntil([&idle] { return idle.elapsed() >= 1000; });
    report("idle event loop, for comparison:", endPhase(meter, holds));

    // Hosted as the main window hosts it: a window already on screen, and over its content an opaque layer
    // that holds the view (which paints all of it) and slides in from the bottom edge (0.25 s).
    QWidget window;
    window.resize(screen);
    auto *content = new QLabel(QStringLiteral("The window's own content"), &window);
    content->setGeometry(window.rect());
    auto *layer = new QWidget(&window);
    layer->setAutoFillBackground(true);
    layer->setAttribute(Qt::WA_OpaquePaintEvent);
    layer->hide();
    auto *layerColumn = new QVBoxLayout(layer);
    layerColumn->setContentsMargins(0, 0, 0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::printf("the window was not shown\n");
    QPropertyAnimation slideIn(layer, "pos");
    slideIn.setDuration(250);
    slideIn.setEasingCurve(QEasingCurve::InOutQuad);

    startPhase(meter);
    QElapsedTimer building;
    building.start();
    const double buildingCpu = threadCpuMs();
    auto *view = new NowPlayingFullView(player.model.get(), {}, layer);
    layerColumn->addWidget(view);
    std::printf("view built in %.2f ms (GUI cpu %.2f ms)\n", double(building.nsecsElapsed()) / 1e6,
                threadCpuMs() - buildingCpu);
    view->setCycleInterval(3600 * 1000); // the bench steps by itself
    layer->setGeometry(window.rect().translated(0, window.height()));
    layer->show();
    layer->raise();
    slideIn.setStartValue(layer->pos());
    slideIn.setEndValue(QPoint(0, 0));
    slideIn.start();
    runUntil([view, &slideIn] {
        return view->gallery().size() > 0 && view->currentImage() && !view->isFading() &&
               !view->lyrics().loading && slideIn.state() == QAbstractAnimation::Stopped;
    });
    report("opening, to the first image shown:", endPhase(meter, holds));

    qint64 largestBytes = view->currentImage()->bytes();
    report("artwork mode, each image (sharp backdrop):",
           stepThroughAll(*view, player, 0, elapsed, meter, holds, largestBytes));
    startPhase(meter);
    view->setMode(NowPlayingFullView::FullScreenMode::Lyrics);
    runUntil([view] { return !view->isFading(); });
    report("switch to lyrics mode:", endPhase(meter, holds));
    if (view->lyrics().syncedLines.size() != kLyricsLines)
        std::printf("the timed lyrics did not arrive (%lld lines)\n",
                    qint64(view->lyrics().syncedLines.size()));
    report("lyrics mode, timed lyrics, each image (blurred backdrop):",
           stepThroughAll(*view, player, 0, elapsed, meter, holds, largestBytes));

    // The next song has no lyrics: the lyrics centre shows the image, fitted within 400 px.
    web.serve("/api/get", test::HttpFixture::Reply(404));
    startPhase(meter);
    bool galleryLoaded = false;
    QObject::connect(view, &NowPlayingFullView::galleryLoaded, [&galleryLoaded] { galleryLoaded = true; });
    elapsed = 0;
    player.script(status(elapsed, 1), songEntry(1) + "OK\n");
    player.refresh();
    runUntil([&] {
        return galleryLoaded && view->currentImage() && !view->isFading() && !view->lyrics().loading &&
               view->lyrics().syncedLines.isEmpty();
    });
    report("song change to a song without lyrics:", endPhase(meter, holds));
    report("lyrics mode, no lyrics, each image (blurred backdrop):",
           stepThroughAll(*view, player, 1, elapsed, meter, holds, largestBytes));

    const FullScreenImage &shown = *view->currentImage();
    std::printf("decoded image held: %.1f MB (sharp %d × %d, blurred %d × %d); largest: %.1f MB\n",
                double(shown.bytes()) / 1e6, shown.sharp.width(), shown.sharp.height(), shown.blurred.width(),
                shown.blurred.height(), double(largestBytes) / 1e6);
    std::printf("resident memory: %.1f MB above the start at the end, %.1f MB above it at the peak\n",
                double(bench::statusKiB("VmRSS:") - baseKiB) / 1024,
                double(bench::statusKiB("VmHWM:") - baseKiB) / 1024);
    return 0;
}
