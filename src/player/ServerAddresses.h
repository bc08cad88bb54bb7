#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// Tells which MPD server an address reaches, whatever way it is spelled, as one key per server:
// - "localhost", a loopback address (127.0.0.1, ::1 …) and any address of this machine's own interfaces are
//   this machine: "local:<port>";
// - an address is its own server: "<address>:<port>", the address in Qt's canonical text (an IPv4 address
//   written as IPv6, ::ffff:a.b.c.d, is its IPv4 address);
// - a name is looked up (QHostInfo, in the background): it is this machine when one of its addresses is (as
//   this machine's own names' are), otherwise the server at the lowest of its addresses; a name that cannot
//   be looked up is its own server, "name:<name in lower case>:<port>";
// - a path (a host text that starts with "/" or "@") is a local socket, its own server whatever the port:
//   "socket:<path>".
//
// key() answers at once for everything but names; for a name it answers once the look-up has ended and
// starts one meanwhile, with `learned` when it ends. What was learned is kept for the run (an address that
// becomes this machine's later is not noticed). GUI thread only.
class ServerAddresses : public QObject {
    Q_OBJECT
public:
    explicit ServerAddresses(QObject *parent = nullptr);

    // The server that `host` and `port` reach; none while its name is being looked up.
    std::optional<QString> key(const QString &host, quint16 port);
    // The same for an address kept as one text, "host:port" (MPDClient::server()); a text without a port
    // is its own server.
    std::optional<QString> keyOfText(const QString &server);

Q_SIGNALS:
    // A name's look-up has ended: key() now answers for it.
    void learned();

private:
    void lookUp(const QString &name);

    // By host text in lower case, as learned: "local", an address, or empty for a name that cannot be
    // looked up. Reading the interfaces' addresses costs system calls: a host is placed once.
    QHash<QString, QString> m_places;
    QSet<QString> m_running; // names being looked up
};
