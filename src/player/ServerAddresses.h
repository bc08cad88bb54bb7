#pragma once

#include "core/MPDClient.h"
#include "platform/ListeningSockets.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Tells which MPD server an address reaches, whatever way it is spelled, as one key per server: two
// addresses have one key exactly when they reach the same MPD.
// - A path (a host text that starts with "/" or "@") is a local socket, its own server whatever the port:
//   "socket:<path>".
// - A name is looked up (QHostInfo, in the background) into the addresses a connection tries, in order; a
//   name that cannot be looked up is its own server, "name:<name in lower case>:<port>".
// - Addresses of another machine: the server at the lowest of them, "<address>:<port>" (Qt's canonical
//   text; an IPv4 address written as IPv6 is its IPv4 address).
// - Addresses of this machine (a loopback address, an address of its interfaces, the unspecified address,
//   which Linux connects to loopback): the connection goes to the first of them where a socket takes it
//   (ListeningSockets::accepting). Sockets are one server when they are one socket, or when they are held
//   by the same processes (one MPD listening on 127.0.0.1 and ::1, or on 0.0.0.0 and ::). When no process
//   holding either can be seen (an MPD of another user), they are one server when the kernel names the same
//   owner and MPD's `stats`, read through each, tells the same start (within two seconds: `uptime` counts
//   whole seconds) and the same database (`db_update`, `songs`); `stats` goes with the password of the
//   client whose address reaches that socket, never another's. A server is "local:<lowest bound address of
//   its sockets on the port>:<port>"; where no socket listens, "local:<the first address>:<port>".
//
// key() answers at once for what is known; otherwise it answers none and starts what is missing (a name's
// look-up, the holders of sockets that share a port, a `stats`), with `learned` when that has ended. The
// kernel's tables of sockets are read at once for a port not asked about before (a small read); "localhost"
// answers before its look-up has ended where the order of its addresses makes no difference. Names, and
// whether an address is this machine's, are kept for the run; this machine's sockets are read again on
// review() (an MPD started, stopped or moved), and a key may change then. GUI thread only; the holders and
// the tables of a review are read on the pool.
class ServerAddresses : public QObject {
    Q_OBJECT
public:
    // What MPD's `stats` tells of the daemon behind a socket.
    struct DaemonStamp {
        qint64 started = 0; // seconds since the epoch: now less `uptime`
        QString database;   // `db_update` and `songs`

        bool operator==(const DaemonStamp &) const = default;
    };
    // How this machine is read: its listening sockets (called at once or on the pool), who holds them (on
    // the pool), and the stamp of a daemon (none when it does not tell). Tests hand in their own.
    struct Machine {
        std::function<QList<ListeningSockets::Socket>()> sockets;
        std::function<QHash<quint64, QList<qint64>>(const QSet<quint64> &)> holders;
        std::function<QCoro::Task<std::optional<DaemonStamp>>(MPDClient)> stamp;
    };
    static Machine thisMachine();

    explicit ServerAddresses(QObject *parent = nullptr);
    explicit ServerAddresses(Machine machine, QObject *parent = nullptr);

    // The server that `host` and `port` reach; none while something it needs is being learned.
    std::optional<QString> key(const QString &host, quint16 port);
    // The same for a client's address; a `stats` needed goes through that client (its password).
    std::optional<QString> key(const MPDClient &client);
    // The same for an address kept as one text, "host:port" (MPDClient::server()); a text without a port
    // is its own server.
    std::optional<QString> keyOfText(const QString &server);

    // Reads this machine's sockets again, when any address of this machine was asked about; `learned`
    // follows.
    void review();

Q_SIGNALS:
    // Something that key() waited for has been learned: it may answer otherwise now.
    void learned();

private:
    std::optional<QString> keyAt(const QString &host, quint16 port, const std::optional<MPDClient> &client);
    std::optional<QList<QHostAddress>> addressesOf(const QString &name);
    void lookUp(const QString &name);
    std::optional<QString> localKey(const QList<QHostAddress> &addresses, quint16 port,
                                    const std::optional<MPDClient> &client);
    std::optional<bool> sameDaemon(const ListeningSockets::Socket &one,
                                   const ListeningSockets::Socket &other);
    void stampOf(const ListeningSockets::Socket &socket);
    QCoro::Task<> readSockets();
    QCoro::Task<> readStamp(quint64 inode, MPDClient client);

    Machine m_machine;
    // By host text in lower case, as looked up: the addresses in the order a connection tries them, empty
    // for a name that cannot be looked up.
    QHash<QString, QList<QHostAddress>> m_names;
    QSet<QString> m_running; // names being looked up
    // Whether an address is this machine's, as first found: reading the interfaces' addresses costs system
    // calls, and the keys are asked at every tick.
    QHash<QHostAddress, bool> m_thisMachine;

    QSet<quint16> m_ports;     // the ports of this machine asked about
    QSet<quint16> m_readPorts; // those whose sockets' holders were read by the last review
    std::optional<QList<ListeningSockets::Socket>> m_sockets; // none until first read
    QHash<quint64, QList<qint64>> m_holders;                  // by socket inode, where seen
    QHash<quint64, std::optional<DaemonStamp>> m_stamps;      // by socket inode, once read
    QHash<quint64, MPDClient> m_reaching;                     // by socket inode: a client that reaches it
    QSet<quint64> m_stamping;
    bool m_reading = false;
    bool m_readAgain = false;
};
