#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// This machine's listening TCP sockets, as the kernel lists them in /proc/net/tcp and /proc/net/tcp6, and
// the processes that hold them (their open files in /proc/<pid>/fd, which are readable for this user's
// processes only). Every call reads /proc anew and blocks: call them off the GUI thread.
//
// A table has a header line, then one line a socket: "sl local_address rem_address st tx_queue:rx_queue
// tr:tm->when retrnsmt uid timeout inode …", where local_address is the address and the port in
// hexadecimal (the address as the kernel holds it in memory: 8 digits for IPv4, 32 for IPv6, each group of 8
// one 32-bit word in this machine's byte order; the port as a number) and st "0A" is a listening socket.
namespace ListeningSockets {

struct Socket {
    QHostAddress address; // the bound address; an IPv4 address written as IPv6 is its IPv4 address
    quint16 port = 0;
    quint64 inode = 0;
    uint uid = 0; // the owner's user id

    bool operator==(const Socket &) const = default;
};

// One spelling per address: an IPv4 address written as IPv6 (::ffff:a.b.c.d) is that IPv4 address, and the
// scope is dropped. (QHostAddress::toIPv4Address also takes "::" for 0.0.0.0, which is another socket.)
QHostAddress plain(QHostAddress address);

// The listening sockets of one table's text (either table); lines that do not read are passed over.
QList<Socket> parse(const QByteArray &table);
// Both tables of this machine.
QList<Socket> read();

// The socket that takes a connection to `address` and `port`: the one bound to that very address, else
// the one bound to every address of its family on that port (an IPv4 address also reaches an IPv6 socket
// bound to every address, which takes IPv4 unless it was made IPv6 only). Connecting to the unspecified
// address (0.0.0.0, ::) reaches this machine's loopback address of its family. None when none listens.
std::optional<Socket> accepting(const QList<Socket> &sockets, QHostAddress address, quint16 port);

// The inodes of the sockets among the open files of process `pid` ("socket:[<inode>]" links).
QSet<quint64> socketsOf(const QString &pid);
// For each of `inodes`, the processes that hold it, in increasing order, among those this user may look
// into; an inode that none of them holds has no entry.
QHash<quint64, QList<qint64>> holders(const QSet<quint64> &inodes);

} // namespace ListeningSockets
