#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <span>
#include <thread>

// Reads the PCM stream that MPD's "fifo" output writes into a named pipe and keeps the latest audio
// for the visualizers as mono floats.
//
// Stream format: interleaved frames of two signed 16-bit little-endian samples (left, then right),
// 44,100 frames a second, no header. A frame becomes the float (L + R) / 65536, the mean of the two
// channels scaled to -1 … 1. A read that ends inside a frame keeps those bytes for the next read, so
// the frames that follow stay aligned.
//
// Between start() and stop() one thread of its own opens the pipe and reads it. It reads in large
// blocks: whatever the pipe holds (up to 64 KiB, a whole pipe's worth) in one read, then it rests for
// one visualizer frame (1/30 s) before the next, so it wakes about thirty times a second however
// small the writer's pieces are (the pipe holds over a third of a second of audio, so nothing is
// lost to the rest). Only the newest 2,048 frames of a read are converted. The thread never waits
// for a writer while opening and wakes at once when asked to stop, so stop() returns without delay
// and never blocks its caller. An open that fails (no pipe yet, or the path is not a pipe) is
// retried every 0.5 s. When the writer closes the pipe, both sample lists are cleared and the pipe
// is reopened after 0.1 s; they are cleared too when no data has come for 0.5 s, since MPD keeps the
// pipe open while stopped or paused.
//
// samples() is the block of the latest read (its newest 2,048 samples at most); accumulatedSamples()
// the latest 2,048 samples, oldest first. Both are guarded by one lock, held only to copy samples;
// any thread may read them. The read…Into() forms copy into the caller's list, which allocates
// nothing once that list has room.
class FIFOReader {
public:
    static constexpr qsizetype bufferSize = 2048;  // samples kept in accumulatedSamples()
    static constexpr qsizetype readSize = 65536;   // bytes asked for per read
    static constexpr int readIntervalMs = 1000 / 30; // the rest between two reads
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
    void readSamplesInto(QList<float> &into) const;
    void readAccumulatedSamplesInto(QList<float> &into) const;
    // How many opens of the path have failed since start() (a missing pipe, or a path that is no pipe).
    int failedOpens() const { return m_failedOpens; }

    // The mono samples of whole stereo s16le frames.
    static QList<float> monoSamples(QByteArrayView frames);
    // Appends fresh samples to window and drops the oldest beyond `limit`. Allocates nothing when the
    // window has room for `limit` samples and shares its data with no other list.
    static void appendLatest(QList<float> &window, std::span<const float> fresh, qsizetype limit = bufferSize);

private:
    void readLoop(const QString &path);
    // Waits up to `ms` for the stop signal (or, with fd >= 0, for fd to become readable or hang up).
    // Returns the poll events of fd, 0 on time-out; sets m_stopping when the stop signal came.
    short waitFor(int fd, int ms);
    void publish(std::span<const float> fresh);
    void clear();
    // The newest `count` samples of the window, into `into`; under the lock.
    void copyLatest(qsizetype count, QList<float> &into) const;

    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_failedOpens{0};
    int m_wake[2] = {-1, -1}; // a pipe whose write end wakes the reader thread

    mutable QMutex m_lock;
    QList<float> m_accumulated; // room for bufferSize samples, never shared
    qsizetype m_latest = 0;     // how many of its newest samples the latest read brought
};
