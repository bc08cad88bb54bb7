#include "audio/FIFOReader.h"

#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int kRetryOpenMs = 500;
constexpr int kReopenAfterEndMs = 100;
constexpr int kStalledMs = 500;
constexpr int kFrameBytes = 4;

// Opens a named pipe for reading without waiting for a writer; -1 when it cannot be opened or the
// path is anything but a pipe.
int openPipe(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

FIFOReader::FIFOReader()
{
    m_accumulated.reserve(bufferSize);
}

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
    m_thread = std::thread([this, path] { readLoop(path); });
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
    copyLatest(m_latest, into);
}

void FIFOReader::readAccumulatedSamplesInto(QList<float> &into) const
{
    QMutexLocker locker(&m_lock);
    copyLatest(m_accumulated.size(), into);
}

void FIFOReader::copyLatest(qsizetype count, QList<float> &into) const
{
    into.resize(count);
    std::copy(m_accumulated.cend() - count, m_accumulated.cend(), into.begin());
}

QList<float> FIFOReader::monoSamples(QByteArrayView frames)
{
    QList<float> mono(frames.size() / kFrameBytes);
    toMono(frames, mono.data());
    return mono;
}

void FIFOReader::appendLatest(QList<float> &window, std::span<const float> fresh, qsizetype limit)
{
    const auto count = qsizetype(fresh.size());
    if (count >= limit) {
        window.resize(limit);
        std::copy(fresh.end() - limit, fresh.end(), window.begin());
        return;
    }
    // Keep the newest of the old samples at the front, then add the fresh ones behind them.
    const qsizetype kept = std::min(window.size(), limit - count);
    if (kept < window.size()) {
        std::copy(window.cend() - kept, window.cend(), window.begin());
        window.resize(kept);
    }
    window.resize(kept + count);
    std::copy(fresh.begin(), fresh.end(), window.begin() + kept);
}

short FIFOReader::waitFor(int fd, int ms)
{
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(fds, fd >= 0 ? 2 : 1, ms);
    if (ready < 0 && errno != EINTR)
        m_stopping = true; // poll itself is broken; nothing sensible is left to do
    if (fds[0].revents != 0)
        m_stopping = true;
    return ready > 0 && fd >= 0 ? fds[1].revents : 0;
}

void FIFOReader::publish(std::span<const float> fresh)
{
    QMutexLocker locker(&m_lock);
    appendLatest(m_accumulated, fresh);
    m_latest = qsizetype(fresh.size());
}

void FIFOReader::clear()
{
    QMutexLocker locker(&m_lock);
    m_accumulated.resize(0); // keeps its room
    m_latest = 0;
}

void FIFOReader::readLoop(const QString &path)
{
    QByteArray buffer(readSize, Qt::Uninitialized);
    std::vector<float> mono(static_cast<size_t>(bufferSize));
    qsizetype pending = 0; // bytes of an incomplete frame, kept for the next read so frames stay aligned
    int fd = -1;
    while (!m_stopping) {
        if (fd < 0) {
            fd = openPipe(path);
            pending = 0;
            if (fd < 0) {
                ++m_failedOpens;
                waitFor(-1, kRetryOpenMs);
                continue;
            }
        }
        const short events = waitFor(fd, kStalledMs);
        if (m_stopping)
            continue;
        if (events == 0) {
            // MPD keeps its FIFO open when it stops or pauses; a stream that stalls has stopped.
            clear();
            continue;
        }
        const ssize_t got = (events & POLLIN) ? ::read(fd, buffer.data() + pending, readSize - pending) : 0;
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0) {
            // The writer closed the pipe (or reading failed): start over with a fresh open.
            ::close(fd);
            fd = -1;
            clear();
            waitFor(-1, kReopenAfterEndMs);
            continue;
        }
        const qsizetype total = pending + got;
        const qsizetype whole = total / kFrameBytes * kFrameBytes;
        if (whole > 0) {
            // Only the newest frames can reach the window.
            const qsizetype used = std::min(whole, bufferSize * kFrameBytes);
            toMono(QByteArrayView(buffer.constData() + whole - used, used), mono.data());
            publish(std::span<const float>(mono.data(), size_t(used / kFrameBytes)));
        }
        pending = total - whole;
        std::memmove(buffer.data(), buffer.constData() + whole, size_t(pending));
        // Let the pipe fill for a frame's time, so that the next read takes all of it at once.
        waitFor(-1, readIntervalMs);
    }
    if (fd >= 0)
        ::close(fd);
}
