// CPU cost of the visualizer's live path: the FIFO reader thread taking a real-time 44.1 kHz stereo
// stream from a named pipe, and a band view's work 30 times a second (the oscilloscope's block, the
// latest 2,048 samples, 64 band levels, smoothing and peaks, as SpectrumBands does it for the views;
// drawing is not counted).
// Usage: visualizer_feed [SECONDS]   (default 10)
// Prints: frames=<n> full_windows=<n> cpu_percent=<% of one core> (frames_thread=<%> reader=<%>)
//         ratio=<cpu / goal> load=<loadavg>  (goal: cpu_percent <= 0.5)
// frames_thread is the thread that plays the views' part (its 30 wake-ups a second included); reader
// is everything else but the writer, which is the FIFO reader's thread.
// The thread that plays MPD's part, writing the stream, is not counted.
#include "PrivateHome.h"
#include "audio/AudioSampleProvider.h"
#include "audio/SpectrumBands.h"
#include "core/AppSettings.h"
#include "core/MPDConfFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

constexpr double kGoalPercent = 0.5;

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Writes 10 ms of a 440 Hz stereo tone every 10 ms, as MPD's FIFO output does while playing.
void writeStream(const QByteArray &path, const std::atomic<bool> &stop)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC); // waits for the reader
    if (fd < 0)
        return;
    constexpr int framesPerChunk = 441;
    qint64 frame = 0;
    auto next = std::chrono::steady_clock::now();
    while (!stop) {
        qint16 chunk[framesPerChunk * 2];
        for (int i = 0; i < framesPerChunk; ++i, ++frame) {
            const auto value = qint16(12000 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100.0));
            chunk[2 * i] = chunk[2 * i + 1] = value;
        }
        if (::write(fd, chunk, sizeof chunk) < 0)
            break;
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    ::close(fd);
}

} // namespace

int main(int argc, char *argv[])
{
    const bench::PrivateHome home;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    const QString fifo = home.filePath(QStringLiteral("mpd.fifo"));
    ::mkfifo(fifo.toLocal8Bit().constData(), 0600);
    const QString conf = MPDConfFile::installedMPDConfPath();
    QDir().mkpath(QFileInfo(conf).absolutePath());
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral(
                   "music_directory \"%1\"\naudio_output {\n type \"fifo\"\n name \"V\"\n path \"%2\"\n}\n")
                   .arg(home.path(), fifo)
                   .toUtf8());
    file.close();
    AppSettings::shared()->setMpdHost(QStringLiteral("127.0.0.1"));

    std::atomic<bool> stop{false};
    std::thread writer(writeStream, fifo.toLocal8Bit(), std::cref(stop));
    clockid_t writerClock{};
    pthread_getcpuclockid(writer.native_handle(), &writerClock);

    AudioSampleProvider &feed = *AudioSampleProvider::shared();
    feed.start();
    SpectrumBands bands(64, /*holdsPeaks=*/true);
    bands.reset();
    QList<float> block;
    int frames = 0;
    int fullWindows = 0;
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double writerStart = cpuSeconds(writerClock);
    const double framesStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        feed.readSamplesInto(block); // the oscilloscope's frame
        bands.advance(feed);         // the spectrum's
        fullWindows += bands.samples().size() == 2048 && !block.isEmpty();
        ++frames;
        next += std::chrono::microseconds(1000000 / 30);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used =
        (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) - (cpuSeconds(writerClock) - writerStart);
    const double framesUsed = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - framesStart;
    stop = true; // the writer first: a pipe closed under it would end this program (SIGPIPE)
    writer.join();
    feed.stop();

    const double percent = 100.0 * used / wall;
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : "?";
    std::printf(
        "frames=%d full_windows=%d cpu_percent=%.3f (frames_thread=%.3f reader=%.3f) ratio=%.2f load=%s  "
        "(goal: cpu_percent <= %.1f)\n",
        frames, fullWindows, percent, 100.0 * framesUsed / wall, 100.0 * (used - framesUsed) / wall,
        percent / kGoalPercent, load.constData(), kGoalPercent);
    return fullWindows > frames / 2 ? 0 : 1;
}
