/*
 * Sorts host texts into this machine, remote, or sharing MPD's FIFO, comparing them as written.
 */
#include "core/MpdHost.h"

namespace MpdHost {

bool isThisMachine(const QString &host)
{
    // A leading "/" or "@" names a local socket.
    if (host.startsWith(u'/') || host.startsWith(u'@'))
        return true;
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

bool isRemote(const QString &host)
{
    return !host.isEmpty() && !isThisMachine(host);
}

bool sharesFifo(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

} // namespace MpdHost
