#pragma once

// The process's memory as the kernel reports it in /proc/self/status.

#include <QByteArray>
#include <QFile>

namespace bench {

// A field of /proc/self/status in KiB, such as "VmRSS:" (resident now) or "VmHWM:" (resident at the peak);
// -1 when it cannot be read.
inline qint64 statusKiB(const char *field)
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

// Starts the count of the resident peak (VmHWM) anew from what the process holds now, and gives that (its
// VmRSS, KiB): what came before no longer counts.
inline qint64 restartPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    return statusKiB("VmRSS:");
}

} // namespace bench
