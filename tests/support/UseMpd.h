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

} // namespace test
