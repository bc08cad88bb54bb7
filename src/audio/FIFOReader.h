#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

// Reads the PCM stream that MPD's "fifo" output writes into a named pipe and keeps the latest audio
// for the visualizers as mono floats.
//
// Stream format: interleaved frames of two signed 16-bit little-endian samples (left, then right),
// 44,100 frames a second, no header. A frame becomes the float (L + R) / 65536, the mean of the two
// channels scaled to -1 … 1. A read that ends inside a frame keeps those bytes for the next read, so
// the frames that follow stay aligned.
//
// Between start() and stop() one thread of its own opens the pipe (never waiting for a writer) and
// watches it for the writer's hang-up; it sleeps while the stream flows. The samples are read when
// they are asked for: a call of the getters takes all the pipe holds in one non-blocking read (up to
// 64 KiB, a whole pipe's worth, more than a third of a second of audio), so views that ask once a
// frame read the pipe in large blocks, only while they ask, and no thread wakes for the audio in
// between. Calls within 4 ms of the one that read (the other views of the same frame) use what it
// read. Only the newest 2,048 frames of a read are converted. stop() wakes the thread at once and
// never blocks its caller. An open that fails (no pipe yet, or the path is not a pipe) is retried
// every 0.5 s. When the writer closes the pipe, both sample lists are cleared and the pipe is
// reopened after 0.1 s; they are cleared too when no data has come for 0.5 s, since MPD keeps the
// pipe open while stopped or paused. While it runs it also watches the pipe's folder (inotify), so
// that whether the pipe is there is known without a look-up on every frame (watchedPathExists()).
//
// samples() is the block of the latest read that brought audio (its newest 2,048 samples at most);
// accumulatedSamples() the latest 2,048 samples, oldest first. Everything is guarded by one lock,
// held for the read and the copy; any thread may call the getters, and none of them blocks. The
// read…Into() forms copy into the caller's list, which allocates nothing once that list has room.
class FIFOReader {
public:
    static constexpr qsizetype bufferSize = 2048; // samples kept in accumulatedSamples()
    static constexpr qsizetype readSize = 65536;  // bytes asked for per read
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
    // Whether a file is at path(), as this reader knows it without asking the file system: while it
    // runs it watches the path's folder. Nothing when it does not know.
    std::optional<bool> watchedPathExists() const;
    // How many opens of the path have failed since start() (a missing pipe, or a path that is no pipe).
    int failedOpens() const { return m_failedOpens; }

    // The mono samples of whole stereo s16le frames.
    static QList<float> monoSamples(QByteArrayView frames);

private:
    void readLoop(const QString &path);
    // Waits up to `ms` (-1: without end) for the stop signal or, with fd >= 0, for fd to hang up or
    // fail. Returns the poll events of fd, 0 on time-out; sets m_stopping when the stop signal came.
    // News of the path's folder is taken on the way.
    short waitFor(int fd, int ms);
    // Starts watching the path's folder and notes whether the path exists.
    void watchPath();
    // On the reader thread: takes the folder's news and notes again whether the path exists.
    void takeWatchEvents();
    // Under the lock: takes what the pipe holds into the window.
    void pull() const;
    void clearLocked() const;
    // Under the lock: the newest `count` samples of the window, into `into`.
    void copyLatest(qsizetype count, QList<float> &into) const;

    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_failedOpens{0};
    int m_wake[2] = {-1, -1}; // a pipe whose write end wakes the reader thread
    int m_watch = -1;         // the inotify descriptor watching the path's folder
    QByteArray m_nativePath;
    static constexpr int kUnknown = -1, kAbsent = 0, kPresent = 1;
    std::atomic<int> m_exists{kUnknown}; // whether the path exists, while watched

    // Guarded by m_lock. The getters read the pipe, so what they change is mutable.
    mutable QMutex m_lock;
    mutable int m_fd = -1; // opened and closed by the thread, read by the getters
    mutable QByteArray m_buffer;
    mutable qsizetype m_pending = 0; // bytes of an incomplete frame at the buffer's start
    mutable std::chrono::steady_clock::time_point m_lastData;
    mutable std::chrono::steady_clock::time_point m_lastPull;
    // The newest samples sit at the end of m_window, oldest first: the last m_filled are the
    // accumulated ones, the last m_latest of those came with the latest read that brought audio.
    mutable std::array<float, bufferSize> m_window{};
    mutable qsizetype m_filled = 0;
    mutable qsizetype m_latest = 0;
};
