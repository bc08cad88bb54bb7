#pragma once

#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

namespace test {

// A player state talking to a scripted MPD (FakeMpd): the test scripts what "status", "currentsong" and
// "playlistinfo" answer, runs refreshes, and reads the command lines the player sent. The server is the
// player's own, or one shared by several players.
class ScriptedPlayer {
public:
    // `song` and `queue` are what "currentsong" and "playlistinfo" answer when script() is given none.
    explicit ScriptedPlayer(QByteArray song = "OK\n", QByteArray queue = "OK\n");
    ScriptedPlayer(FakeMpd &shared, QByteArray song = "OK\n", QByteArray queue = "OK\n");

    // The status, current song and queue that the next refreshes read.
    void script(const QByteArray &status, const std::optional<QByteArray> &song = std::nullopt,
                const std::optional<QByteArray> &queue = std::nullopt);
    // One refresh, waited for.
    void refresh();
    // The command lines sent since the last call.
    QStringList newLines();

private:
    std::unique_ptr<FakeMpd> m_ownServer;

public:
    FakeMpd &fake;
    std::unique_ptr<PlayerViewModel> model;

private:
    QByteArray m_song;
    QByteArray m_queue;
    int m_seen = 0;
};

} // namespace test
