/*
 * Builds a player state with its library already read, and looks albums up in it by id. The genre
 * look-up, the update wait and the tick interval are all set before the load, so the load runs
 * with them.
 */
#include "support/player/FixturePlayer.h"

#include "player/PlayerViewModel.h"
#include "support/FakeGenreLookup.h"

#include <QCoroTask>
#include <QTest>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace test {

std::unique_ptr<PlayerViewModel> loadedPlayer()
{
    auto player = std::make_unique<PlayerViewModel>();
    player->library()->setGenreLookup(std::make_shared<FakeGenreLookup>());
    player->library()->setUpdateWait({5s, 20ms});
    player->setTickInterval(100ms);
    QCoro::waitFor(player->loadLibrary());
    QTest::qVerify(!player->library()->albums().isEmpty(), "!player->library()->albums().isEmpty()",
                   "the fixture library is read", __FILE__, __LINE__);
    return player;
}

Album albumWithId(const PlayerViewModel &player, const QString &id)
{
    const QList<Album> albums = player.library()->albums();
    const auto found =
        std::find_if(albums.cbegin(), albums.cend(), [&](const Album &a) { return a.id == id; });
    // When no album has that id, a default-constructed Album comes back, so callers check its id
    // rather than a pointer.
    return found != albums.cend() ? *found : Album();
}

} // namespace test
