/*
 * Tests MPDClient::sendList, which sends several commands as one command list and splits the
 * answer into one Reply per command. Scripted cases run against FakeMpd and reduce each reply to a
 * Seen built by seen(): its lines, its refusal as code@index {command}, and its failure kind. A
 * last case checks a real MPD, started once in initTestCase, against the same commands sent one at
 * a time.
 */
#include "core/MPDClient.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"

#include <memory>

using Reply = test::FakeMpd::Reply;
using Kind = MPDClient::Failure::Kind;

namespace {

const MPDClient::Timeouts kQuick{std::chrono::milliseconds(5000), std::chrono::milliseconds(1000)};

// What a test compares of one command's reply: its lines, and its refusal's code and index or its failure.
struct Seen {
    QStringList lines;
    std::optional<QString> refusal; // "code@index {command}"
    std::optional<Kind> failure;

    // Defaulted equality lets QCOMPARE compare whole lists of Seen.
    bool operator==(const Seen &) const = default;
};

// Keeps a reply's lines even when it also has a refusal or a failure, so tests can check both.
QList<Seen> seen(const QList<MPDClient::Reply> &replies)
{
    QList<Seen> all;
    for (const MPDClient::Reply &reply : replies) {
        Seen one{reply.lines, std::nullopt, std::nullopt};
        if (reply.ack)
            one.refusal = QStringLiteral("%1@%2 {%3}")
                              .arg(reply.ack->code)
                              .arg(reply.ack->index)
                              .arg(reply.ack->command);
        if (reply.failure)
            one.failure = reply.failure->kind;
        all << one;
    }
    return all;
}

// Lets a failed QCOMPARE print each Seen as its lines, refusal and failure, with - for absent
// parts.
char *toString(const Seen &seen)
{
    return QTest::toString(seen.lines.join(QLatin1Char('|')) + QStringLiteral(" / ") +
                           seen.refusal.value_or("-") + QStringLiteral(" / ") +
                           (seen.failure ? QString::number(int(*seen.failure)) : "-"));
}

} // namespace

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(QList<Seen>)

class MpdCommandListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
    }

    void listIsOneExchange()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), "state: play\nsongid: 3\nOK\n");
        fake.setReply(QStringLiteral("currentsong"), "file: a.flac\nId: 3\nOK\n");
        const MPDClient client(
            fake.host(), fake.port(), [] { return QStringLiteral("pw"); }, kQuick);
        const QStringList commands{QStringLiteral("status"), QStringLiteral("currentsong")};
        const QList<MPDClient::Reply> replies = QCoro::waitFor(client.sendList(commands));
        // The list is wrapped in command_list_ok_begin and command_list_end, after the password
        // line, all on one connection.
        QCOMPARE(fake.connections(),
                 QList<QStringList>{(QStringList{"password \"pw\"", "command_list_ok_begin", "status",
                                                 "currentsong", "command_list_end"})});
        QCOMPARE(seen(replies),
                 (QList<Seen>{{{"state: play", "songid: 3"}, {}, {}}, {{"file: a.flac", "Id: 3"}, {}, {}}}));
    }

    void repliesAreCutPerCommand_data()
    {
        QTest::addColumn<Reply>("second"); // the reply to the second of three commands
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<Seen>>("expected");
        const Seen first{{"a: 1"}, {}, {}};
        const Seen third{{"c: 3"}, {}, {}};
        QTest::newRow("all answered")
            << Reply::text("b: 2\nOK\n") << "" << QList<Seen>{first, {{"b: 2"}, {}, {}}, third};
        QTest::newRow("an empty reply") << Reply::text("OK\n") << "" << QList<Seen>{first, {}, third};
        // The scripted refusal reads 50@0, yet index 1 is expected, the command's place in the
        // list. The third command gets the same refusal and no lines.
        QTest::newRow("a refusal is its command's and the rest's")
            << Reply::text("b: 2\nACK [50@0] {find} no such thing\n") << ""
            << QList<Seen>{first, {{"b: 2"}, "50@1 {find}", {}}, {{}, "50@1 {find}", {}}};
        // Even the first command, which was already answered, fails when the connection closes
        // midway.
        QTest::newRow("a connection closed midway fails them all")
            << Reply::thenClose("b: 2\n") << ""
            << QList<Seen>{{{}, {}, Kind::Closed}, {{}, {}, Kind::Closed}, {{}, {}, Kind::Closed}};
        QTest::newRow("a reply in two parts")
            << Reply::split("b: 2\nOK\n", 2) << "" << QList<Seen>{first, {{"b: 2"}, {}, {}}, third};
        // A refused password is attached to every reply, and each reply still keeps its own lines.
        QTest::newRow("a refused password is every command's")
            << Reply::text("b: 2\nOK\n") << "wrong"
            << QList<Seen>{{{"a: 1"}, "3@0 {password}", {}},
                           {{"b: 2"}, "3@0 {password}", {}},
                           {{"c: 3"}, "3@0 {password}", {}}};
    }
    void repliesAreCutPerCommand()
    {
        QFETCH(Reply, second);
        QFETCH(QString, password);
        QFETCH(QList<Seen>, expected);
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("first"), "a: 1\nOK\n");
        fake.setReply(QStringLiteral("second"), second);
        fake.setReply(QStringLiteral("third"), "c: 3\nOK\n");
        fake.setReply(QStringLiteral("password \"wrong\""), "ACK [3@0] {password} incorrect password\n");
        const MPDClient client(
            fake.host(), fake.port(), [password] { return password; }, kQuick);
        const QStringList commands{QStringLiteral("first"), QStringLiteral("second"),
                                   QStringLiteral("third")};
        QCOMPARE(seen(QCoro::waitFor(client.sendList(commands))), expected);
    }

    void aLineBreakSendsNothing()
    {
        test::FakeMpd fake;
        // This constructor takes no password provider.
        const MPDClient client(fake.host(), fake.port(), kQuick);
        const QStringList commands{QStringLiteral("status"), QStringLiteral("add \"a\nclear\"")};
        const QList<MPDClient::Reply> replies = QCoro::waitFor(client.sendList(commands));
        QCOMPARE(seen(replies),
                 (QList<Seen>{{{}, {}, Kind::InvalidCommand}, {{}, {}, Kind::InvalidCommand}}));
        // Any line break makes the whole list fail as InvalidCommand before a connection is
        // opened.
        QCOMPARE(fake.connections(), QList<QStringList>());
        // An empty list returns no replies.
        QVERIFY(QCoro::waitFor(client.sendList({})).isEmpty());
    }

    // The real server: the replies equal those of the commands sent one at a time, and a refusal names its
    // command's place in the list.
    void realServerAnswersAsForSingleCommands()
    {
        const MPDClient client(m_mpd->host(), m_mpd->port());
        const QStringList commands{QStringLiteral("status"), QStringLiteral("currentsong"),
                                   QStringLiteral("outputs")};
        const QList<MPDClient::Reply> replies = QCoro::waitFor(client.sendList(commands));
        QCOMPARE(replies.size(), 3);
        for (qsizetype i = 0; i < commands.size(); ++i) {
            QVERIFY(replies.at(i).ok());
            const MPDClient::Reply alone = QCoro::waitFor(client.send(commands.at(i)));
            // Each reply in the list must equal the reply to the same command sent alone.
            QCOMPARE(replies.at(i).lines, alone.lines);
        }

        const QStringList refused{QStringLiteral("status"), QStringLiteral("playlistinfo 5:9"),
                                  QStringLiteral("stats")};
        const QList<MPDClient::Reply> after = QCoro::waitFor(client.sendList(refused));
        QVERIFY(after.at(0).ok());
        QVERIFY(!after.at(0).lines.isEmpty());
        QVERIFY(after.at(1).refused()); // the queue is empty: a window past its end is refused
        // The refusal names index 1, the refused command's place in the list.
        QCOMPARE(after.at(1).ack->index, 1);
        // The command after the refused one gets the same refusal and no lines.
        QCOMPARE(after.at(2).ack, after.at(1).ack);
        QVERIFY(after.at(2).lines.isEmpty());
    }

private:
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(MpdCommandListTest)
#include "tst_mpdcommandlist.moc"
