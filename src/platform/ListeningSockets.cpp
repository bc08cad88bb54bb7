/*
 * Turns the kernel's TCP tables into Socket records, keeping listening lines only. It then picks
 * the socket that would take a connection to an address and port, and maps socket inodes to the
 * processes holding them through the /proc/<pid>/fd links. parse() skips the header line and any
 * line that does not read. Addresses are rebuilt by storing each parsed hexadecimal word in this
 * machine's memory order, which brings back the kernel's bytes.
 */
#include "platform/ListeningSockets.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace ListeningSockets {
namespace {

// Eight hex digits make one 32-bit word.
constexpr qsizetype kWordDigits = 8;

// One 32-bit word of the table: its bytes as the kernel holds them, in network order.
bool readWord(QByteArrayView digits, quint8 *bytes)
{
    bool ok = false;
    // For example, on a little-endian machine "0100007F" parses to 0x0100007F, and memcpy then
    // lays down the bytes 7F 00 00 01, which is 127.0.0.1.
    const quint32 word = QByteArray(digits.data(), digits.size()).toUInt(&ok, 16);
    if (ok)
        std::memcpy(bytes, &word, sizeof word);
    return ok;
}

std::optional<QHostAddress> readAddress(QByteArrayView digits)
{
    if (digits.size() == kWordDigits) {
        quint8 bytes[4];
        if (!readWord(digits, bytes))
            return std::nullopt;
        // The four bytes are put together most significant first, which is the order
        // QHostAddress's quint32 expects.
        return QHostAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 |
                            quint32(bytes[3]));
    }
    // Only 8 digits (IPv4) or 32 digits (IPv6) are accepted.
    if (digits.size() != 4 * kWordDigits)
        return std::nullopt;
    Q_IPV6ADDR bytes;
    for (qsizetype word = 0; word < 4; ++word) {
        if (!readWord(digits.sliced(word * kWordDigits, kWordDigits), bytes.c + word * 4))
            return std::nullopt;
    }
    // Passing the address through plain() turns a v4-mapped IPv6 address into its IPv4 address, as
    // Socket promises.
    return plain(QHostAddress(bytes));
}

std::optional<Socket> readLine(const QByteArray &line)
{
    // simplified() removes leading blanks and collapses runs of them. Fields can then be indexed
    // directly: 1 is the local address, 3 the state, 7 the uid and 9 the inode.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 10 || fields.at(3) != "0A")
        return std::nullopt;
    const QByteArray &local = fields.at(1);
    const qsizetype colon = local.indexOf(':');
    bool portOk = false;
    bool uidOk = false;
    bool inodeOk = false;
    const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
    const uint uid = fields.at(7).toUInt(&uidOk);
    const quint64 inode = fields.at(9).toULongLong(&inodeOk);
    // qMax keeps first() in range when there is no colon; that line is then rejected just below.
    const std::optional<QHostAddress> address = readAddress(QByteArrayView(local).first(qMax(colon, 0)));
    // The port is checked against 0xFFFF before it is narrowed to quint16.
    if (colon < 0 || !portOk || port > 0xFFFF || !uidOk || !inodeOk || !address)
        return std::nullopt;
    return Socket{*address, quint16(port), inode, uid};
}

std::optional<Socket> boundTo(const QList<Socket> &sockets, const QHostAddress &address, quint16 port)
{
    const auto found = std::find_if(sockets.cbegin(), sockets.cend(), [&](const Socket &socket) {
        return socket.port == port && socket.address == address;
    });
    return found == sockets.cend() ? std::nullopt : std::optional(*found);
}

} // namespace

QList<Socket> parse(const QByteArray &table)
{
    QList<Socket> sockets;
    const QList<QByteArray> lines = table.split('\n');
    // Starting at 1 skips the header line. The empty piece after the final newline has too few
    // fields and is dropped.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (const std::optional<Socket> socket = readLine(lines.at(n)))
            sockets.append(*socket);
    }
    return sockets;
}

QList<Socket> read()
{
    QList<Socket> sockets;
    // A table that cannot be opened is skipped, and the other one is still read.
    for (const QString &table : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(table);
        if (file.open(QIODevice::ReadOnly))
            sockets.append(parse(file.readAll()));
    }
    return sockets;
}

QHostAddress plain(QHostAddress address)
{
    // The scope is dropped first, so comparing addresses ignores it.
    address.setScopeId(QString());
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // A 12-byte prefix of ten zeros and then ff ff marks ::ffff:a.b.c.d; the last four bytes
    // become the IPv4 address.
    constexpr quint8 kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes.c, kMapped, sizeof kMapped) != 0)
        return address;
    return QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 |
                        quint32(bytes[15]));
}

std::optional<Socket> accepting(const QList<Socket> &sockets, QHostAddress address, quint16 port)
{
    // isIpv4 is taken after plain(), so a mapped address counts as IPv4.
    address = plain(address);
    const bool isIpv4 = address.protocol() == QAbstractSocket::IPv4Protocol;
    if (address == QHostAddress::AnyIPv4)
        address = QHostAddress::LocalHost;
    else if (address == QHostAddress::AnyIPv6)
        address = QHostAddress::LocalHostIPv6;
    if (std::optional<Socket> exact = boundTo(sockets, address, port))
        return exact;
    if (isIpv4) {
        if (std::optional<Socket> any = boundTo(sockets, QHostAddress(QHostAddress::AnyIPv4), port))
            return any;
    }
    // For both families, a socket bound to every IPv6 address is tried last.
    return boundTo(sockets, QHostAddress(QHostAddress::AnyIPv6), port);
}

QSet<quint64> socketsOf(const QString &pid)
{
    QSet<quint64> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed so that the fd links, whose "socket:[…]" targets are not files, are
    // listed at all.
    const QStringList names = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        char target[64];
        // readlink adds no terminating NUL. A failure (-1) gives an empty view, and a target cut
        // off at 64 bytes loses its ']'; either one is skipped.
        const ssize_t size =
            ::readlink(QFile::encodeName(descriptors.filePath(name)).constData(), target, sizeof target);
        const QByteArrayView link(target, size > 0 ? size : 0);
        if (!link.startsWith("socket:[") || !link.endsWith(']'))
            continue;
        bool ok = false;
        // sliced(8) removes "socket:[" and chopped(1) removes the closing ']'.
        const quint64 inode = link.sliced(8).chopped(1).toULongLong(&ok);
        if (ok)
            inodes.insert(inode);
    }
    return inodes;
}

QHash<quint64, QList<qint64>> holders(const QSet<quint64> &inodes)
{
    QHash<quint64, QList<qint64>> held;
    // An empty set spares the scan of every process.
    if (inodes.isEmpty())
        return held;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &process : processes) {
        bool ok = false;
        const qint64 pid = process.toLongLong(&ok);
        // Entries of /proc that are not numbers are not processes.
        if (!ok)
            continue;
        // A process whose fd folder cannot be read gives an empty set, so it holds nothing here.
        const QSet<quint64> open = socketsOf(process);
        for (const quint64 inode : open) {
            if (inodes.contains(inode))
                held[inode].append(pid);
        }
    }
    for (QList<qint64> &pids : held)
        std::sort(pids.begin(), pids.end());
    return held;
}

} // namespace ListeningSockets
