/*
 * Sends each line either to a replaceable sink or, by default, to standard output, with one mutex
 * serializing both.
 */
#include "core/Diagnostics.h"

#include <QMutex>

#include <cstdio>

namespace {
QMutex mutex;
std::function<void(const QString &)> sink;
} // namespace

void Diagnostics::write(const QString &line)
{
    // The lock is held during the sink call as well, so a sink must not write lines itself.
    QMutexLocker lock(&mutex);
    if (sink) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void Diagnostics::setSink(std::function<void(const QString &)> newSink)
{
    QMutexLocker lock(&mutex);
    sink = std::move(newSink);
}
