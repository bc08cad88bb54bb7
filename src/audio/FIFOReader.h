#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

// Reads the PCM stream that MPD's "fifo" output writes into a named pipe and keeps the latest audio
// for the visualizers as mono floats.
//
// Stream format: interleaved frames of two signed 16-bit little-endian samples (left, then right),
// 44,100 frames a second, no header. A frame becomes the float (L + R) / 65536, the mean of the two
// channels scaled to -1 … 1. A read that ends inside a frame keeps those bytes for the next read, so
// the frames that follow stay aligned.
//
// Between start() and stop() one thread of its own opens the pipe and reads it in blocks of up to
// 8,192 bytes (2,048 frames, about 46 ms). It never waits for a writer while opening and wakes at
// once when asked to stop, so stop() returns without delay and never blocks its caller. An open
// that fails (no pipe yet, or the path is not a pipe) is retried every 0.5 s. When the writer closes
// the pipe, both sample lists are cleared and the pipe is reopened after 0.1 s; they are cleared too
// when no data has come for 0.5 s, since MPD keeps the pipe open while stopped or paused.
//
// samples() is the block of the latest read; accumulatedSamples() the latest 2,048 samples, oldest
// first. Both are guarded by one lock, held only to copy a list; any thread may read them.
class FIFOReader {
public:
    static constexpr qsizetype bufferSize = 2048;  // samples kept in accumulatedSamples()
    static constexpr qsizetype readSize = 8192;    // bytes asked for per read
    static constexpr int sampleRate = 44100;

    FIFOReader();
    ~FIFOReader(); // stops the thread
    FIFOReader(const FIFOReader &) = delete;
    FIFOReader &operator=(const FIFOReader &) = delete;

    // Starts reading the pipe at path; reading another path stops the current thread first.
    // Does nothing when it already reads that path.
    void start(const QString &path);
    // Stops the thread and closes the pipe. The sample lists keep their contents.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    QString path() const { return m_path; }

    QList<float> samples() const;
    QList<float> accumulatedSamples() const;
    // How many opens of the path have failed since start() (a missing pipe, or a path that is no pipe).
    int failedOpens() const { return m_failedOpens; }

    // The mono samples of whole stereo s16le frames.
    static QList<float> monoSamples(QByteArrayView frames);
    // Appends fresh samples to window and drops the oldest beyond `limit`.
    static void appendLatest(QList<float> &window, const QList<float> &fresh, qsizetype limit = bufferSize);

private:
    void readLoop(const QString &path);
    // Waits up to `ms` for the stop signal (or, with fd >= 0, for fd to become readable or hang up).
    // Returns the poll events of fd, 0 on time-out; sets m_stopping when the stop signal came.
    short waitFor(int fd, int ms);
    void publish(const QList<float> &fresh);
    void clear();

    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_failedOpens{0};
    int m_wake[2] = {-1, -1}; // a pipe whose write end wakes the reader thread

    mutable QMutex m_lock;
    QList<float> m_samples;
    QList<float> m_accumulated;
};
