#pragma once

#include "player/NowPlayingPublisher.h"
#include "player/PlayStatistics.h"
#include "player/RunningWork.h"
#include "player/ServerAddresses.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class MPDClient;
class PlayerViewModel;
class RadioState;
class SampleRateMatcher;

// The player states of the program (one per main window) and what the program does once for all of them
// because of what their polls read. The application owns the one of the program (QuenlarkApp); a player
// state made without one (as tests make them) joins program(), made on first need as a child of the
// QCoreApplication.
//
// Membership, always told, never guessed: a player state enters when it starts polling and leaves when it
// stops, when it goes away, and when it reconnects (it enters again at once with its new server). A player
// state that reads MPD without having started (a reading asked of it directly) stands by: it takes part as
// a member that acts only where no started one can, until it goes away. Each reading tells whether the
// member reads (its last tick reached MPD) or not.
//
// Servers are told apart by ServerAddresses: two addresses are one server exactly when they reach one MPD.
// A member whose server is still being learned (a name's look-up, this machine's sockets) acts for no server
// until then; when a member's MPD answers again, this machine's sockets are read anew, and a member's server
// follows what they show.
//
// Who acts: among the members that may hold a role, those that read come first, then the started ones
// before those standing by; among the first of these, the holder keeps the role, and the program's role goes
// to current() (the window shown last) wherever it is among them. So a member whose ticks fail gives up its
// roles at its first failed tick to one that reads, and one that leaves gives up all at once. The roles:
// - for the program (programLead): the desktop's media entry and the target of its commands, the device's
//   sample rate, the visualizer's feed;
// - for each server (countsPlays): counting its plays;
// - for each server (continuesRadio): continuing its queue with radio when it ran out; the holder is the
//   one whose user last started radio (takeRadio) while it may hold the role.
//
// It owns what is done once: the media publication, the sample-rate matcher, the pending plays with the
// play watched on each server, the radio of each server (one RadioState that every started member on the
// server shows and switches; the first started member on a server brings its own, never another server's),
// and the tables of the jobs that every window asks for (RunningWork). The
// matcher and the pending plays live while any player state exists (from attach to detach); the next player
// state after the last starts them afresh (the pending plays are read from the disk again). The tables live
// as long as this object and as long as any work that uses them (a measurement on a pool that nobody waits
// for, a look-up woken as the program ends), which holds them too. GUI thread only.
class PlayerStates : public QObject {
    Q_OBJECT
public:
    explicit PlayerStates(QObject *parent = nullptr);
    ~PlayerStates() override;

    // The program's: the one given to actForProgram() while it exists, otherwise one made on first need as a
    // child of the QCoreApplication.
    static PlayerStates *program();
    // This object becomes program() while it exists.
    void actForProgram();

    // --- a player state's life: each call returns at once ---

    // The player state exists (its construction) and is gone (its destruction: it leaves too).
    void attach(PlayerViewModel *state);
    void detach(PlayerViewModel *state);
    // Polling started and stopped.
    void enter(PlayerViewModel *state);
    void leave(PlayerViewModel *state);
    // The player state changed its server: it gives up what it held on the old one, its radio too (it shows
    // radio off, with no seed); a member enters again with the new one.
    void changeServer(PlayerViewModel *state);
    // A tick of the player state reached MPD (`reads`) or failed.
    void noteReading(PlayerViewModel *state, bool reads);

    // The player state of the main window that appeared last; empty when none. Never keeps it alive.
    PlayerViewModel *current() const;
    void setCurrent(PlayerViewModel *state);

    // --- who acts ---

    PlayerViewModel *programLead() const;
    bool countsPlays(const PlayerViewModel *state) const;
    bool continuesRadio(const PlayerViewModel *state) const;
    // The user started radio in this player state: it continues its server's queue from now on.
    void takeRadio(PlayerViewModel *state);
    bool isMember(const PlayerViewModel *state) const;

    // --- what is done once ---

    // The sample-rate matcher of the program, switched through the program lead.
    std::shared_ptr<SampleRateMatcher> sampleRate();
    // The jobs that run once however many windows ask for them.
    const RunningWork &work() const { return m_work; }
    // The pending plays, with the play watched on each server.
    std::shared_ptr<PlayStatistics::PendingCounts> pendingPlays();
    // The server a client reaches (see ServerAddresses); none while its name is being looked up.
    std::optional<QString> serverOf(const MPDClient &client);
    // The same for an address kept as text ("host:port").
    std::optional<QString> serverOfText(const QString &server) { return m_addresses.keyOfText(server); }
    // Publishes what the player state shows to the desktop, when it acts for the program.
    void publishNowPlaying(PlayerViewModel *state, const QString &playState);
    // Hands the desktop's commands to the bridge (once per run): each goes to the program's lead when it
    // arrives, or to current() while there is none.
    void offerRemoteCommands();

Q_SIGNALS:
    void programLeadChanged();

private:
    struct Member {
        QPointer<PlayerViewModel> state;
        bool started = false;
        bool reads = false;
        std::optional<QString> server; // none while its name is being looked up
    };
    using Fit = std::function<bool(const Member &)>;

    Member *memberOf(const PlayerViewModel *state);
    const Member *memberOf(const PlayerViewModel *state) const;
    void join(PlayerViewModel *state, bool started);
    void drop(PlayerViewModel *state);
    void learnServers();
    std::optional<QString> serverOfMember(const PlayerViewModel *state) const;
    // Decides every role anew.
    void elect();
    PlayerViewModel *choose(PlayerViewModel *holder, PlayerViewModel *preferred, const Fit &fit) const;
    void shareRadios();

    ServerAddresses m_addresses;
    std::vector<Member> m_members; // in the order they joined
    QPointer<PlayerViewModel> m_current;
    QPointer<PlayerViewModel> m_programLead;
    QHash<QString, QPointer<PlayerViewModel>> m_counting;    // by server
    QHash<QString, QPointer<PlayerViewModel>> m_radioOwners; // by server
    QHash<QString, std::shared_ptr<RadioState>> m_radios;    // by server, while started members play on it

    int m_attached = 0;
    std::shared_ptr<SampleRateMatcher> m_sampleRate;
    std::shared_ptr<PlayStatistics::PendingCounts> m_pending;
    RunningWork m_work;
    NowPlayingPublisher m_publisher;
};
