#include "core/MPDClient.h"
#include "support/EndlessMpd.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"

using namespace std::chrono_literals;
using Kind = MPDClient::Failure::Kind;

namespace {

// A reply's lines up to `size` bytes: lines of a tag MPD might send, each with its line feed.
QByteArray taggedLines(qsizetype size)
{
    const QByteArray line = "Title: " + QByteArray(1000, 'x') + '\n';
    QByteArray bytes;
    while (bytes.size() + line.size() <= size)
        bytes += line;
    return bytes;
}

struct Call {
    MPDClient::Failure failure;
    bool failed = false;
};

// Runs one command, decoded or raw, and gives its failure.
Call callOnce(const MPDClient &client, bool raw)
{
    const QString command = QStringLiteral("listallinfo");
    const MPDClient::Outcome outcome = raw ? MPDClient::Outcome(QCoro::waitFor(client.sendRaw(command)))
                                           : MPDClient::Outcome(QCoro::waitFor(client.send(command)));
    return Call{outcome.failure.value_or(MPDClient::Failure{}), outcome.failed()};
}

} // namespace

class MpdBoundsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A reply that never ends fails the call as soon as it passes a bound; the client hangs up, so the server
    // cannot have sent much more than the bound.
    void endlessReplyFailsAtItsBound_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<qint64>("bound");
        const QByteArray noLineFeed(64 * 1024, 'x');
        for (const bool raw : {false, true}) {
            const char *how = raw ? "raw" : "decoded";
            QTest::addRow("a line without end, %s", how)
                << noLineFeed << raw << qint64(MPDClient::kLongestLine);
            QTest::addRow("lines without an end line, %s", how)
                << taggedLines(64 * 1024) << raw << qint64(MPDClient::kLargestReply);
        }
    }
    void endlessReplyFailsAtItsBound()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(bool, raw);
        QFETCH(qint64, bound);
        test::EndlessMpd server(chunk);
        const Call call = callOnce(MPDClient(server.host(), server.port()), raw);
        QVERIFY(call.failed);
        QCOMPARE(call.failure.kind, Kind::Protocol);
        QVERIFY2(call.failure.message.contains(QStringLiteral("MiB")), qPrintable(call.failure.message));
        QTRY_COMPARE(server.hangUps(), 1);
        // What the kernel's buffers held beyond what the client read is all the server got rid of.
        QVERIFY2(server.bytesSent() < bound + 16 * 1024 * 1024,
                 qPrintable(QString::number(server.bytesSent())));
    }

    void linesAndRepliesUpToTheBoundsAreRead_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("accepted");
        const QByteArray longest = "Title: " + QByteArray(MPDClient::kLongestLine - 7, 'x');
        QTest::newRow("a line of the longest length") << longest + '\n' << true;
        QTest::newRow("a line one byte longer") << longest + "x\n" << false;
        const QByteArray shortLines = taggedLines(100 * 1024);
        QTest::newRow("the longest line between short ones")
            << shortLines + longest + '\n' + shortLines << true;
        QTest::newRow("one byte longer between short ones")
            << shortLines + longest + "x\n" + shortLines << false;
        // With its "OK" line, exactly the largest reply.
        QByteArray largest = taggedLines(MPDClient::kLargestReply - 3 - 100);
        largest += "Title: " + QByteArray(MPDClient::kLargestReply - 3 - largest.size() - 8, 'y') + '\n';
        QTest::newRow("a reply of the largest size") << largest << true;
        QTest::newRow("a reply one byte larger") << largest.chopped(1) + "y\n" << false;
    }
    void linesAndRepliesUpToTheBoundsAreRead()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, accepted);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("listallinfo"), lines + "OK\n");
        const MPDClient client(fake.host(), fake.port());
        for (const bool raw : {false, true}) {
            const Call call = callOnce(client, raw);
            QCOMPARE(call.failed, !accepted);
            if (!accepted)
                QCOMPARE(call.failure.kind, Kind::Protocol);
        }
    }

    // A server that sends a line every so often never lets the read limit pass; the call's own limit ends it.
    void tricklingServerFailsAtTheCallLimit()
    {
        test::EndlessMpd server("file: a.flac\n", 50ms);
        const MPDClient client = MPDClient(server.host(), server.port(), {5s, 15s}).withCallLimit(700ms);
        for (const bool raw : {false, true}) {
            const Call call = callOnce(client, raw);
            QVERIFY(call.failed);
            QCOMPARE(call.failure.kind, Kind::TimedOut);
            QCOMPARE(call.failure.message, QStringLiteral("MPD did not complete its reply within 0.7 s"));
        }
        QTRY_COMPARE(server.hangUps(), 2);
    }

    // A client given a smaller reply limit (for readings that repeat every second) reads a reply up to it and
    // fails a larger one as it fails one past the largest reply; the limit only ever shrinks.
    void replyLimitBoundsEachReply_data()
    {
        QTest::addColumn<bool>("raw");
        QTest::newRow("decoded") << false;
        QTest::newRow("raw") << true;
    }
    void replyLimitBoundsEachReply()
    {
        QFETCH(bool, raw);
        const qsizetype limit = 64 * 1024;
        // With its "OK" line, exactly the limit.
        QByteArray largest = taggedLines(limit - 3 - 100);
        largest += "Title: " + QByteArray(limit - 3 - largest.size() - 8, 'y') + '\n';
        test::FakeMpd fake;
        const MPDClient client = MPDClient(fake.host(), fake.port()).withReplyLimit(limit);
        QCOMPARE(client.replyLimit(), limit);
        QCOMPARE(client.withReplyLimit(MPDClient::kLargestReply).replyLimit(), limit);
        QCOMPARE(MPDClient(fake.host(), fake.port()).replyLimit(), MPDClient::kLargestReply);

        fake.setReply(QStringLiteral("listallinfo"), largest + "OK\n");
        QVERIFY(!callOnce(client, raw).failed);
        fake.setReply(QStringLiteral("listallinfo"), largest.chopped(1) + "y\nOK\n");
        const Call call = callOnce(client, raw);
        QVERIFY(call.failed);
        QCOMPARE(call.failure.kind, Kind::Protocol);
        QVERIFY2(call.failure.message.contains(QStringLiteral("64 KiB")), qPrintable(call.failure.message));
        // The same reply is no listing's limit.
        QVERIFY(!callOnce(MPDClient(fake.host(), fake.port()), raw).failed);
    }

    void callLimitOnlyShortens()
    {
        const MPDClient client(QStringLiteral("127.0.0.1"), 6600, {1s, 2s, 3s});
        QCOMPARE(client.withCallLimit(10s).timeouts().call, 3s);
        QCOMPARE(client.withCallLimit(1500ms).timeouts().call, 1500ms);
    }
};

QUENLARK_TEST_MAIN(MpdBoundsTest)
#include "tst_mpdbounds.moc"
