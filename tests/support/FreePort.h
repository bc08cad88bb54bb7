#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace test {

// A loopback port that nothing listened on a moment ago, for a server a test starts itself.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace test
