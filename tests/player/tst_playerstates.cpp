#include "core/AppSettings.h"
#include "player/PlayerStates.h"
#include "player/PlayerViewModel.h"
#include "player/ServerAddresses.h"
#include "support/TestEnvironment.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <memory>

namespace {

constexpr quint16 kPort = 6600;

// A player state of `states` whose client reaches `host` and `port`. It never polls: the tests tell the
// program-wide object what its polls would. It returns once the program knows which server that is.
std::unique_ptr<PlayerViewModel> stateOn(PlayerStates &states, const QString &host, quint16 port = kPort)
{
    AppSettings::shared()->setMpdHost(host);
    AppSettings::shared()->setMpdPort(port);
    auto state = std::make_unique<PlayerViewModel>(states);
    if (!QTest::qWaitFor([&] { return states.serverOf(state->mpd()).has_value(); }, 20000))
        qWarning("the server of %s:%u was never learned", qPrintable(host), port);
    return state;
}

// The key of a server, once what it needs has been learned.
QString serverKey(ServerAddresses &addresses, const QString &host, quint16 port)
{
    std::optional<QString> key = addresses.key(host, port);
    if (!key && QTest::qWaitFor([&] { return bool(key = addresses.key(host, port)); }, 20000))
        return *key;
    return key.value_or(QString());
}

using ListeningSockets::Socket;

// The listening sockets of a machine, with the processes that hold them (none: another user's, whose
// holders cannot be seen) and what each MPD's `stats` tells through its IPv4 and its IPv6 address.
struct FixtureSocket {
    Socket socket;
    QList<qint64> holders;
    std::optional<ServerAddresses::DaemonStamp> stamp;
};

constexpr uint kUser = 1000;
constexpr uint kOtherUser = 120;

// This machine's address on its network, other than loopback; empty when it has none.
QString lanAddress()
{
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : own) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

QList<FixtureSocket> fixtureSockets()
{
    const ServerAddresses::DaemonStamp early{1000, QStringLiteral("900/12")};
    const ServerAddresses::DaemonStamp late{5000, QStringLiteral("900/12")};
    const auto socket = [](const char *address, quint16 port, quint64 inode, uint uid = kUser) {
        return Socket{QHostAddress(QLatin1String(address)), port, inode, uid};
    };
    QList<FixtureSocket> sockets{
        // One MPD bound to every address, IPv4 and IPv6 apart, as MPD binds them.
        {socket("0.0.0.0", 6600, 1), {100}, {}},
        {socket("::", 6600, 2), {100}, {}},
        // One MPD listening on both loopback addresses.
        {socket("127.0.0.1", 6601, 3), {200}, {}},
        {socket("::1", 6601, 4), {200}, {}},
        // Two MPDs on one port, each on an address of its own.
        {socket("127.0.0.1", 6602, 5), {300}, {}},
        {socket("127.0.0.2", 6602, 6), {301}, {}},
        {socket("127.0.0.1", 6603, 7), {400}, {}},
        {socket("::1", 6603, 8), {401}, {}},
        // Another user's MPD on two sockets, and two of its MPDs started a while apart, and MPDs of two
        // users.
        {socket("127.0.0.1", 6605, 11, kOtherUser), {}, early},
        {socket("::1", 6605, 12, kOtherUser), {}, early},
        {socket("127.0.0.1", 6606, 13, kOtherUser), {}, early},
        {socket("::1", 6606, 14, kOtherUser), {}, late},
        {socket("127.0.0.1", 6607, 15, kOtherUser), {}, early},
        {socket("::1", 6607, 16, kOtherUser + 1), {}, early},
    };
    if (!lanAddress().isEmpty()) {
        sockets.append({socket("127.0.0.1", 6604, 9), {500}, {}});
        sockets.append({{QHostAddress(lanAddress()), 6604, 10, kUser}, {501}, {}});
    }
    return sockets;
}

ServerAddresses::Machine fixtureMachine()
{
    const QList<FixtureSocket> fixture = fixtureSockets();
    ServerAddresses::Machine machine;
    machine.sockets = [fixture] {
        QList<Socket> sockets;
        for (const FixtureSocket &entry : fixture)
            sockets.append(entry.socket);
        return sockets;
    };
    machine.holders = [fixture](const QSet<quint64> &inodes) {
        QHash<quint64, QList<qint64>> held;
        for (const FixtureSocket &entry : fixture) {
            if (inodes.contains(entry.socket.inode) && !entry.holders.isEmpty())
                held.insert(entry.socket.inode, entry.holders);
        }
        return held;
    };
    machine.stamp = [fixture](MPDClient client) -> QCoro::Task<std::optional<ServerAddresses::DaemonStamp>> {
        const QHostAddress address(client.host());
        for (const FixtureSocket &entry : fixture) {
            if (entry.socket.port == client.port() && entry.socket.address.protocol() == address.protocol())
                co_return entry.stamp;
        }
        co_return std::nullopt;
    };
    return machine;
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
    // Two addresses are one server exactly when they reach one MPD.
    void spellingsOfOneServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("otherHost");
        QTest::addColumn<int>("otherPort");
        QTest::addColumn<bool>("same");
        const QString lan = lanAddress();
        QTest::newRow("every address: 127.0.0.1 and localhost")
            << "127.0.0.1" << 6600 << "localhost" << 6600 << true;
        QTest::newRow("every address: 127.0.0.1 and ::1") << "127.0.0.1" << 6600 << "::1" << 6600 << true;
        QTest::newRow("every address: 0.0.0.0 and ::1") << "0.0.0.0" << 6600 << "::1" << 6600 << true;
        QTest::newRow("every address: :: and 127.0.0.2") << "::" << 6600 << "127.0.0.2" << 6600 << true;
        QTest::newRow("every address: a name in capitals") << "LocalHost" << 6600 << "::1" << 6600 << true;
        QTest::newRow("every address: an IPv4 address written as IPv6")
            << "::ffff:127.0.0.1" << 6600 << "127.0.0.1" << 6600 << true;
        QTest::newRow("every address: this machine's name")
            << QHostInfo::localHostName() << 6600 << "::1" << 6600 << true;
        if (!lan.isEmpty())
            QTest::newRow("every address: this machine's network address")
                << lan << 6600 << "127.0.0.1" << 6600 << true;
        QTest::newRow("one MPD on both loopback addresses") << "127.0.0.1" << 6601 << "::1" << 6601 << true;
        QTest::newRow("one MPD on both loopback addresses, by name")
            << "localhost" << 6601 << "::1" << 6601 << true;
        QTest::newRow("MPDs on 127.0.0.1 and 127.0.0.2")
            << "127.0.0.1" << 6602 << "127.0.0.2" << 6602 << false;
        QTest::newRow("MPDs on 127.0.0.1 and ::1") << "127.0.0.1" << 6603 << "::1" << 6603 << false;
        if (!lan.isEmpty())
            QTest::newRow("MPDs on 127.0.0.1 and the network address")
                << "127.0.0.1" << 6604 << lan << 6604 << false;
        QTest::newRow("another user's MPD on both loopback addresses")
            << "127.0.0.1" << 6605 << "::1" << 6605 << true;
        QTest::newRow("another user's MPDs, started apart") << "127.0.0.1" << 6606 << "::1" << 6606 << false;
        QTest::newRow("MPDs of two users") << "127.0.0.1" << 6607 << "::1" << 6607 << false;
        QTest::newRow("one machine, two ports") << "127.0.0.1" << 6600 << "127.0.0.1" << 6601 << false;
        QTest::newRow("nothing listens, two ports") << "127.0.0.1" << 6610 << "localhost" << 6611 << false;
        QTest::newRow("another machine") << "192.0.2.7" << 6600 << "localhost" << 6600 << false;
        QTest::newRow("another machine, spelled twice")
            << "192.0.2.7" << 6600 << " ::FFFF:192.0.2.7" << 6600 << true;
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
        ServerAddresses addresses(fixtureMachine());
        const QString key = serverKey(addresses, host, quint16(port));
        const QString other = serverKey(addresses, otherHost, quint16(otherPort));
        QVERIFY(!key.isEmpty() && !other.isEmpty());
        QCOMPARE(key == other, same);
        // As kept with a pending play: one text.
        QCOMPARE(addresses.keyOfText(host + u':' + QString::number(port)), key);
    }

    // The kernel's tables of TCP sockets, as /proc/net/tcp and /proc/net/tcp6 write them: the listening
    // ones are read, with the address in this machine's byte order.
    void listeningSocketsAreReadFromTheKernelsTables()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("the fixture tables are written as a little-endian machine writes them");
        const QByteArray tcp =
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
            "inode\n"
            "   0: 0100007F:19C8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 "
            "1 "
            "0000000000000000 100 0 0 10 0\n"
            "   1: 0100007F:19C8 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 4243 "
            "1 "
            "0000000000000000 20 4 30 10 -1\n"
            "   2: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 17 1 "
            "0000000000000000 100 0 0 10 0\n"
            "   3: 0100007Z:19C8 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 18 "
            "1\n";
        const QByteArray tcp6 =
            "  sl  local_address                         remote_address                        st tx_queue "
            "rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: 00000000000000000000000001000000:19C9 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000  1000        0 4343 1 0000000000000000 100 0 0 10 0\n"
            "   1: 0000000000000000FFFF00000100007F:19CA 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000  1000        0 4444 1 0000000000000000 100 0 0 10 0\n"
            "   2: 00000000000000000000000000000000:19C8 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000   120        0 4545 1 0000000000000000 100 0 0 10 0\n";
        const QList<Socket> expected4{{QHostAddress(QStringLiteral("127.0.0.1")), 6600, 4242, 1000},
                                      {QHostAddress(QStringLiteral("0.0.0.0")), 22, 17, 0}};
        const QList<Socket> expected6{{QHostAddress(QStringLiteral("::1")), 6601, 4343, 1000},
                                      {QHostAddress(QStringLiteral("127.0.0.1")), 6602, 4444, 1000},
                                      {QHostAddress(QStringLiteral("::")), 6600, 4545, 120}};
        QCOMPARE(ListeningSockets::parse(tcp), expected4);
        QCOMPARE(ListeningSockets::parse(tcp6), expected6);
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
        QTRY_VERIFY(states.serverOf(a->mpd()).has_value());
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
