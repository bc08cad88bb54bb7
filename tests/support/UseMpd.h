#pragma once

#include "core/AppSettings.h"

namespace test {

// Points the shared settings at a test's server (a RealMpd or a FakeMpd): every player state made afterwards
// talks to it.
template <class Server>
void useMpd(const Server &server)
{
    AppSettings::shared()->setMpdHost(server.host());
    AppSettings::shared()->setMpdPort(server.port());
}

// The same for a window test: the server's music folder is the library path and the first-run set-up is
// done, so a window shows its library and no set-up sheet.
template <class Server>
void useMpdForWindows(const Server &server)
{
    useMpd(server);
    AppSettings::shared()->setMusicLibraryPath(server.musicDirectory());
    AppSettings::shared()->setHasCompletedSetup(true);
}

} // namespace test
