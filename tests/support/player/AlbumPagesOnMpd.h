#pragma once

#include "core/ProgramFinder.h"
#include "player/ReleaseLookUps.h"
#include "services/MusicBrainzService.h"
#include "services/RequestSpacing.h"
#include "support/ServiceFixture.h"
#include "support/UseMpd.h"

#include <QTest>

#include <chrono>
#include <initializer_list>
#include <memory>

namespace test {

// The set-up of a test program for album pages over a real MPD, in initTestCase(): ffprobe at hand (the
// pages measure the files), MPD started for windows, the release look-ups installed with no spacing between
// MusicBrainz requests, and a stand-in web server for `services`. On a failure the test fails and the caller
// returns on QTest::currentTestFailed().
inline void startAlbumPagesOnMpd(std::unique_ptr<RealMpd> &mpd, std::unique_ptr<HttpFixture> &web,
                                 std::initializer_list<Endpoints::Service> services)
{
    QVERIFY2(ProgramFinder::ffprobePath(), "ffprobe must be installed");
    startMpdForWindows(mpd);
    if (QTest::currentTestFailed())
        return;
    ReleaseLookUps::install();
    MusicBrainzService::requestSpacing().setInterval(std::chrono::milliseconds(0));
    web = openServiceFixture(services);
}

} // namespace test
