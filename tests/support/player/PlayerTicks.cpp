/*
 * Helpers that wait on the player's refreshes: one counts refreshFinished signals from the call
 * onwards, the other starts polling and waits until MPD is connected.
 */
#include "support/player/PlayerTicks.h"

#include "player/PlayerViewModel.h"

#include <QSignalSpy>
#include <QTest>

namespace test {

bool passTicks(PlayerViewModel &model, int count, int boundMs)
{
    QSignalSpy finished(&model, &PlayerViewModel::refreshFinished);
    return QTest::qWaitFor([&] { return finished.size() >= count; }, boundMs);
}

void startConnected(PlayerViewModel &model, std::chrono::milliseconds tick)
{
    model.setTickInterval(tick);
    model.start();
    QTRY_VERIFY(model.connection()->connected());
}

} // namespace test
