#include "core/MPDClient.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"

#include <memory>

using Kind = MPDClient::Failure::Kind;

namespace {

MPDClient clientOf(const test::FakeMpd &fake)
{
    return MPDClient(fake.host(), fake.port());
}

const QString kFrost = QStringLiteral("add \"Aurora Fields/Northern Lights/01 Morning Frost.flac\"");
const QString kHarbour = QStringLiteral("add \"Aurora Fields/Northern Lights/02 Harbour Lights.flac\"");
const QString kMissing = QStringLiteral("add \"No/Such/Song.flac\"");

struct BatchCase {
    QStringList commands;
    qsizetype maxCommands = 0;
    qsizetype maxBytes = 0;
    QList<QStringList> batches;
};

} // namespace

Q_DECLARE_METATYPE(BatchCase)

// Command lists: several commands on one connection, each reply kept apart, a refusal telling which
// command it stopped at.
class MpdCommandListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_mpd = std::make_unique<test::RealMpd>();
        QVERIFY2(m_mpd->isRunning(), qPrintable(m_mpd->startError()));
    }

    void aListIsOneConnection()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("status"), "state: stop\nOK\n");
        fake.setReply(QStringLiteral("currentsong"), "file: a.flac\nOK\n");
        const auto reply = QCoro::waitFor(clientOf(fake).sendList({"status", "currentsong", "clear"}));
        QVERIFY(reply.ok());
        QCOMPARE(fake.connections(), (QList<QStringList>{
                                         {"command_list_ok_begin", "status", "currentsong", "clear", "command_list_end"}}));
        QCOMPARE(reply.replies, (QList<QStringList>{{"state: stop"}, {"file: a.flac"}, {}}));
    }

    void nothingIsSentForAnEmptyListOrALineBreak()
    {
        test::FakeMpd fake;
        QVERIFY(QCoro::waitFor(clientOf(fake).sendList({})).ok());
        const auto broken = QCoro::waitFor(clientOf(fake).sendList({"clear", "add \"a\nplay\""}));
        QVERIFY(broken.failed());
        QCOMPARE(broken.failure->kind, Kind::InvalidCommand);
        QVERIFY(fake.connections().isEmpty());
    }

    void aRefusalTellsWhichCommandStoppedTheList()
    {
        const auto reply = QCoro::waitFor(
            MPDClient(m_mpd->host(), m_mpd->port()).sendList({kFrost, kMissing, kHarbour}));
        QVERIFY(reply.refused());
        QCOMPARE(reply.ack->index, 1);
        QCOMPARE(reply.ack->command, QStringLiteral("add"));
        QCOMPARE(reply.replies.size(), 1);
        // MPD ran the list up to the refused command and no further.
        const QStringList queue = m_mpd->command(QStringLiteral("playlistinfo"));
        QCOMPARE(queue.filter(QStringLiteral("file: ")),
                 QStringList{QStringLiteral("file: Aurora Fields/Northern Lights/01 Morning Frost.flac")});
        m_mpd->command(QStringLiteral("clear"));
    }

    void commandsAreCutIntoBoundedLists_data()
    {
        QTest::addColumn<BatchCase>("row");
        QTest::newRow("by count") << BatchCase{{"a", "b", "c", "d", "e"}, 2, 1000, {{"a", "b"}, {"c", "d"}, {"e"}}};
        QTest::newRow("by bytes, line feeds counted") << BatchCase{{"aaa", "bbb", "ccc"}, 10, 8, {{"aaa", "bbb"}, {"ccc"}}};
        QTest::newRow("a longer command goes alone") << BatchCase{{"a", "long command", "b"}, 10, 4, {{"a"}, {"long command"}, {"b"}}};
        QTest::newRow("bytes are UTF-8") << BatchCase{{"\u00e9\u00e9", "x"}, 10, 6, {{"\u00e9\u00e9"}, {"x"}}};
        QTest::newRow("none") << BatchCase{{}, 10, 10, {}};
    }
    void commandsAreCutIntoBoundedLists()
    {
        QFETCH(BatchCase, row);
        QCOMPARE(MPDClient::commandListBatches(row.commands, row.maxCommands, row.maxBytes), row.batches);
    }

private:
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(MpdCommandListTest)
#include "tst_mpdcommandlist.moc"
