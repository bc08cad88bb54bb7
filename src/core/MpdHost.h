#pragma once

#include <QString>

// Whether the MPD a host setting names runs on this machine: the one place that reads a host text for
// it, so that the configuration file, the pid file, the FIFO and the service are taken for that
// server's only when it is here. Host texts are read as written: no trimming, so " localhost" is
// another machine.
namespace MpdHost {

// True for the loopback names "localhost" (in any letter case, as host names are), "127.0.0.1" and
// "::1", and for a local socket: a path ("/run/mpd/socket") or an abstract name ("@mpd"). An empty
// text names no host and is false.
bool isThisMachine(const QString &host);

// The settings' view of a typed host: only a text naming another machine is remote, so an empty field
// (nothing typed yet) is not.
bool isRemote(const QString &host);

// The narrower test the sample feed applies before it reads MPD's FIFO: the host written exactly
// "localhost" or "127.0.0.1". Any other spelling of this machine (another letter case, "::1", a socket)
// has the feed decode the playing file instead.
bool sharesFifo(const QString &host);

} // namespace MpdHost
