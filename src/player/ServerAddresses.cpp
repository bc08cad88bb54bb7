#include "player/ServerAddresses.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>

namespace {

const QString kLocal = QStringLiteral("local");
constexpr QChar kPortSeparator = u':';

bool isThisMachine(const QHostAddress &address)
{
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(),
                       [&](const QHostAddress &mine) { return mine.isEqual(address); });
}

// "local", or the address in one spelling per address.
QString placeOf(QHostAddress address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        address = QHostAddress(ipv4);
    address.setScopeId(QString());
    return isThisMachine(address) ? kLocal : address.toString();
}

// "localhost" is never looked up: it always names this machine.
bool isLocalhost(const QString &name)
{
    return name == QLatin1String("localhost") || name == QLatin1String("localhost.") ||
           name.endsWith(QLatin1String(".localhost"));
}

QString keyAt(const QString &place, quint16 port)
{
    return place + kPortSeparator + QString::number(port);
}

} // namespace

ServerAddresses::ServerAddresses(QObject *parent) : QObject(parent) {}

std::optional<QString> ServerAddresses::key(const QString &host, quint16 port)
{
    if (host.startsWith(u'/') || host.startsWith(u'@'))
        return QStringLiteral("socket:") + host;
    const QString name = host.trimmed().toLower();
    auto known = m_places.constFind(name);
    if (known == m_places.cend()) {
        const QHostAddress address(name);
        if (address.isNull() && !isLocalhost(name)) {
            lookUp(name);
            return std::nullopt;
        }
        known = m_places.insert(name, address.isNull() ? kLocal : placeOf(address));
    }
    if (known->isEmpty())
        return keyAt(QStringLiteral("name:") + name, port);
    return keyAt(*known, port);
}

std::optional<QString> ServerAddresses::keyOfText(const QString &server)
{
    const qsizetype separator = server.lastIndexOf(kPortSeparator);
    bool isPort = false;
    const uint port = separator < 0 ? 0 : server.mid(separator + 1).toUInt(&isPort);
    if (!isPort || port > 0xFFFF)
        return QStringLiteral("text:") + server;
    return key(server.left(separator), quint16(port));
}

void ServerAddresses::lookUp(const QString &name)
{
    if (m_running.contains(name))
        return;
    m_running.insert(name);
    QHostInfo::lookupHost(name, this, [this, name](const QHostInfo &info) {
        m_running.remove(name);
        QStringList places;
        for (const QHostAddress &address : info.addresses())
            places.append(placeOf(address));
        std::sort(places.begin(), places.end());
        // This machine when any of them is, else the lowest address.
        m_places.insert(name, places.contains(kLocal) ? kLocal : places.value(0));
        Q_EMIT learned();
    });
}
