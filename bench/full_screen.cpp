// Opens the full-screen player on a song whose folder holds 20 JPEGs of 6000 × 6000 pixels and steps
// through every image, first in artwork mode (sharp backdrop), then in lyrics mode (blurred backdrop),
// each step waiting for its picture and the end of its cross-fade. Prints the longest time the GUI thread
// was held (and the time 99 in 100 of its gaps stay under) while the view opened and in each mode, against
// the goal of one frame at 60 Hz (16 ms), beside the same for an idle event loop, and the memory the
// decoded images hold. The GUI thread's stalls are measured as the gaps between the ticks of a 1 ms
// timer, so work done on the thread pool does not count. The opening is the first paint of a new
// window (fonts and symbols loaded for the first time).
//
// The view fills the screen: run it in an X server of the size to measure, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./full_screen
// (the offscreen platform's screen is 800 × 600). The images are made once, in the temporary folder,
// and reused by later runs.
//
//   full_screen [image count]

#include "PrivateHome.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/player/ScriptedPlayer.h"
#include "ui/nowplaying/NowPlayingFullView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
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

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The gaps between the ticks of a 1 ms timer on the GUI thread since the last reset(): the longest, and
// the one that 99 in 100 stay under (a single slow moment of a loaded machine shows in the first only).
class StallMeter {
public:
    StallMeter()
    {
        m_ticks.setInterval(1);
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { lap(); });
        m_sinceTick.start();
        m_ticks.start();
    }
    void reset()
    {
        m_gaps.clear();
        m_sinceTick.restart();
    }
    std::pair<double, double> longestAndP99()
    {
        lap();
        std::vector<double> gaps = m_gaps;
        std::sort(gaps.begin(), gaps.end());
        return {gaps.back(), gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)]};
    }

private:
    void lap()
    {
        m_gaps.push_back(double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_sinceTick.restart();
    }
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    std::vector<double> m_gaps;
};

void runUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void report(const char *phase, std::pair<double, double> stalls)
{
    const auto [longest, p99] = stalls;
    std::printf("%-44s longest %7.2f ms, 99%% under %6.2f ms (goal: under %.0f ms) %s\n", phase, longest, p99,
                kGoalMs, longest < kGoalMs ? "OK" : "OVER");
}

// Steps through every image once, each step waiting for its picture and the end of its cross-fade.
std::pair<double, double> stepThroughAll(NowPlayingFullView &view, StallMeter &meter, qint64 &largestBytes)
{
    meter.reset();
    for (qsizetype n = 0; n < view.gallery().size(); ++n) {
        bool applied = false;
        const auto connection =
            QObject::connect(&view, &NowPlayingFullView::imageApplied, [&applied] { applied = true; });
        view.nextImage();
        runUntil([&] { return applied && !view.isFading(); });
        QObject::disconnect(connection);
        if (view.currentImage())
            largestBytes = std::max(largestBytes, view.currentImage()->bytes());
    }
    return meter.longestAndP99();
}

} // namespace

int main(int argc, char **argv)
{
    // On a display when there is one (the stalls include the window system's), else offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    const QString library = prepareLibrary(count);
    AppSettings::shared()->setMusicLibraryPath(library);
    // No web: the lyrics look-up fails at once on a closed loopback port.
    Endpoints::setOverride(Endpoints::Service::Lrclib, QStringLiteral("http://127.0.0.1:9"));
    const QByteArray song = "file: " + kFolder.toUtf8() +
                            "/01.flac\nTitle: Song\nArtist: Artist\nAlbum: Album\n"
                            "Pos: 0\nId: 1\nOK\n";
    test::ScriptedPlayer player(song, song);
    player.script("state: pause\nplaylist: 1\nsong: 0\nelapsed: 10.0\nduration: 200.0\nOK\n");
    player.refresh();

    const QSize screen = QGuiApplication::primaryScreen()->size();
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    std::printf("screen: %d × %d at %.1f device pixels per point; %d images of %d × %d px\n", screen.width(),
                screen.height(), ratio, count, kSide, kSide);
    // The peak counts from here, not from making the images.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    const qint64 baseKiB = statusKiB("VmRSS:");

    StallMeter meter;
    // The same watch over an idle second: what the machine's own load adds to every gap.
    QElapsedTimer idle;
    idle.start();
    runUntil([&idle] { return idle.elapsed() >= 1000; });
    report("idle event loop, for comparison:", meter.longestAndP99());

    meter.reset();
    NowPlayingFullView view(player.model.get(), {});
    view.setCycleInterval(3600 * 1000); // the bench steps by itself
    view.resize(screen);
    view.show();
    runUntil([&view] { return view.gallery().size() > 0 && view.currentImage() && !view.isFading(); });
    report("opening, to the first image shown:", meter.longestAndP99());

    qint64 largestBytes = view.currentImage()->bytes();
    report("artwork mode, each image (sharp backdrop):", stepThroughAll(view, meter, largestBytes));
    meter.reset();
    view.setMode(NowPlayingFullView::FullScreenMode::Lyrics);
    runUntil([&view] { return !view.isFading(); });
    report("switch to lyrics mode:", meter.longestAndP99());
    report("lyrics mode, each image (blurred backdrop):", stepThroughAll(view, meter, largestBytes));

    const FullScreenImage &shown = *view.currentImage();
    std::printf("decoded image held: %.1f MB (sharp %d × %d, blurred %d × %d); largest: %.1f MB\n",
                double(shown.bytes()) / 1e6, shown.sharp.width(), shown.sharp.height(), shown.blurred.width(),
                shown.blurred.height(), double(largestBytes) / 1e6);
    std::printf("resident memory: %.1f MB above the start at the end, %.1f MB above it at the peak\n",
                double(statusKiB("VmRSS:") - baseKiB) / 1024, double(statusKiB("VmHWM:") - baseKiB) / 1024);
    return 0;
}
