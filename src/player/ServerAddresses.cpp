/*
 * Turns host and port texts into server keys. keyAt sorts out paths, names, remote addresses and
 * addresses of this machine, and localKey settles the local ones from the listening sockets. What
 * is not yet known starts background work: a name look-up in lookUp, a `stats` in readStamp, or a
 * socket and holder reading in readSockets. That work fills m_names, m_stamps, m_sockets and
 * m_holders, then emits learned so callers ask again. readSockets repeats while review() was
 * called during a reading, and it drops what is kept for sockets no longer listening.
 */
#include "player/ServerAddresses.h"

#include "core/Text.h"
#include "core/WorkPool.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace {

using ListeningSockets::plain;
using ListeningSockets::Socket;

// keyOfText looks for the last one, so the colons of an IPv6 host stay in the host.
constexpr QChar kPortSeparator = u':';
// `uptime` counts whole seconds, and the two readings of one daemon are a moment apart.
constexpr qint64 kStartTolerance = 2;

bool isThisMachine(const QHostAddress &address)
{
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) ||
        address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    // Each call reads the interfaces anew; keyAt keeps the answer per address in m_thisMachine.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(),
                       [&](const QHostAddress &mine) { return plain(mine) == address; });
}

QString placeKey(const QString &place, quint16 port)
{
    return place + kPortSeparator + QString::number(port);
}

// "localhost" names this machine's loopback addresses, in an order that only its look-up tells.
bool isLocalhost(const QString &name)
{
    // Matches "localhost", its rooted form with the trailing dot, and any name under it, such as
    // "mpd.localhost".
    return name == QLatin1String("localhost") || name == QLatin1String("localhost.") ||
           name.endsWith(QLatin1String(".localhost"));
}

const QList<QHostAddress> &loopback()
{
    // IPv4 first, then IPv6. keyAt swaps the two to test whether order matters, and lookUp stores
    // them for a localhost look-up that found nothing.
    static const QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost),
                                               QHostAddress(QHostAddress::LocalHostIPv6)};
    return addresses;
}

bool isPath(const QString &host)
{
    // Such a host is never looked up and its port is left out of the key.
    return host.startsWith(u'/') || host.startsWith(u'@');
}

QCoro::Task<std::optional<ServerAddresses::DaemonStamp>> stampThroughStats(MPDClient client)
{
    // A failed reply, or an uptime that is missing or not a number, gives none. Example: uptime
    // 100 read at 1000 seconds gives started 900, and database is "<db_update>/<songs>".
    const MPDClient::Reply reply =
        co_await client.withCallLimit(std::chrono::seconds(5)).send(QStringLiteral("stats"));
    if (reply.failed())
        co_return std::nullopt;
    const MPDRecord stats = MPDClient::parseResponse(reply.lines);
    const std::optional<qint64> uptime = Text::toInt64(stats.value(QStringLiteral("uptime")));
    if (!uptime)
        co_return std::nullopt;
    co_return ServerAddresses::DaemonStamp{QDateTime::currentSecsSinceEpoch() - *uptime,
                                           stats.value(QStringLiteral("db_update")) + u'/' +
                                               stats.value(QStringLiteral("songs"))};
}

struct SocketReading {
    QList<Socket> sockets;
    // By socket inode, the processes holding it, for the shared sockets only.
    QHash<quint64, QList<qint64>> holders;
};

// The sockets, and the holders of those that share an asked port with another socket: only there can
// two sockets be one server or two.
SocketReading readMachine(const ServerAddresses::Machine &machine, const QSet<quint16> &ports)
{
    SocketReading reading{machine.sockets(), {}};
    QSet<quint64> shared;
    for (const Socket &socket : std::as_const(reading.sockets)) {
        if (!ports.contains(socket.port))
            continue;
        const bool another =
            std::any_of(reading.sockets.cbegin(), reading.sockets.cend(), [&](const Socket &other) {
                return other.port == socket.port && other.inode != socket.inode;
            });
        if (another)
            shared.insert(socket.inode);
    }
    // A socket alone on its port needs no comparison, so its holders are not read.
    reading.holders = machine.holders(shared);
    return reading;
}

} // namespace

ServerAddresses::Machine ServerAddresses::thisMachine()
{
    return {&ListeningSockets::read, &ListeningSockets::holders, &stampThroughStats};
}

ServerAddresses::ServerAddresses(QObject *parent) : ServerAddresses(thisMachine(), parent) {}

ServerAddresses::ServerAddresses(Machine machine, QObject *parent)
    : QObject(parent), m_machine(std::move(machine))
{
}

std::optional<QString> ServerAddresses::key(const QString &host, quint16 port)
{
    return keyAt(host, port, std::nullopt);
}

std::optional<QString> ServerAddresses::key(const MPDClient &client)
{
    return keyAt(client.host(), client.port(), client);
}

std::optional<QString> ServerAddresses::keyOfText(const QString &server)
{
    const qsizetype separator = server.lastIndexOf(kPortSeparator);
    bool isPort = false;
    // Without a separator, toUInt is not called and isPort stays false. Examples: "mpd.lan:6600"
    // goes to key("mpd.lan", 6600); "music" and "h:70000" become "text:music" and "text:h:70000".
    const uint port = separator < 0 ? 0 : server.mid(separator + 1).toUInt(&isPort);
    if (!isPort || port > 0xFFFF)
        return QStringLiteral("text:") + server;
    return key(server.left(separator), quint16(port));
}

std::optional<QString> ServerAddresses::keyAt(const QString &host, quint16 port,
                                              const std::optional<MPDClient> &client)
{
    if (isPath(host))
        return QStringLiteral("socket:") + host;
    // Spellings that differ only in case or outer spaces share one m_names entry.
    const QString name = host.trimmed().toLower();
    const std::optional<QList<QHostAddress>> addresses = addressesOf(name);
    if (!addresses && isLocalhost(name)) {
        // Until its look-up has ended, the answer stands where the order makes no difference.
        const std::optional<QString> first = localKey(loopback(), port, client);
        const std::optional<QString> second = localKey({loopback().at(1), loopback().at(0)}, port, client);
        return first == second ? first : std::nullopt;
    }
    // addressesOf has started a look-up; learned follows when it ends.
    if (!addresses)
        return std::nullopt;
    // An empty list is a name that failed to look up.
    if (addresses->isEmpty())
        return placeKey(QStringLiteral("name:") + name, port);
    QList<QHostAddress> local;
    for (const QHostAddress &address : *addresses) {
        auto known = m_thisMachine.constFind(address);
        if (known == m_thisMachine.cend())
            known = m_thisMachine.insert(address, isThisMachine(address));
        if (*known)
            local.append(address);
    }
    // One address of this machine is enough: the remote addresses are then ignored. The local ones
    // keep look-up order, the order a connection tries them.
    if (!local.isEmpty())
        return localKey(local, port, client);
    QStringList places;
    for (const QHostAddress &address : *addresses)
        places.append(address.toString());
    return placeKey(*std::min_element(places.cbegin(), places.cend()), port);
}

std::optional<QList<QHostAddress>> ServerAddresses::addressesOf(const QString &name)
{
    const QHostAddress address(name);
    // A literal address needs no look-up; plain() gives it the same form that lookUp stores.
    if (!address.isNull())
        return QList<QHostAddress>{plain(address)};
    const auto known = m_names.constFind(name);
    if (known != m_names.cend())
        return *known;
    lookUp(name);
    return std::nullopt;
}

void ServerAddresses::lookUp(const QString &name)
{
    // m_running keeps one look-up per name however many keys ask.
    if (m_running.contains(name))
        return;
    m_running.insert(name);
    QHostInfo::lookupHost(name, this, [this, name](const QHostInfo &info) {
        m_running.remove(name);
        QList<QHostAddress> addresses;
        // Addresses that plain() makes equal are kept once, in first-seen order.
        for (const QHostAddress &address : info.addresses()) {
            if (!addresses.contains(plain(address)))
                addresses.append(plain(address));
        }
        // A failed localhost look-up falls back to the loopback pair. Other failures are stored
        // empty. Nothing stored is dropped for the rest of the run.
        m_names.insert(name, addresses.isEmpty() && isLocalhost(name) ? loopback() : addresses);
        Q_EMIT learned();
    });
}

std::optional<QString> ServerAddresses::localKey(const QList<QHostAddress> &addresses, quint16 port,
                                                 const std::optional<MPDClient> &client)
{
    // The kernel's tables are a small read, taken at once for a port not asked about before; the holders of
    // sockets wait for the pool.
    if (!m_sockets || !m_ports.contains(port)) {
        m_ports.insert(port);
        // Only the socket list is read here. Holders wait for review(), which is why m_readPorts
        // can lag m_ports.
        m_sockets = m_machine.sockets();
    }
    std::optional<Socket> reached;
    for (const QHostAddress &address : addresses) {
        // The first address, in connection order, that a listening socket accepts.
        if ((reached = ListeningSockets::accepting(*m_sockets, address, port)))
            break;
    }
    if (!reached)
        return placeKey(QStringLiteral("local:") + addresses.constFirst().toString(), port);
    // The first client that reaches an inode stays; its password goes with that socket's `stats`.
    if (client && !m_reaching.contains(reached->inode))
        m_reaching.insert(reached->inode, *client);

    QString lowest = reached->address.toString();
    bool known = true;
    for (const Socket &other : std::as_const(*m_sockets)) {
        if (other.port != port || other.inode == reached->inode)
            continue;
        // Whether the other socket is held by the same processes is not known yet.
        if (!m_readPorts.contains(port)) {
            review();
            return std::nullopt;
        }
        const std::optional<bool> same = sameDaemon(*reached, other);
        known = known && same.has_value();
        if (same.value_or(false))
            lowest = std::min(lowest, other.address.toString());
    }
    // One undecided comparison makes the whole answer none, since a later stamp could still merge
    // the sockets.
    if (!known)
        return std::nullopt;
    return placeKey(QStringLiteral("local:") + lowest, port);
}

std::optional<bool> ServerAddresses::sameDaemon(const Socket &one, const Socket &other)
{
    const QList<qint64> heldOne = m_holders.value(one.inode);
    const QList<qint64> heldOther = m_holders.value(other.inode);
    // Holders seen on either side decide alone, as equal process lists. Seen on one side only, the
    // sockets count as different.
    if (!heldOne.isEmpty() || !heldOther.isEmpty())
        return heldOne == heldOther;
    if (one.uid != other.uid)
        return false;
    const auto stampOne = m_stamps.constFind(one.inode);
    const auto stampOther = m_stamps.constFind(other.inode);
    // Both stamps are requested together, so one learned can settle the pair.
    if (stampOne == m_stamps.cend() || stampOther == m_stamps.cend()) {
        stampOf(one);
        stampOf(other);
        return std::nullopt;
    }
    // A stamp that failed on either side means different daemons. Example: started 900 and 902
    // with one database match; 903 does not.
    return *stampOne && *stampOther && stampOne->value().database == stampOther->value().database &&
           qAbs(stampOne->value().started - stampOther->value().started) <= kStartTolerance;
}

// Reads the daemon's stamp through a client whose address reaches the socket, with that client's
// password, or through the bound address without one.
void ServerAddresses::stampOf(const Socket &socket)
{
    // At most one `stats` per inode, whether done or in flight.
    if (m_stamps.contains(socket.inode) || m_stamping.contains(socket.inode))
        return;
    m_stamping.insert(socket.inode);
    const auto reaching = m_reaching.constFind(socket.inode);
    // The task runs on without being awaited here; readStamp records its result.
    readStamp(socket.inode,
              reaching != m_reaching.cend() ? *reaching : MPDClient(socket.address.toString(), socket.port));
}

QCoro::Task<> ServerAddresses::readStamp(quint64 inode, MPDClient client)
{
    const QPointer<ServerAddresses> self(this);
    const std::optional<DaemonStamp> stamp = co_await m_machine.stamp(std::move(client));
    if (!self)
        co_return;
    m_stamping.remove(inode);
    // A none is stored too, so a failed `stats` is not retried while that socket still listens.
    m_stamps.insert(inode, stamp);
    Q_EMIT learned();
}

void ServerAddresses::review()
{
    // Nothing to read until some port of this machine has been asked about.
    if (m_ports.isEmpty())
        return;
    if (m_reading) {
        // A reading is under way: readSockets makes one more pass before it ends.
        m_readAgain = true;
        return;
    }
    readSockets();
}

QCoro::Task<> ServerAddresses::readSockets()
{
    const QPointer<ServerAddresses> self(this);
    do {
        m_reading = true;
        m_readAgain = false;
        // A snapshot: a port added during this pass is not in m_readPorts and is read on the next
        // pass.
        const QSet<quint16> ports = m_ports;
        QFuture<SocketReading> future = QtConcurrent::run(
            workPool(), [machine = m_machine, ports] { return readMachine(machine, ports); });
        const SocketReading reading = co_await future;
        if (!self)
            co_return;
        m_sockets = reading.sockets;
        m_holders = reading.holders;
        m_readPorts = ports;
        // What is known of sockets that are gone is of no use: a socket of the same inode is another one.
        QSet<quint64> listening;
        for (const Socket &socket : reading.sockets)
            listening.insert(socket.inode);
        // An inode can be reused by a later socket, so what was learned of a gone socket is
        // dropped.
        m_stamps.removeIf([&](const auto &stamp) { return !listening.contains(stamp.key()); });
        m_reaching.removeIf([&](const auto &reaching) { return !listening.contains(reaching.key()); });
    } while (m_readAgain);
    m_reading = false;
    // Emitted once, after the last pass.
    Q_EMIT learned();
}
