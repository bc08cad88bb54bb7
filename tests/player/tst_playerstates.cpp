#include "core/AppSettings.h"
#include "player/PlayerStates.h"
#include "player/PlayerViewModel.h"
#include "player/ServerAddresses.h"
#include "support/TestEnvironment.h"

#include <QHostInfo>

#include <memory>

namespace {

constexpr quint16 kPort = 6600;

// A player state of `states` whose client reaches `host` and `port`. It never polls: the tests tell the
// program-wide object what its polls would.
std::unique_ptr<PlayerViewModel> stateOn(PlayerStates &states, const QString &host, quint16 port = kPort)
{
    AppSettings::shared()->setMpdHost(host);
    AppSettings::shared()->setMpdPort(port);
    return std::make_unique<PlayerViewModel>(states);
}

// The key of a server, once its name (if any) has been looked up.
QString serverKey(ServerAddresses &addresses, const QString &host, quint16 port)
{
    std::optional<QString> key = addresses.key(host, port);
    if (!key && QTest::qWaitFor([&] { return bool(key = addresses.key(host, port)); }, 20000))
        return *key;
    return key.value_or(QString());
}

// Which of the player states does each job of the program and of the servers.
struct Roles {
    PlayerViewModel *program;
    QList<bool> counts;  // countsPlays, per player state in the order given
    QList<bool> refills; // continuesRadio, likewise

    bool operator==(const Roles &) const = default;
};

Roles rolesOf(const PlayerStates &states, const QList<PlayerViewModel *> &players)
{
    Roles roles{states.programLead(), {}, {}};
    for (PlayerViewModel *player : players) {
        roles.counts.append(states.countsPlays(player));
        roles.refills.append(states.continuesRadio(player));
    }
    return roles;
}

char *toString(const Roles &roles)
{
    QByteArray text = "program " + QByteArray::number(quintptr(roles.program), 16) + ", counts";
    for (const bool counts : roles.counts)
        text += counts ? " y" : " n";
    text += ", refills";
    for (const bool refills : roles.refills)
        text += refills ? " y" : " n";
    return qstrdup(text.constData());
}

} // namespace

// The program-wide rules of PlayerStates, driven without windows or polls.
class PlayerStatesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spellingsOfOneServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("otherHost");
        QTest::addColumn<int>("otherPort");
        QTest::addColumn<bool>("same");
        QTest::newRow("localhost and 127.0.0.1") << "localhost" << 6600 << "127.0.0.1" << 6600 << true;
        QTest::newRow("::1 and localhost") << "::1" << 6600 << "localhost" << 6600 << true;
        QTest::newRow("a name in capitals") << "LocalHost" << 6600 << "127.0.0.1" << 6600 << true;
        QTest::newRow("an IPv4 address written as IPv6")
            << "::ffff:127.0.0.1" << 6600 << "127.0.0.1" << 6600 << true;
        QTest::newRow("another loopback address") << "127.0.0.2" << 6600 << "::1" << 6600 << true;
        QTest::newRow("this machine's own name, looked up")
            << QHostInfo::localHostName() << 6600 << "localhost" << 6600 << true;
        QTest::newRow("one machine, two ports") << "127.0.0.1" << 6600 << "localhost" << 6601 << false;
        QTest::newRow("another machine") << "192.0.2.7" << 6600 << "localhost" << 6600 << false;
        QTest::newRow("another machine, spelled twice")
            << "192.0.2.7" << 6600 << " 192.0.2.7" << 6600 << true;
        QTest::newRow("a socket and this machine")
            << "/run/mpd/socket" << 6600 << "localhost" << 6600 << false;
        QTest::newRow("a socket whatever the port")
            << "/run/mpd/socket" << 6600 << "/run/mpd/socket" << 6601 << true;
    }
    void spellingsOfOneServer()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, otherHost);
        QFETCH(int, otherPort);
        QFETCH(bool, same);
        ServerAddresses addresses;
        const QString key = serverKey(addresses, host, quint16(port));
        const QString other = serverKey(addresses, otherHost, quint16(otherPort));
        QVERIFY(!key.isEmpty() && !other.isEmpty());
        QCOMPARE(key == other, same);
        // As kept with a pending play: one text.
        QCOMPARE(addresses.keyOfText(host + u':' + QString::number(port)), key);
    }

    // The first member that reads acts for the program and for its server; one that joins later waits; one
    // that leaves hands everything over at once.
    void aMemberThatLeavesHandsOverAtOnce()
    {
        PlayerStates states;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"));
        const auto b = stateOn(states, QStringLiteral("127.0.0.1"));
        const QList<PlayerViewModel *> both{a.get(), b.get()};
        states.enter(a.get());
        states.enter(b.get());
        states.noteReading(b.get(), true);
        states.noteReading(a.get(), true);
        QCOMPARE(rolesOf(states, both), (Roles{b.get(), {false, true}, {false, true}}));

        states.leave(b.get());
        QCOMPARE(rolesOf(states, both), (Roles{a.get(), {true, false}, {true, false}}));
        states.leave(a.get());
        QCOMPARE(rolesOf(states, both), (Roles{nullptr, {false, false}, {false, false}}));
    }

    // A member whose ticks fail gives up its roles at its first failed tick to one that reads, and does not
    // take them back when it reads again; while no member reads, the roles stay where they are.
    void aFailingReaderGivesWayToOneThatReads()
    {
        PlayerStates states;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"));
        const auto b = stateOn(states, QStringLiteral("localhost"));
        const QList<PlayerViewModel *> both{a.get(), b.get()};
        for (PlayerViewModel *player : both) {
            states.enter(player);
            states.noteReading(player, true);
        }
        states.noteReading(a.get(), false);
        QCOMPARE(rolesOf(states, both), (Roles{b.get(), {false, true}, {false, true}}));
        states.noteReading(a.get(), true);
        QCOMPARE(rolesOf(states, both), (Roles{b.get(), {false, true}, {false, true}}));
        states.noteReading(a.get(), false);
        states.noteReading(b.get(), false);
        QCOMPARE(rolesOf(states, both), (Roles{b.get(), {false, true}, {false, true}}));
    }

    // The window shown last acts for the program wherever it reads; it does not take a server's roles.
    void theWindowShownLastActsForTheProgramWhileItReads()
    {
        PlayerStates states;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"), 6600);
        const auto b = stateOn(states, QStringLiteral("127.0.0.1"), 6601);
        auto c = stateOn(states, QStringLiteral("127.0.0.1"), 6601);
        const QList<PlayerViewModel *> all{a.get(), b.get(), c.get()};
        for (PlayerViewModel *player : all) {
            states.enter(player);
            states.noteReading(player, true);
        }
        states.setCurrent(c.get());
        QCOMPARE(rolesOf(states, all), (Roles{c.get(), {true, true, false}, {true, true, false}}));
        states.noteReading(c.get(), false);
        QCOMPARE(states.programLead(), a.get());
        states.noteReading(c.get(), true);
        QCOMPARE(states.programLead(), c.get());
        // Going away is leaving.
        c.reset();
        QCOMPARE(states.current(), nullptr);
        QCOMPARE(states.programLead(), a.get());
    }

    // A member that changes its server gives up what it held on the old one at once, and takes part on the
    // new one as a newcomer.
    void aReconnectGivesUpTheOldServerAtOnce()
    {
        PlayerStates states;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"), 6600);
        const auto b = stateOn(states, QStringLiteral("127.0.0.1"), 6600);
        const auto c = stateOn(states, QStringLiteral("127.0.0.1"), 6601);
        const QList<PlayerViewModel *> all{a.get(), b.get(), c.get()};
        for (PlayerViewModel *player : all) {
            states.enter(player);
            states.noteReading(player, true);
        }
        states.takeRadio(a.get());
        QCOMPARE(rolesOf(states, all), (Roles{a.get(), {true, false, true}, {true, false, true}}));

        a->connection()->setClient(MPDClient(QStringLiteral("localhost"), 6601));
        states.changeServer(a.get());
        QCOMPARE(rolesOf(states, all), (Roles{b.get(), {false, true, true}, {false, true, true}}));
        states.noteReading(a.get(), true);
        QCOMPARE(rolesOf(states, all), (Roles{b.get(), {false, true, true}, {false, true, true}}));
        // Starting radio makes a member the one that continues its server's queue.
        states.takeRadio(a.get());
        QCOMPARE(rolesOf(states, all), (Roles{b.get(), {false, true, true}, {true, true, false}}));
    }

    // A player state that reads without having started stands by: it acts only where no started member
    // reads, and its radio stays its own.
    void aStateThatWasNotStartedStandsBy()
    {
        PlayerStates states;
        const auto started = stateOn(states, QStringLiteral("127.0.0.1"));
        const auto standing = stateOn(states, QStringLiteral("127.0.0.1"));
        const QList<PlayerViewModel *> both{started.get(), standing.get()};
        states.noteReading(standing.get(), true);
        QCOMPARE(rolesOf(states, both), (Roles{standing.get(), {false, true}, {false, true}}));
        states.enter(started.get());
        states.noteReading(started.get(), true);
        QCOMPARE(rolesOf(states, both), (Roles{started.get(), {true, false}, {true, false}}));
        started->radio()->setRadioEnabled(true);
        QVERIFY(!standing->radio()->radioEnabled());
    }

    // The started members of one server, however they spell it, show and switch one radio; one that leaves
    // keeps what it showed, on its own.
    void theMembersOfAServerShareItsRadio()
    {
        PlayerStates states;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"));
        const auto b = stateOn(states, QStringLiteral("localhost"));
        const auto other = stateOn(states, QStringLiteral("127.0.0.1"), kPort + 1);
        for (PlayerViewModel *player : {a.get(), b.get(), other.get()})
            states.enter(player);
        const RadioEngine::SeedContext seed{{QStringLiteral("rock")}, QStringLiteral("Seed"), {}, {}};
        QSignalSpy shown(b->radio(), &PlayerRadio::radioEnabledChanged);
        a->radio()->setRadioContext(seed);
        a->radio()->setRadioEnabled(true);
        QCOMPARE(shown.size(), 1);
        QVERIFY(b->radio()->radioEnabled());
        QCOMPARE(b->radio()->radioContext(), std::optional(seed));
        QVERIFY(!other->radio()->radioEnabled());

        states.leave(a.get());
        b->radio()->stop();
        QVERIFY(a->radio()->radioEnabled());
        QCOMPARE(a->radio()->radioContext(), std::optional(seed));
        // It joins again: the server's radio is the one it shows.
        states.enter(a.get());
        QVERIFY(!a->radio()->radioEnabled());
    }

    // What one window asks for while another's job of it runs (the playing file's measurement and waveform,
    // an album's genres, a song's lyrics) joins that job; the windows of another program do not.
    void thePlayerStatesOfAProgramShareItsRunningJobs()
    {
        PlayerStates states;
        PlayerStates elsewhere;
        const auto a = stateOn(states, QStringLiteral("127.0.0.1"));
        const auto b = stateOn(states, QStringLiteral("127.0.0.1"), kPort + 1);
        const auto other = stateOn(elsewhere, QStringLiteral("127.0.0.1"));
        const QString key = QStringLiteral("Night Songs");
        const auto shared = [&](auto table) {
            const auto leader = (a->work().*table).take(key);
            return !leader.joined() && (b->work().*table).take(key).joined() &&
                   !(other->work().*table).take(key).joined();
        };
        QVERIFY(shared(&RunningWork::measurements));
        QVERIFY(shared(&RunningWork::waveforms));
        QVERIFY(shared(&RunningWork::genres));
        QVERIFY(shared(&RunningWork::lyrics));
    }
};

QUENLARK_TEST_MAIN(PlayerStatesTest)
#include "tst_playerstates.moc"
