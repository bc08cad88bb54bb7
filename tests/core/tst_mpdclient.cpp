// ctest-timeout: 180
#include "core/MPDClient.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpServer>

#include <limits>
#include <memory>

using Kind = MPDClient::Failure::Kind;
using Ack = MPDClient::Ack;
using Reply = test::FakeMpd::Reply;

// Registers these value types with Qt's meta-type system so the data functions can use them as
// QTest columns and QFETCH can read them back.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(std::optional<Ack>)
Q_DECLARE_METATYPE(std::optional<Kind>)

namespace {

// Short limits so that the silent-server cases end quickly.
const MPDClient::Timeouts kQuick{std::chrono::milliseconds(5000), std::chrono::milliseconds(1000)};

// Builds a client for the fake server with the short kQuick limits. The password provider returns
// a copy captured by value, so the password is fixed for this client. An empty password sends no
// password line, as the first row of writesExactLines expects.
MPDClient clientOf(const test::FakeMpd &fake, const QString &password = {})
{
    return MPDClient(
        fake.host(), fake.port(), [password] { return password; }, kQuick);
}

// The real server gets the client's default limits, because this overload passes no Timeouts.
MPDClient clientOf(const test::RealMpd &mpd, const QString &password = {})
{
    return MPDClient(mpd.host(), mpd.port(), [password] { return password; });
}

// Kept at namespace scope because qInstallMessageHandler takes a plain function pointer, which
// cannot carry a capture.
QStringList captured;
// Appends every message whatever its type or context, so the test sees all logging done during the
// call.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

} // namespace

// Checks MPDClient at two levels. Against FakeMpd it checks the exact lines written, how replies
// are read, how connections are opened or kept, and the sticker helpers. Against a real MPD it
// checks that the same calls hold up.
class MpdClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Starts one real server for every real-server test. A failure to start it in initTestCase
        // stops the whole class, and the reason is printed.
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
    }

    // --- the exchange, seen on the wire ---

    void writesExactLines_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("wire");
        // With an empty password the connection carries only the command itself.
        QTest::newRow("no password, no password line") << ""
                                                       << "status" << QStringList{"status"};
        // Worked example: the password my "pass\word is sent inside quotes, and each quote and
        // each backslash gets a backslash in front of it.
        QTest::newRow("password with space, quote and backslash")
            << "my \"pass\\word"
            << "status" << QStringList{"password \"my \\\"pass\\\\word\"", "status"};
        QTest::newRow("argument with quote and backslash")
            << ""
            << "add " + MPDClient::quoteArgument("Live \"1977\"\\Side A.flac")
            << QStringList{"add \"Live \\\"1977\\\"\\\\Side A.flac\""};
        // Non-ASCII text is not escaped. It reaches the wire as UTF-8 inside the quotes.
        QTest::newRow("non-ASCII argument")
            << ""
            << "add " + MPDClient::quoteArgument(QString::fromUtf8("Café/Été.flac"))
            << QStringList{QString::fromUtf8("add \"Café/Été.flac\"")};
    }
    void writesExactLines()
    {
        QFETCH(QString, password);
        QFETCH(QString, command);
        QFETCH(QStringList, wire);
        test::FakeMpd fake;
        // A temporary client is enough, because the awaited call finishes before the statement
        // ends.
        const MPDClient::Reply reply = QCoro::waitFor(clientOf(fake, password).send(command));
        QVERIFY(reply.ok());
        // connections() lists the lines of each connection. This expects exactly one connection
        // holding exactly the wire lines.
        QCOMPARE(fake.connections(), QList<QStringList>{wire});
        // Compares raw bytes, so each line must end in a single line feed, with no carriage return
        // and no other encoding than UTF-8.
        QCOMPARE(fake.received(0), (wire.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

    void everyCallHasItsOwnConnection()
    {
        test::FakeMpd fake;
        const MPDClient client = clientOf(fake);
        // Both calls are started before either is awaited, so each must get its own connection and
        // not wait on the other.
        auto first = client.send(QStringLiteral("status"));
        auto second = client.send(QStringLiteral("currentsong"));
        QVERIFY(QCoro::waitFor(std::move(first)).ok());
        QVERIFY(QCoro::waitFor(std::move(second)).ok());
        QCOMPARE(fake.connections().size(), 2);
        // Two lines in all, since the empty password adds no password line.
        QCOMPARE(fake.allLines().size(), 2);
    }

    void passwordIsAskedForAtEveryCall()
    {
        test::FakeMpd fake;
        // A shared string lets the test change what the provider returns after the client is
        // built.
        auto password = std::make_shared<QString>(QStringLiteral("first"));
        const MPDClient client(
            fake.host(), fake.port(), [password] { return *password; }, kQuick);
        QVERIFY(QCoro::waitFor(client.send(QStringLiteral("status"))).ok());
        *password = QStringLiteral("second");
        QVERIFY(QCoro::waitFor(client.send(QStringLiteral("status"))).ok());
        password->clear();
        QVERIFY(QCoro::waitFor(client.send(QStringLiteral("status"))).ok());
        // The third connection has no password line because the password was cleared before that
        // call.
        const QList<QStringList> wire{
            {"password \"first\"", "status"}, {"password \"second\"", "status"}, {"status"}};
        QCOMPARE(fake.connections(), wire);
    }

    void lineBreakIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("command");
        // The line break sits inside a quoted argument, yet the client must still refuse the whole
        // command.
        QTest::newRow("line feed in an argument") << ""
                                                  << "add " + MPDClient::quoteArgument("a\nclear");
        QTest::newRow("carriage return in an argument") << ""
                                                        << "add " + MPDClient::quoteArgument("a\rb");
        QTest::newRow("line feed in the password") << "pw\nclear"
                                                   << "status";
    }
    void lineBreakIsRefusedBeforeSending()
    {
        QFETCH(QString, password);
        QFETCH(QString, command);
        test::FakeMpd fake;
        const MPDClient::Reply reply = QCoro::waitFor(clientOf(fake, password).send(command));
        QVERIFY(reply.failed());
        // A refused line break is reported as InvalidCommand, not as a server refusal.
        QCOMPARE(reply.failure->kind, Kind::InvalidCommand);
        // A later command has been answered: the refused one would have reached the server before it.
        QVERIFY(QCoro::waitFor(clientOf(fake, QString()).send(QStringLiteral("ping"))).ok());
        // Only ping reached the server, so nothing of the refused call, password line included,
        // was sent.
        QCOMPARE(fake.allLines(), QStringList{QStringLiteral("ping")});
    }

    void passwordIsNeverLogged()
    {
        test::FakeMpd fake;
        // Turns on the client's debug category so that the command logging reaches the handler.
        QLoggingCategory::setFilterRules(QStringLiteral("quenlark.mpd.debug=true"));
        captured.clear();
        // Saves the earlier handler so it can be put back once the call is done.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        const MPDClient::Reply reply =
            QCoro::waitFor(clientOf(fake, QStringLiteral("hunter2-secret")).send(QStringLiteral("status")));
        // Restores logging before any check runs, because a failing QVERIFY returns early and
        // would leave the capture handler installed for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(reply.ok());
        QVERIFY(!captured.isEmpty()); // the command itself was logged
        // Searches for a part of the password, so a partly masked password would also fail the
        // test.
        QVERIFY(captured.filter(QStringLiteral("hunter2")).isEmpty());
        // The password is still sent on the wire. It is kept out of the log only.
        QCOMPARE(fake.allLines().first(), QStringLiteral("password \"hunter2-secret\""));
    }

    // --- reading replies ---

    void readsReplyLines_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<Ack>>("ack");
        const std::optional<Ack> none;
        QTest::newRow("OK only") << Reply::text("OK\n") << QStringList() << none;
        // send() drops the empty line between the two reply lines.
        QTest::newRow("lines, empty ones dropped")
            << Reply::text("a: 1\n\nb: 2\nOK\n") << QStringList{"a: 1", "b: 2"} << none;
        // A refusal is parsed into code 50, index 0, command sticker and the message text, and it
        // leaves no lines.
        QTest::newRow("refusal") << Reply::text("ACK [50@0] {sticker} no such sticker\n") << QStringList()
                                 << std::optional<Ack>(Ack{50, 0, "sticker", "no such sticker"});
        // "Title: " takes 7 bytes, so a split at 8 ends the first part after the first byte of a
        // two-byte character. Decoding must wait for the rest of that character.
        QTest::newRow("split inside a two-byte character")
            << Reply::split("Title: \xc3\x89t\xc3\xa9\nOK\n", 8)
            << QStringList{QString::fromUtf8("Title: Été")} << none;
        // A split at 9 leaves two of the four bytes of the character in the first part.
        QTest::newRow("split inside a four-byte character")
            << Reply::split("Title: \xf0\x9f\x8e\xb5\nOK\n", 9) << QStringList{QString::fromUtf8("Title: 🎵")}
            << none;
        // The first part, "a: 1\n" plus one byte, is 6 bytes long, so the end line arrives in two
        // pieces.
        QTest::newRow("split inside the end line")
            << Reply::split("a: 1\nO\x4b\n", 6) << QStringList{"a: 1"} << none;
        // Each invalid byte becomes U+FFFD, and the OK line still ends the reply.
        QTest::newRow("invalid UTF-8 still ends")
            << Reply::text("Title: \xff\xfe\nOK\n") << QStringList{QStringLiteral("Title: \uFFFD\uFFFD")}
            << none;
    }
    void readsReplyLines()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, lines);
        QFETCH(std::optional<Ack>, ack);
        test::FakeMpd fake;
        // Replies are keyed by the exact command line the client sends.
        fake.setReply(QStringLiteral("cmd"), reply);
        const MPDClient::Reply got = QCoro::waitFor(clientOf(fake).send(QStringLiteral("cmd")));
        // Checks !failed rather than ok, because the refusal row carries an ack and is still not a
        // failure.
        QVERIFY(!got.failed());
        QCOMPARE(got.lines, lines);
        QCOMPARE(got.ack, ack);
    }

    void readsRawReplies_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<Ack>>("ack");
        const std::optional<Ack> none;
        QTest::newRow("OK only") << Reply::text("OK\n") << QByteArray() << none;
        // sendRaw returns the bytes as sent, with the empty line and the invalid byte untouched.
        // Only the end line is removed.
        QTest::newRow("lines kept as sent, empty ones too")
            << Reply::text("a: 1\n\nb: \xff 2\nOK\n") << QByteArray("a: 1\n\nb: \xff 2\n") << none;
        QTest::newRow("split inside the end line")
            << Reply::split("a: 1\nOK\n", 6) << QByteArray("a: 1\n") << none;
        // "OKAY: 1\n" is 8 bytes, so the split lands right after it. A line that only begins with
        // OK must not be taken for the end line.
        QTest::newRow("split right after a line that starts as an end line does")
            << Reply::split("OKAY: 1\nOK\n", 8) << QByteArray("OKAY: 1\n") << none;
        // Lines before the ACK line are kept in bytes, and the refusal itself goes to ack.
        QTest::newRow("refusal after some lines")
            << Reply::text("a: 1\nACK [50@0] {find} bad filter\n") << QByteArray("a: 1\n")
            << std::optional<Ack>(Ack{50, 0, "find", "bad filter"});
    }
    void readsRawReplies()
    {
        QFETCH(Reply, reply);
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<Ack>, ack);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("cmd"), reply);
        const MPDClient::RawReply got = QCoro::waitFor(clientOf(fake).sendRaw(QStringLiteral("cmd")));
        QVERIFY(!got.failed());
        QCOMPARE(got.bytes, bytes);
        QCOMPARE(got.ack, ack);
    }

    void rawReplyCutOffIsAFailureWithoutBytes()
    {
        test::FakeMpd fake;
        // The fake sends these lines and then closes without any end line.
        fake.setReply(QStringLiteral("listallinfo"), Reply::thenClose("file: a.flac\nTitle: A\n"));
        const MPDClient::RawReply reply =
            QCoro::waitFor(clientOf(fake).sendRaw(QStringLiteral("listallinfo")));
        QVERIFY(reply.failed());
        QCOMPARE(reply.failure->kind, Kind::Closed);
        // Bytes already received are thrown away, so a cut-off reply never looks complete.
        QVERIFY(reply.bytes.isEmpty());
    }

    void closeBeforeEndLineIsAFailureWithoutLines_data()
    {
        QTest::addColumn<bool>("duringGreeting");
        QTest::newRow("after some reply lines") << false;
        QTest::newRow("before the greeting ends") << true;
    }
    void closeBeforeEndLineIsAFailureWithoutLines()
    {
        QFETCH(bool, duringGreeting);
        test::FakeMpd fake;
        if (duringGreeting)
            fake.setGreeting(Reply::thenClose("OK MP"));
        else
            fake.setReply(QStringLiteral("listallinfo"), Reply::thenClose("file: a.flac\nTitle: A\n"));
        const MPDClient::Reply reply = QCoro::waitFor(clientOf(fake).send(QStringLiteral("listallinfo")));
        QVERIFY(reply.failed());
        QCOMPARE(reply.failure->kind, Kind::Closed);
        // Lines read before the close are dropped.
        QVERIFY(reply.lines.isEmpty());
    }

    void silentServerEndsAtTheReadLimit_data()
    {
        QTest::addColumn<bool>("silentGreeting");
        QTest::newRow("never greets") << true;
        QTest::newRow("never answers the command") << false;
    }
    void silentServerEndsAtTheReadLimit()
    {
        QFETCH(bool, silentGreeting);
        test::FakeMpd fake;
        if (silentGreeting)
            fake.setGreeting(Reply::silence());
        else
            fake.setDefaultReply(Reply::silence());
        // The kQuick limits keep this wait short.
        const MPDClient::Reply reply = QCoro::waitFor(clientOf(fake).send(QStringLiteral("status")));
        QVERIFY(reply.failed());
        QCOMPARE(reply.failure->kind, Kind::TimedOut);
    }

    void refusedPortFailsWithoutWaitingForTheLimit()
    {
        // Listening on port 0 picks a free port. The probe closes at the end of its scope, so
        // nothing listens there when the client connects.
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        // The 60-second limits mean that a quick answer can only come from the refusal itself, not
        // from a limit running out.
        const MPDClient client(QStringLiteral("127.0.0.1"), port,
                               {std::chrono::seconds(60), std::chrono::seconds(60)});
        QElapsedTimer elapsed;
        elapsed.start();
        const MPDClient::Reply reply = QCoro::waitFor(client.send(QStringLiteral("status")));
        QVERIFY(reply.failed());
        QCOMPARE(reply.failure->kind, Kind::Unreachable);
        QVERIFY(!reply.failure->message.isEmpty());
        // Half of the connect limit, 30000 ms, is the bound on how long the call may take.
        QVERIFY2(elapsed.elapsed() < 30000, "a refused connection waited for the connect limit");
    }

    // --- a kept connection ---

    void keptConnectionCarriesCallsInTurn()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), "state: stop\nOK\n");
        fake.setReply(QStringLiteral("currentsong"), "file: a.flac\nOK\n");
        // keeping() makes the calls of this client share one kept connection.
        const MPDClient client = clientOf(fake, QStringLiteral("pw")).keeping(MPDClient::keptConnection());
        const QStringList reading{QStringLiteral("status"), QStringLiteral("currentsong")};
        // Three rounds of the same list, all expected on a single connection.
        for (int tick = 0; tick < 3; ++tick) {
            const QList<MPDClient::Reply> replies = QCoro::waitFor(client.sendList(reading));
            QCOMPARE(replies.size(), 2);
            QCOMPARE(replies.at(0).lines, QStringList{"state: stop"});
            QCOMPARE(replies.at(1).lines, QStringList{"file: a.flac"});
        }
        QVERIFY(QCoro::waitFor(client.send(QStringLiteral("outputs"))).ok());

        // Each sendList goes out as one command list, and the password line is sent only once,
        // when the connection opens.
        const QStringList list{"command_list_ok_begin", "status", "currentsong", "command_list_end"};
        QCOMPARE(fake.connections(), QList<QStringList>{QStringList{"password \"pw\""} + list + list + list +
                                                        QStringList{"outputs"}});
    }

    // After a call that ended its connection, the next opens a new one and is answered.
    void keptConnectionIsOpenedAnewAfterItEnded_data()
    {
        QTest::addColumn<Reply>("first");
        QTest::addColumn<std::optional<Kind>>("failure");
        // Here the first call succeeds even though MPD closes the connection after replying.
        QTest::newRow("MPD closed it after its reply")
            << Reply::thenClose("state: stop\nOK\n") << std::optional<Kind>();
        QTest::newRow("MPD fell silent") << Reply::silence() << std::optional(Kind::TimedOut);
        // A line longer than kLongestLine ends the call with a Protocol failure.
        QTest::newRow("a line past the bounds")
            << Reply::text(QByteArray(MPDClient::kLongestLine + 16, 'x') + "\nOK\n")
            << std::optional(Kind::Protocol);
    }
    void keptConnectionIsOpenedAnewAfterItEnded()
    {
        QFETCH(Reply, first);
        QFETCH(std::optional<Kind>, failure);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), first);
        const MPDClient client = clientOf(fake).keeping(MPDClient::keptConnection());
        const MPDClient::Reply firstReply = QCoro::waitFor(client.send(QStringLiteral("status")));
        // Compares the failure kind only, with nullopt when the call did not fail.
        QCOMPARE(firstReply.failure ? std::optional(firstReply.failure->kind) : std::nullopt, failure);

        fake.setReply(QStringLiteral("status"), "state: play\nOK\n");
        const MPDClient::Reply next = QCoro::waitFor(client.send(QStringLiteral("status")));
        QVERIFY(next.ok());
        QCOMPARE(next.lines, QStringList{"state: play"});
        // Two connections, each carrying only status, because the kept connection was opened anew
        // after the first ended.
        QCOMPARE(fake.connections(), (QList<QStringList>{{"status"}, {"status"}}));
    }

    void keptConnectionLogsInAnewWhenThePasswordChanges()
    {
        test::FakeMpd fake;
        // The fake refuses the password bad with ACK code 3, as MPD does for a wrong password.
        fake.setReply(QStringLiteral("password \"bad\""), "ACK [3@0] {password} incorrect password\n");
        auto password = std::make_shared<QString>(QStringLiteral("first"));
        const MPDClient client = MPDClient(
                                     fake.host(), fake.port(), [password] { return *password; }, kQuick)
                                     .keeping(MPDClient::keptConnection());
        const auto status = [&] { return QCoro::waitFor(client.send(QStringLiteral("status"))); };
        QVERIFY(status().ok());
        QVERIFY(status().ok());
        *password = QStringLiteral("second");
        QVERIFY(status().ok());
        password->clear();
        QVERIFY(status().ok());
        // A refused login is reported at every call, each on a connection of its own.
        *password = QStringLiteral("bad");
        // A refused login reaches the caller as the status reply's ack with code 3, and not as a
        // failure.
        QCOMPARE(status().ack->code, 3);
        QCOMPARE(status().ack->code, 3);
        // The first password serves two calls on one connection. Each change of password, and each
        // refused login, opens a new connection.
        const QList<QStringList> wire{{"password \"first\"", "status", "status"},
                                      {"password \"second\"", "status"},
                                      {"status"},
                                      {"password \"bad\"", "status"},
                                      {"password \"bad\"", "status"}};
        QCOMPARE(fake.connections(), wire);
    }

    void callsMeetingABusyKeptConnectionUseTheirOwn()
    {
        test::FakeMpd fake;
        const MPDClient client = clientOf(fake).keeping(MPDClient::keptConnection());
        // While the first call holds the kept connection, the second one opens its own.
        auto first = client.send(QStringLiteral("status"));
        auto second = client.send(QStringLiteral("currentsong"));
        QVERIFY(QCoro::waitFor(std::move(first)).ok());
        QVERIFY(QCoro::waitFor(std::move(second)).ok());
        QVERIFY(QCoro::waitFor(client.send(QStringLiteral("outputs"))).ok());
        QCOMPARE(fake.connections().size(), 2);
        // outputs reuses the kept connection once status has finished with it.
        QVERIFY(fake.connections().contains(QStringList{"status", "outputs"}));
        QVERIFY(fake.connections().contains(QStringList{"currentsong"}));
    }

    // --- sticker replies, scripted ---

    void getStickerTakesTheFirstUsableValue_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("value") << QByteArray("sticker: rating=4\nOK\n") << std::optional<QString>("4");
        // Only the text up to the first equals sign is the name. Worked example: note=a=b gives
        // the value a=b.
        QTest::newRow("value holding an equals sign")
            << QByteArray("sticker: note=a=b\nOK\n") << std::optional<QString>("a=b");
        // An empty value is skipped, and the next line with the same name supplies the value.
        QTest::newRow("first empty value skipped")
            << QByteArray("sticker: rating=\nsticker: rating=5\nOK\n") << std::optional<QString>("5");
        // A missing sticker gives no value, yet the call is not a failure.
        QTest::newRow("no such sticker")
            << QByteArray("ACK [50@0] {sticker} no such sticker\n") << std::optional<QString>();
    }
    void getStickerTakesTheFirstUsableValue()
    {
        QFETCH(QByteArray, reply);
        QFETCH(std::optional<QString>, value);
        test::FakeMpd fake;
        // The fake expects the file name quoted with escaped quotes, and the name quoted too.
        fake.setReply(QStringLiteral("sticker get song \"a \\\"b\\\".flac\" \"rating\""), reply);
        const auto result = QCoro::waitFor(
            clientOf(fake).getSticker(QStringLiteral("a \"b\".flac"), QStringLiteral("rating")));
        QVERIFY(!result.failed());
        QCOMPARE(result.value, value);
    }

    void findStickerMapsFilesToValues()
    {
        test::FakeMpd fake;
        // Traced from the expected map: each sticker line is credited to the latest file line
        // before it, starting from the empty name. So "" gets 1 and a.flac gets 4. b.flac has only
        // an empty value and gets no entry. c.flac gets 2 and then 3, and the later value wins.
        fake.setReply(
            QStringLiteral("sticker find song \"\" \"rating\""),
            QByteArrayLiteral("sticker: rating=1\nfile: a.flac\nsticker: rating=4\nfile: b.flac\n"
                              "sticker: rating=\nfile: c.flac\nsticker: rating=2\nsticker: rating=3\nOK\n"));
        const auto result = QCoro::waitFor(clientOf(fake).findSticker(QStringLiteral("rating")));
        QVERIFY(result.ok());
        const QMap<QString, QString> expected{{"", "1"}, {"a.flac", "4"}, {"c.flac", "3"}};
        QCOMPARE(result.value, expected);
    }

    void incrementStickerWritesTheNextCount_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("written");
        // A missing sticker counts as 0, so the value written is 1.
        QTest::newRow("missing counts as 0") << QByteArray("ACK [50@0] {sticker} no such sticker\n") << "1";
        QTest::newRow("seven") << QByteArray("sticker: play_count=7\nOK\n") << "8";
        // A value that is not a number also counts as 0.
        QTest::newRow("not a number counts as 0") << QByteArray("sticker: play_count=many\nOK\n") << "1";
        QTest::newRow("negative") << QByteArray("sticker: play_count=-3\nOK\n") << "-2";
        // At the largest qint64 the count stays where it is instead of wrapping.
        QTest::newRow("largest value stays")
            << QByteArray("sticker: play_count=9223372036854775807\nOK\n") << "9223372036854775807";
    }

    void incrementStickerLeavesTheCountAloneWhenItCannotBeRead()
    {
        test::FakeMpd fake;
        const QString read = QStringLiteral("sticker get song \"a.flac\" \"play_count\"");
        // The read gets no reply at all before the close.
        fake.setReply(read, Reply::thenClose({}));
        const auto result = QCoro::waitFor(
            clientOf(fake).incrementSticker(QStringLiteral("a.flac"), QStringLiteral("play_count")));
        QVERIFY(result.failed());
        QCOMPARE(result.value, std::nullopt);
        // Only the read was sent. A failed read writes nothing, so an unreadable count is never
        // overwritten.
        QCOMPARE(fake.allLines(), QStringList{read});
    }
    void incrementStickerWritesTheNextCount()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, written);
        test::FakeMpd fake;
        const QString read = QStringLiteral("sticker get song \"a.flac\" \"play_count\"");
        fake.setReply(read, Reply::text(stored));
        const auto result = QCoro::waitFor(
            clientOf(fake).incrementSticker(QStringLiteral("a.flac"), QStringLiteral("play_count")));
        QVERIFY(result.ok());
        QCOMPARE(result.value, std::optional<qint64>(written.toLongLong()));
        // The read is followed by a set that carries the new count as a quoted value.
        QCOMPARE(fake.allLines(),
                 (QStringList{read, "sticker set song \"a.flac\" \"play_count\" \"" + written + '"'}));
    }

    // --- against a real MPD ---

    void realServerAnswersStatusAndOutputs()
    {
        const MPDClient client = clientOf(*m_mpd);
        const MPDClient::Reply status = QCoro::waitFor(client.send(QStringLiteral("status")));
        QVERIFY(status.ok());
        // parseResponse turns the "key: value" lines into a map that can be looked up by key.
        QCOMPARE(MPDClient::parseResponse(status.lines).value(QStringLiteral("state")),
                 QStringLiteral("stop"));
        const MPDClient::Reply outputs = QCoro::waitFor(client.send(QStringLiteral("outputs")));
        const QList<MPDClient::AudioOutput> parsed = MPDClient::parseOutputs(outputs.lines);
        // The test server is expected to have two outputs: a null one and one named FIFO.
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(parsed.at(0).plugin, QStringLiteral("null"));
        QCOMPARE(parsed.at(1).name, QStringLiteral("FIFO"));
        const MPDClient::Reply unknown = QCoro::waitFor(client.send(QStringLiteral("nosuchcommand")));
        // An unknown command is a refusal with code 5, not a failure.
        QVERIFY(unknown.refused());
        QCOMPARE(unknown.ack->code, 5);
    }

    void realServerKeepsStickers()
    {
        const MPDClient client = clientOf(*m_mpd);
        // Tracks are picked from the shared test library, so the non-ASCII path is exercised
        // against the real server.
        const QString song =
            test::libraryTracks().at(9).file; // "Various Artists/Café Sessions/01 Été indien.flac"
        const QString other = test::libraryTracks().at(0).file;
        // The value holds quotes, a backslash and an equals sign, so it checks both quoting and
        // the split at the first equals sign.
        const QString value = QStringLiteral("say \"hi\" \\ bye = ok");

        const auto missing = QCoro::waitFor(client.getSticker(song, QStringLiteral("note")));
        QCOMPARE(missing.value, std::nullopt);
        // A sticker that is not there comes back as a refusal with no value.
        QVERIFY(missing.refused());

        QVERIFY(QCoro::waitFor(client.setSticker(song, QStringLiteral("note"), value)).ok());
        QVERIFY(QCoro::waitFor(client.setSticker(other, QStringLiteral("note"), QStringLiteral("2"))).ok());
        QCOMPARE(QCoro::waitFor(client.getSticker(song, QStringLiteral("note"))).value,
                 std::optional<QString>(value));
        const auto found = QCoro::waitFor(client.findSticker(QStringLiteral("note")));
        QVERIFY(found.ok());
        // findSticker returns both files, each with its full value.
        QCOMPARE(found.value, (QMap<QString, QString>{{song, value}, {other, QStringLiteral("2")}}));
    }

    void realServerIncrementsStickers()
    {
        const MPDClient client = clientOf(*m_mpd);
        // This track is expected to have no play_count yet, so the first increment gives 1.
        const QString song = test::libraryTracks().at(6).file;
        QCOMPARE(QCoro::waitFor(client.incrementSticker(song, QStringLiteral("play_count"))).value,
                 std::optional<qint64>(1));
        QCOMPARE(QCoro::waitFor(client.incrementSticker(song, QStringLiteral("play_count"))).value,
                 std::optional<qint64>(2));
        QCOMPARE(QCoro::waitFor(client.getSticker(song, QStringLiteral("play_count"))).value,
                 std::optional<QString>("2"));

        // Sets the count to the largest qint64 to check that the increment saturates there.
        const qint64 largest = std::numeric_limits<qint64>::max();
        QVERIFY(
            QCoro::waitFor(client.setSticker(song, QStringLiteral("play_count"), QString::number(largest)))
                .ok());
        const auto saturated = QCoro::waitFor(client.incrementSticker(song, QStringLiteral("play_count")));
        QVERIFY(saturated.ok());
        QCOMPARE(saturated.value, std::optional<qint64>(largest));
    }

    void realServerWithPasswordLogsInOrRefuses_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("refusalCode");
        // A refusal code of 0 means the reply must succeed.
        QTest::newRow("right password") << "s3cret pass" << 0;
        QTest::newRow("wrong password") << "guess" << 3;
        QTest::newRow("no password") << "" << 4;
    }
    void realServerWithPasswordLogsInOrRefuses()
    {
        QFETCH(QString, password);
        QFETCH(int, refusalCode);
        // The password-protected server is started on first use and shared with the
        // kept-connection test below.
        if (!m_guarded) {
            m_guarded =
                std::make_unique<test::RealMpd>(test::RealMpd::Options{{}, QStringLiteral("s3cret pass")});
            QVERIFY2(m_guarded->isRunning(), qPrintable(m_guarded->startError()));
        }
        const MPDClient::Reply reply =
            QCoro::waitFor(clientOf(*m_guarded, password).send(QStringLiteral("status")));
        // A refused login is a refusal, so it must never show as a failure.
        QVERIFY(!reply.failed());
        if (refusalCode == 0) {
            QVERIFY(reply.ok());
            QVERIFY(reply.lines.contains(QStringLiteral("state: stop")));
        } else {
            QVERIFY(reply.refused());
            QCOMPARE(reply.ack->code, refusalCode);
            QVERIFY(reply.lines.isEmpty());
        }
    }

    // MPD keeps the rights of a login for the rest of a connection: a kept connection must log in anew
    // for every change of the password, or a withdrawn password would still be honoured.
    void realServerRefusesAKeptConnectionOnceItsPasswordIsWrong()
    {
        if (!m_guarded) {
            m_guarded =
                std::make_unique<test::RealMpd>(test::RealMpd::Options{{}, QStringLiteral("s3cret pass")});
            QVERIFY2(m_guarded->isRunning(), qPrintable(m_guarded->startError()));
        }
        auto password = std::make_shared<QString>(QStringLiteral("s3cret pass"));
        // No Timeouts are given, so this client uses the defaults.
        const MPDClient client = MPDClient(m_guarded->host(), m_guarded->port(), [password] {
                                     return *password;
                                 }).keeping(MPDClient::keptConnection());
        const auto status = [&] { return QCoro::waitFor(client.send(QStringLiteral("status"))); };
        QVERIFY(status().ok());
        QVERIFY(status().ok());
        *password = QStringLiteral("guess");
        // Code 3 after the switch to a wrong password shows the connection logged in anew. Code 4,
        // with no password at all, shows it also dropped the earlier rights.
        QCOMPARE(status().ack->code, 3);
        password->clear();
        QCOMPARE(status().ack->code, 4);
        *password = QStringLiteral("s3cret pass");
        // Restoring the right password logs in again and succeeds.
        QVERIFY(status().ok());
    }

private:
    // Unsecured server, started in initTestCase.
    std::unique_ptr<test::RealMpd> m_mpd;
    // Password-protected server, started lazily by the two tests that need it.
    std::unique_ptr<test::RealMpd> m_guarded;
};

QUENLARK_TEST_MAIN(MpdClientTest)
#include "tst_mpdclient.moc"
