/*
 * Keeps the member player states, each with whether it started, whether its last tick read MPD and
 * which server it reaches, and after any change that can move a role calls elect(). elect() picks
 * each server's play counter and radio owner, makes the started members of each server show one
 * RadioState, and picks the program lead, preferring current(). Members arrive through enter() or
 * a first noteReading(), leave through leave(), detach() or changeServer(), and have their servers
 * re-read when ServerAddresses learns more. The matcher and pending counts are made on first
 * request and dropped when the attached count falls to zero.
 */
#include "player/PlayerStates.h"

#include "player/PlayQueue.h"
#include "player/PlayerConnection.h"
#include "player/PlayerRadio.h"
#include "player/PlayerViewModel.h"
#include "player/RadioState.h"

#include "audio/SampleRateMatcher.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Where the program's object is found: the application's while it exists.
QPointer<PlayerStates> &programStates()
{
    // A QPointer goes null when its object is destroyed, so program() then looks for or makes
    // another.
    static QPointer<PlayerStates> states;
    return states;
}

// Members that read come first, then started ones before those standing by.
int rankOf(bool reads, bool started)
{
    // Lower wins: reads and started 0, reads and standing by 1, started without reading 2, neither
    // 3.
    return (reads ? 0 : 2) + (started ? 0 : 1);
}

// An already finished task, returned by the matcher's callbacks while there is no lead.
QCoro::Task<> nothingToDo()
{
    co_return;
}

} // namespace

PlayerStates::PlayerStates(QObject *parent) : QObject(parent)
{
    connect(&m_addresses, &ServerAddresses::learned, this, &PlayerStates::learnServers);
}

PlayerStates::~PlayerStates() = default;

PlayerStates *PlayerStates::program()
{
    // Order: the object held, then the application's first direct PlayerStates child, then a new
    // one parented to the application, or to nothing when no application exists.
    QPointer<PlayerStates> &states = programStates();
    if (states)
        return states;
    QCoreApplication *application = QCoreApplication::instance();
    states =
        application ? application->findChild<PlayerStates *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!states)
        states = new PlayerStates(application);
    return states;
}

void PlayerStates::actForProgram()
{
    programStates() = this;
}

// --- a player state's life ---

void PlayerStates::attach(PlayerViewModel *)
{
    // Only counts; membership begins with enter() or noteReading().
    ++m_attached;
}

void PlayerStates::detach(PlayerViewModel *state)
{
    drop(state);
    // The last detach resets the shared matcher and pending counts, so the next attach reads them
    // afresh.
    if (--m_attached > 0)
        return;
    m_sampleRate.reset();
    m_pending.reset();
}

void PlayerStates::enter(PlayerViewModel *state)
{
    // A member standing by since a reading becomes started in place, keeping its `reads`.
    if (Member *member = memberOf(state)) {
        member->started = true;
        elect();
        return;
    }
    join(state, true);
}

void PlayerStates::leave(PlayerViewModel *state)
{
    drop(state);
    // Needed after drop(): shareRadios() only visits members, so it would leave the departed state
    // showing its server's shared radio.
    state->radio()->follow(nullptr);
}

void PlayerStates::changeServer(PlayerViewModel *state)
{
    const Member *member = memberOf(state);
    if (!member)
        return;
    // Read before drop(), which erases the member.
    const bool started = member->started;
    drop(state);
    // It leaves its old server's radio, and brings none to the new one.
    state->radio()->follow(std::make_shared<RadioState>());
    join(state, started);
}

void PlayerStates::noteReading(PlayerViewModel *state, bool reads)
{
    Member *member = memberOf(state);
    if (!member) {
        // A state that reads without entering joins standing by.
        join(state, false);
        member = memberOf(state);
    } else if (member->reads == reads) {
        return; // nothing that decides a role changed
    }
    member->reads = reads;
    // An MPD of this machine that answers now may have started, stopped or moved since its sockets were
    // read.
    if (reads)
        m_addresses.review();
    elect();
}

PlayerViewModel *PlayerStates::current() const
{
    return m_current;
}

void PlayerStates::setCurrent(PlayerViewModel *state)
{
    m_current = state;
    elect();
}

void PlayerStates::join(PlayerViewModel *state, bool started)
{
    // The server may still be none while ServerAddresses learns it; such a member holds no server
    // role.
    m_members.push_back({state, started, false, serverOf(state->mpd())});
    elect();
}

void PlayerStates::drop(PlayerViewModel *state)
{
    // Also removes members whose player state is already destroyed; elect() runs only when
    // something was removed.
    const auto gone = std::remove_if(m_members.begin(), m_members.end(), [&](const Member &member) {
        return !member.state || member.state == state;
    });
    if (gone == m_members.end())
        return;
    m_members.erase(gone, m_members.end());
    elect();
}

void PlayerStates::learnServers()
{
    for (Member &member : m_members) {
        if (member.state)
            member.server = serverOf(member.state->mpd());
    }
    elect();
}

PlayerStates::Member *PlayerStates::memberOf(const PlayerViewModel *state)
{
    const auto found = std::find_if(m_members.begin(), m_members.end(),
                                    [&](const Member &member) { return member.state == state; });
    return found == m_members.end() ? nullptr : &*found;
}

const PlayerStates::Member *PlayerStates::memberOf(const PlayerViewModel *state) const
{
    return const_cast<PlayerStates *>(this)->memberOf(state);
}

bool PlayerStates::isMember(const PlayerViewModel *state) const
{
    return memberOf(state) != nullptr;
}

std::optional<QString> PlayerStates::serverOfMember(const PlayerViewModel *state) const
{
    const Member *member = memberOf(state);
    return member ? member->server : std::nullopt;
}

// --- who acts ---

PlayerViewModel *PlayerStates::choose(PlayerViewModel *holder, PlayerViewModel *preferred,
                                      const Fit &fit) const
{
    // With no fitting member best stays at the maximum, nothing matches and nullptr is returned.
    int best = std::numeric_limits<int>::max();
    for (const Member &member : m_members) {
        if (member.state && fit(member))
            best = std::min(best, rankOf(member.reads, member.started));
    }
    const auto isBest = [&](const PlayerViewModel *state) {
        const Member *member = state ? memberOf(state) : nullptr;
        return member && fit(*member) && rankOf(member->reads, member->started) == best;
    };
    // Among the best rank: preferred first, then the holder, then the earliest joined. A holder of
    // rank 1 loses to a member of rank 0.
    if (isBest(preferred))
        return preferred;
    if (isBest(holder))
        return holder;
    for (const Member &member : m_members) {
        if (isBest(member.state))
            return member.state;
    }
    return nullptr;
}

void PlayerStates::elect()
{
    QSet<QString> servers;
    for (const Member &member : m_members) {
        if (member.state && member.server)
            servers.insert(*member.server);
    }
    QHash<QString, QPointer<PlayerViewModel>> counting;
    QHash<QString, QPointer<PlayerViewModel>> radioOwners;
    for (const QString &server : std::as_const(servers)) {
        const Fit onServer = [&server](const Member &member) { return member.server == server; };
        // Both roles use the same fit and rank; they differ only by holder, which takeRadio() can
        // set. Servers without a member disappear from both tables.
        counting.insert(server, choose(m_counting.value(server), nullptr, onServer));
        radioOwners.insert(server, choose(m_radioOwners.value(server), nullptr, onServer));
    }
    m_counting = std::move(counting);
    m_radioOwners = std::move(radioOwners);
    shareRadios();

    PlayerViewModel *lead = choose(m_programLead, m_current, [](const Member &) { return true; });
    // An unchanged lead emits nothing and publishes nothing.
    if (lead == m_programLead)
        return;
    m_programLead = lead;
    // The entry shows at once what the new lead read last; its following readings keep it up to date.
    if (lead && memberOf(lead)->reads)
        publishNowPlaying(lead, lead->nowPlaying()->state());
    Q_EMIT programLeadChanged();
}

PlayerViewModel *PlayerStates::programLead() const
{
    return m_programLead;
}

bool PlayerStates::countsPlays(const PlayerViewModel *state) const
{
    const std::optional<QString> server = serverOfMember(state);
    return server && m_counting.value(*server) == state;
}

bool PlayerStates::continuesRadio(const PlayerViewModel *state) const
{
    const std::optional<QString> server = serverOfMember(state);
    return server && m_radioOwners.value(*server) == state;
}

void PlayerStates::takeRadio(PlayerViewModel *state)
{
    const std::optional<QString> server = serverOfMember(state);
    if (!server)
        return;
    m_radioOwners.insert(*server, state);
    elect();
}

// The started members of a server show its one radio; the others keep their own.
void PlayerStates::shareRadios()
{
    QHash<QString, std::shared_ptr<RadioState>> radios;
    for (const Member &member : m_members) {
        if (!member.state || !member.started || !member.server)
            continue;
        // Rebuilt on each call; the first started member of a server in join order decides its
        // radio.
        std::shared_ptr<RadioState> &radio = radios[*member.server];
        if (!radio)
            radio = m_radios.value(*member.server);
        // The first window on a server brings its own radio along, never another server's.
        if (!radio &&
            std::find(m_radios.cbegin(), m_radios.cend(), member.state->radio()->state()) == m_radios.cend())
            radio = member.state->radio()->state();
        if (!radio)
            radio = std::make_shared<RadioState>();
        member.state->radio()->follow(radio);
    }
    for (const Member &member : m_members) {
        // Members not started or without a server that still show a shared radio get one of their
        // own again.
        if (member.state && (!member.started || !member.server) &&
            std::find(radios.cbegin(), radios.cend(), member.state->radio()->state()) != radios.cend())
            member.state->radio()->follow(nullptr);
    }
    // Servers with no started member drop their shared RadioState here.
    m_radios = std::move(radios);
}

// --- what is done once ---

std::shared_ptr<SampleRateMatcher> PlayerStates::sampleRate()
{
    if (m_sampleRate)
        return m_sampleRate;
    // One device, one rate: switched through the player state that acts for the program.
    const QPointer<PlayerStates> self(this);
    const auto lead = [self]() -> PlayerViewModel * { return self ? self->programLead() : nullptr; };
    // Each callback finds the lead at call time, so the device is switched through whoever leads
    // now.
    m_sampleRate = std::make_shared<SampleRateMatcher>(SampleRateMatcher::Player{
        [lead] { return lead() ? lead()->connection()->audioOutputs() : QList<MPDClient::AudioOutput>(); },
        [lead](const QString &command) {
            return lead() ? lead()->queue()->sendIgnoringErrors(command) : nothingToDo();
        },
        [lead] { return lead() ? lead()->connection()->refreshOutputs() : nothingToDo(); },
    });
    return m_sampleRate;
}

std::shared_ptr<PlayStatistics::PendingCounts> PlayerStates::pendingPlays()
{
    // Read once from disk per run of attached player states; detach() resets it.
    if (!m_pending)
        m_pending = PlayStatistics::readPendingCounts();
    return m_pending;
}

std::optional<QString> PlayerStates::serverOf(const MPDClient &client)
{
    return m_addresses.key(client);
}

void PlayerStates::publishNowPlaying(PlayerViewModel *state, const QString &playState)
{
    // Calls from a state that does not lead are ignored.
    if (state == m_programLead)
        m_publisher.publish(*state->nowPlaying(), *state->library(), playState);
}

void PlayerStates::offerRemoteCommands()
{
    // The target is found on every command, not once when the commands are offered.
    NowPlayingPublisher::setUpRemoteCommands<PlayerViewModel>([]() -> PlayerViewModel * {
        const PlayerStates *states = program();
        return states->programLead() ? states->programLead() : states->current();
    });
}
