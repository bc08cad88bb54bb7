#include "core/MpdHost.h"
#include "support/TestEnvironment.h"

// How each reading of a host setting answers; the three differ on purpose, and one table shows where.
struct HostRow {
    QString host;
    bool thisMachine = false;
    bool remote = false;
    bool fifo = false;
};
Q_DECLARE_METATYPE(HostRow)

class MpdHostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readings_data()
    {
        QTest::addColumn<HostRow>("row");
        QTest::newRow("localhost") << HostRow{QStringLiteral("localhost"), true, false, true};
        QTest::newRow("IPv4 loopback") << HostRow{QStringLiteral("127.0.0.1"), true, false, true};
        // Letter case matters only for the FIFO reading: "LocalHost" is this machine but does not
        // share the FIFO.
        QTest::newRow("name in another case") << HostRow{QStringLiteral("LocalHost"), true, false, false};
        QTest::newRow("IPv6 loopback") << HostRow{QStringLiteral("::1"), true, false, false};
        QTest::newRow("socket path") << HostRow{QStringLiteral("/run/mpd/socket"), true, false, false};
        QTest::newRow("abstract socket") << HostRow{QStringLiteral("@mpd"), true, false, false};
        // The host is not trimmed: a leading space turns a local name into a remote one.
        QTest::newRow("leading space") << HostRow{QStringLiteral(" localhost"), false, true, false};
        QTest::newRow("another machine") << HostRow{QStringLiteral("192.168.1.20"), false, true, false};
        QTest::newRow("another name") << HostRow{QStringLiteral("music-server.lan"), false, true, false};
        // An empty host is none of the three.
        QTest::newRow("empty") << HostRow{QString(), false, false, false};
    }
    void readings()
    {
        QFETCH(HostRow, row);
        QCOMPARE(MpdHost::isThisMachine(row.host), row.thisMachine);
        QCOMPARE(MpdHost::isRemote(row.host), row.remote);
        QCOMPARE(MpdHost::sharesFifo(row.host), row.fifo);
    }
};

QUENLARK_TEST_MAIN(MpdHostTest)
#include "tst_mpdhost.moc"
