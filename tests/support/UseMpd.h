#pragma once

#include "core/AppSettings.h"
#include "support/RealMpd.h"

#include <QTest>

#include <memory>

namespace test {

// Points the shared settings at a test's server (a RealMpd or a FakeMpd): every player state made afterwards
// talks to it.
template <class Server> void useMpd(const Server &server)
{
    AppSettings::shared()->setMpdHost(server.host());
    AppSettings::shared()->setMpdPort(server.port());
}

// Starts the test program's MPD (in initTestCase()) and points the settings at it. When it does not start,
// the test fails with MPD's reason; a caller that goes on using the server returns on
// QTest::currentTestFailed().
inline void startMpd(std::unique_ptr<RealMpd> &server, const RealMpd::Options &options = {})
{
    server = std::make_unique<RealMpd>(options);
    QVERIFY2(server->isRunning(), qPrintable(server->startError()));
    useMpd(*server);
}

// The same for a window test: the server's music folder is the library path and the first-run set-up is
// done, so a window shows its library and no set-up sheet.
template <class Server> void useMpdForWindows(const Server &server)
{
    useMpd(server);
    AppSettings::shared()->setMusicLibraryPath(server.musicDirectory());
    AppSettings::shared()->setHasCompletedSetup(true);
}

// startMpd() for a window test: the server's music folder is the library path and the first-run set-up is
// done. The same failure rule holds.
inline void startMpdForWindows(std::unique_ptr<RealMpd> &server, const RealMpd::Options &options = {})
{
    startMpd(server, options);
    if (!QTest::currentTestFailed())
        useMpdForWindows(*server);
}

} // namespace test
