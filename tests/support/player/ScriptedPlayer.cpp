/*
 * Wires a PlayerViewModel to a FakeMpd, either owned or shared, whose replies the test scripts;
 * the command lines the player sends are read back in slices.
 */
#include "support/player/ScriptedPlayer.h"

#include "support/UseMpd.h"

#include <QCoroTask>

namespace test {

ScriptedPlayer::ScriptedPlayer(QByteArray song, QByteArray queue)
    : m_ownServer(std::make_unique<FakeMpd>()), fake(*m_ownServer), m_song(std::move(song)),
      m_queue(std::move(queue))
{
    useMpd(fake);
    model = std::make_unique<PlayerViewModel>();
}

ScriptedPlayer::ScriptedPlayer(FakeMpd &shared, QByteArray song, QByteArray queue)
    : fake(shared), m_song(std::move(song)), m_queue(std::move(queue))
{
    useMpd(fake);
    model = std::make_unique<PlayerViewModel>();
}

void ScriptedPlayer::script(const QByteArray &status, const std::optional<QByteArray> &song,
                            const std::optional<QByteArray> &queue)
{
    fake.setReply(QStringLiteral("status"), status);
    // A song or queue left out falls back to the reply given at construction, so a test can change
    // only the status.
    fake.setReply(QStringLiteral("currentsong"), song.value_or(m_song));
    fake.setReply(QStringLiteral("playlistinfo"), queue.value_or(m_queue));
}

void ScriptedPlayer::refresh()
{
    QCoro::waitFor(model->refresh());
}

QStringList ScriptedPlayer::newLines()
{
    const QStringList all = fake.allLines();
    // Lines before m_seen were returned by earlier calls; m_seen then moves to the end, so the
    // next call starts after them.
    const QStringList fresh = all.mid(m_seen);
    m_seen = int(all.size());
    return fresh;
}

} // namespace test
