#include "audio/FIFOReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRetryOpenMs = 500;
constexpr int kReopenAfterEndMs = 100;
constexpr int kStalledMs = 500;
constexpr int kFrameBytes = 4;
// Calls closer together than this belong to one frame (frames come every 33 ms).
constexpr std::chrono::milliseconds kSameFrame{4};

// Opens a named pipe for reading without waiting for a writer; -1 when it cannot be opened or the
// path is anything but a pipe.
int openPipe(const QString &path)
{
    // On a disk file system every read of a pipe stamps its access time, a journal write thirty
    // times a second; the pipe's owner may open it without (O_NOATIME), anyone else cannot.
    const QByteArray name = path.toLocal8Bit();
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name.constData(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(name.constData(), flags);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Mono floats of the whole frames of `frames` into out, which has room for them.
void toMono(QByteArrayView frames, float *out)
{
    const qsizetype count = frames.size() / kFrameBytes;
    const char *bytes = frames.data();
    for (qsizetype i = 0; i < count; ++i) {
        const qint16 left = qFromLittleEndian<qint16>(bytes + i * kFrameBytes);
        const qint16 right = qFromLittleEndian<qint16>(bytes + i * kFrameBytes + 2);
        out[i] = float(int(left) + int(right)) * (1.0f / 65536.0f);
    }
}

} // namespace

FIFOReader::FIFOReader() : m_buffer(readSize, Qt::Uninitialized) {}

FIFOReader::~FIFOReader()
{
    stop();
}

void FIFOReader::start(const QString &path)
{
    if (isRunning() && path == m_path)
        return;
    stop();
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_path = path;
    m_stopping = false;
    m_failedOpens = 0;
    watchPath();
    m_thread = std::thread([this, path] { readLoop(path); });
}

void FIFOReader::watchPath()
{
    m_nativePath = QFile::encodeName(m_path);
    m_exists = kUnknown;
    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch < 0)
        return;
    // The pipe appears, goes or is renamed in its folder; a folder that goes or moves ends the watch.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    constexpr uint32_t events =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(m_watch, folder.constData(), events) < 0) {
        ::close(m_watch);
        m_watch = -1;
        return;
    }
    m_exists = ::access(m_nativePath.constData(), F_OK) == 0 ? kPresent : kAbsent; // after the watch began
}

void FIFOReader::takeWatchEvents()
{
    // Events name the file they concern; those of other files in the folder change nothing.
    const QByteArray fileName = QFile::encodeName(QFileInfo(m_path).fileName());
    alignas(inotify_event) char events[4096];
    bool watchEnded = false;
    bool pathChanged = false;
    for (;;) {
        const ssize_t got = ::read(m_watch, events, sizeof events);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            watchEnded |= (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) != 0;
            pathChanged |= event->len > 0 && fileName == event->name;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (watchEnded || m_exists == kUnknown)
        m_exists = kUnknown; // nothing watched any more: callers look for themselves
    else if (pathChanged)
        m_exists = ::access(m_nativePath.constData(), F_OK) == 0 ? kPresent : kAbsent;
}

std::optional<bool> FIFOReader::watchedPathExists() const
{
    const int exists = m_exists.load(std::memory_order_acquire);
    if (exists == kUnknown || !isRunning())
        return std::nullopt;
    return exists == kPresent;
}

void FIFOReader::stop()
{
    if (!isRunning())
        return;
    m_stopping = true;
    const char wake = 1;
    (void)!::write(m_wake[1], &wake, 1);
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
    m_exists = kUnknown;
}

QList<float> FIFOReader::samples() const
{
    QList<float> copy;
    readSamplesInto(copy);
    return copy;
}

QList<float> FIFOReader::accumulatedSamples() const
{
    QList<float> copy;
    readAccumulatedSamplesInto(copy);
    return copy;
}

void FIFOReader::readSamplesInto(QList<float> &into) const
{
    QMutexLocker locker(&m_lock);
    pull();
    copyLatest(m_latest, into);
}

void FIFOReader::readAccumulatedSamplesInto(QList<float> &into) const
{
    QMutexLocker locker(&m_lock);
    pull();
    copyLatest(m_filled, into);
}

void FIFOReader::copyLatest(qsizetype count, QList<float> &into) const
{
    into.resize(count);
    std::copy(m_window.cend() - count, m_window.cend(), into.begin());
}

QList<float> FIFOReader::monoSamples(QByteArrayView frames)
{
    QList<float> mono(frames.size() / kFrameBytes);
    toMono(frames, mono.data());
    return mono;
}

short FIFOReader::waitFor(int fd, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = -1;
        if (ms >= 0) {
            const auto rest =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            left = int(std::max<qint64>(rest.count(), 0));
        }
        // Only the stop signal and the folder's news are asked for; a pipe reports its hang-up (or an
        // error) unasked. A descriptor below 0 is left out.
        pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_watch, POLLIN, 0}, {fd, 0, 0}};
        const int ready = ::poll(fds, 3, left);
        if (ready < 0 && errno != EINTR)
            m_stopping = true; // poll itself is broken; nothing sensible is left to do
        if (fds[0].revents != 0)
            m_stopping = true;
        if (fds[1].revents != 0)
            takeWatchEvents();
        if (m_stopping || ready == 0)
            return 0;
        if (fds[2].revents != 0)
            return fds[2].revents;
        // Only the folder's news (or a signal): the wait goes on.
    }
}

void FIFOReader::pull() const
{
    if (m_fd < 0)
        return;
    // The views of one frame ask one after the other: the first of them reads for all.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPull < kSameFrame)
        return;
    m_lastPull = now;
    for (;;) {
        const qsizetype asked = readSize - m_pending;
        const ssize_t got = ::read(m_fd, m_buffer.data() + m_pending, size_t(asked));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            // No writer (MPD closed the pipe): the reader thread sees the hang-up and reopens.
            clearLocked();
            return;
        }
        if (got < 0) {
            // MPD keeps its FIFO open when it stops or pauses; a stream that stalls has stopped.
            if (now - m_lastData > std::chrono::milliseconds(kStalledMs))
                clearLocked();
            return;
        }
        m_lastData = now;
        const qsizetype total = m_pending + got;
        const qsizetype whole = total / kFrameBytes * kFrameBytes;
        if (whole > 0) {
            // Only the newest frames can reach the window.
            const qsizetype used = std::min(whole, bufferSize * kFrameBytes);
            m_latest = used / kFrameBytes;
            // The window keeps its size: the older samples move to the front, the fresh ones fill the end.
            float *window = m_window.data();
            std::memmove(window, window + m_latest, size_t(bufferSize - m_latest) * sizeof(float));
            toMono(QByteArrayView(m_buffer.constData() + whole - used, used), window + bufferSize - m_latest);
            m_filled = std::min(m_filled + m_latest, bufferSize);
        }
        m_pending = total - whole;
        std::memmove(m_buffer.data(), m_buffer.constData() + whole, size_t(m_pending));
        if (got < asked) // the pipe is empty now
            return;
    }
}

void FIFOReader::clearLocked() const
{
    m_filled = 0;
    m_latest = 0;
}

void FIFOReader::readLoop(const QString &path)
{
    int fd = -1;
    while (!m_stopping) {
        if (fd < 0) {
            fd = openPipe(path);
            if (fd < 0) {
                ++m_failedOpens;
                waitFor(-1, kRetryOpenMs);
                continue;
            }
            QMutexLocker locker(&m_lock);
            m_fd = fd;
            m_pending = 0;
            m_lastData = std::chrono::steady_clock::now();
        }
        // The samples are read by whoever asks for them; this thread waits for the writer to go.
        const short events = waitFor(fd, -1);
        if (m_stopping || events == 0)
            continue;
        {
            // The writer closed the pipe (or it failed): start over with a fresh open.
            QMutexLocker locker(&m_lock);
            ::close(fd);
            fd = m_fd = -1;
            clearLocked();
        }
        waitFor(-1, kReopenAfterEndMs);
    }
    if (fd >= 0) {
        QMutexLocker locker(&m_lock);
        ::close(fd);
        m_fd = -1;
    }
}
