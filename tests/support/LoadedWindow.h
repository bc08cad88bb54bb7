#pragma once

#include "player/PlayerViewModel.h"
#include "support/RealMpd.h"
#include "support/UseMpd.h"
#include "support/player/FixturePlayer.h"
#include "ui/window/PlayerView.h"

#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace test {

// A view made over a player state (a window, a queue list …), shown at `size`. False when it was not shown.
template <class View> bool showViewOver(std::unique_ptr<View> &view, PlayerViewModel *vm, QSize size)
{
    view = std::make_unique<View>(vm);
    view->resize(size);
    view->show();
    return QTest::qWaitForWindowExposed(view.get());
}

// A player state that has loaded the fixture library's four albums from the settings' MPD, and a window over
// it shown at `size`. False when the library did not load whole or the window was not shown.
inline bool openLoadedWindow(std::unique_ptr<PlayerViewModel> &vm, std::unique_ptr<PlayerView> &view,
                             QSize size)
{
    vm = loadedPlayer();
    if (vm->library()->albums().size() != 4)
        return false;
    return showViewOver(view, vm.get(), size);
}

// A main window over a real MPD, for a test program whose MPD serves a library folder of its own: the folder
// and MPD last the whole program, the player state and its window one test.
struct WindowOverMpd {
    QTemporaryDir library;
    std::unique_ptr<RealMpd> mpd;
    std::unique_ptr<PlayerViewModel> vm;
    std::unique_ptr<PlayerView> view;

    // In initTestCase(), once the folder holds the library: MPD over it, set up for windows. On a failure
    // the test fails and the caller returns on QTest::currentTestFailed().
    void startMpd() { startMpdForWindows(mpd, {library.path(), {}}); }
    // In cleanup(): the window goes before the player state it shows.
    void closeWindow()
    {
        view.reset();
        vm.reset();
    }
};

} // namespace test
