#pragma once

#include "player/PlayerViewModel.h"
#include "support/player/FixturePlayer.h"
#include "ui/window/PlayerView.h"

#include <QSize>
#include <QTest>

#include <memory>

namespace test {

// A player state that has loaded the fixture library's four albums from the settings' MPD, and a window over
// it shown at `size`. False when the library did not load whole or the window was not shown.
inline bool openLoadedWindow(std::unique_ptr<PlayerViewModel> &vm, std::unique_ptr<PlayerView> &view,
                             QSize size)
{
    vm = loadedPlayer();
    if (vm->library()->albums().size() != 4)
        return false;
    view = std::make_unique<PlayerView>(vm.get());
    view->resize(size);
    view->show();
    return QTest::qWaitForWindowExposed(view.get());
}

} // namespace test
