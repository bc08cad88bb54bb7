// ctest-timeout: 180
#include "core/LibraryModel.h"
#include "core/QueueReader.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"

#include <QRegularExpression>

#include <memory>

using Reply = test::FakeMpd::Reply;
using test::filesOf;

namespace {

// Two client timeouts, of 5000 ms and 2000 ms, used by the scripted-queue tests.
const MPDClient::Timeouts kQuick{std::chrono::milliseconds(5000), std::chrono::milliseconds(2000)};

// One playlistinfo entry in MPD's "key: value" form. Id is pos + 100, so for pos 3 the file is
// Album/3.flac and the Id is 103, and the last of n entries has songId n + 99.
QByteArray entry(qint64 pos)
{
    return QStringLiteral("file: Album/%1.flac\nTitle: Song %1\nPos: %1\nId: %2\n")
        .arg(pos)
        .arg(pos + 100)
        .toUtf8();
}

// A scripted queue of `length` entries at `version`, answering "playlistinfo" whole and in windows as MPD
// does (a window past the end is refused); a window of more than `largestWindow` entries is dropped, as
// MPD drops a reply that outgrows its buffer.
class ScriptedQueue {
public:
    ScriptedQueue(test::FakeMpd &fake, qint64 length, qint64 largestWindow = 1'000'000)
        : length(length), largestWindow(largestWindow)
    {
        // The responder reads the fields through this at each command. A test can therefore change
        // length, version or onWindow mid-read and the next reply reflects it.
        fake.setResponder([this](const QString &line) -> std::optional<Reply> {
            // Matches only a "playlistinfo START:END" window, and is compiled once for all calls.
            static const QRegularExpression window(QStringLiteral("^playlistinfo (\\d+):(\\d+)$"));
            // status reports the version as "playlist" and the current length as "playlistlength".
            if (line == QLatin1String("status"))
                return Reply::text(QStringLiteral("playlist: %1\nplaylistlength: %2\nOK\n")
                                       .arg(version)
                                       .arg(this->length)
                                       .toUtf8());
            qint64 start = 0;
            qint64 end = this->length;
            if (const QRegularExpressionMatch match = window.match(line); match.hasMatch()) {
                start = match.captured(1).toLongLong();
                // The end is clamped to the length, so with length 95 the window 90:100 returns
                // entries 90 to 94. Only a start beyond the length is refused, so a window
                // starting exactly at the end gets an empty OK.
                end = std::min(match.captured(2).toLongLong(), this->length);
                if (start > this->length)
                    return Reply::text("ACK [2@0] {playlistinfo} Bad song index\n");
                // Only windows are counted, which lets a test tell a single whole read from a
                // windowed one. onWindow runs before this reply is built, so any change it makes
                // already shows in this window.
                ++windows;
                if (onWindow)
                    onWindow();
            } else if (line != QLatin1String("playlistinfo")) {
                // Commands other than status and playlistinfo get no scripted reply here.
                return std::nullopt;
            }
            // The size check also covers the plain whole read. With length 95 and largestWindow
            // 30, the whole read is dropped by closing the connection with nothing sent.
            if (end - start > this->largestWindow)
                return Reply::thenClose({});
            QByteArray bytes;
            for (qint64 pos = start; pos < end; ++pos)
                bytes += entry(pos);
            return Reply::text(bytes + "OK\n");
        });
    }

    qint64 length;
    qint64 largestWindow;
    // Starts at 7, the version the windowed rows expect to read back.
    int version = 7;
    // Counts window requests since construction.
    int windows = 0;
    std::function<void()> onWindow;
};

// The files a queue of the given length must list, in order.
QStringList expectedFiles(qint64 length)
{
    QStringList files;
    for (qint64 pos = 0; pos < length; ++pos)
        files << QStringLiteral("Album/%1.flac").arg(pos);
    return files;
}

} // namespace

Q_DECLARE_METATYPE(Reply)

class QueueReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheWholeQueue_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("expected"); // the length the caller expects
        QTest::addColumn<qint64>("largestWindow");
        QTest::addColumn<bool>("windowed");
        QTest::newRow("short: one read") << qint64(5) << qint64(5) << qint64(1000) << false;
        // An empty queue must still come back as a queue, just with no tracks.
        QTest::newRow("empty: one read") << qint64(0) << qint64(0) << qint64(1000) << false;
        QTest::newRow("long: windows") << qint64(95) << qint64(95) << qint64(1000) << true;
        QTest::newRow("a whole number of windows") << qint64(40) << qint64(40) << qint64(1000) << true;
        // The caller expects 5 entries, but the queue holds 95 and any reply over 30 entries is
        // dropped. The dropped whole read must lead to reading in windows.
        QTest::newRow("expected short but grown past one reply")
            << qint64(95) << qint64(5) << qint64(30) << true;
        // Every 10-entry window exceeds the 3-entry limit and is dropped. The reader must shrink
        // its windows until they get through.
        QTest::newRow("windows dropped until they are halved")
            << qint64(95) << qint64(95) << qint64(3) << true;
    }
    void readsTheWholeQueue()
    {
        QFETCH(qint64, length);
        QFETCH(qint64, expected);
        QFETCH(qint64, largestWindow);
        QFETCH(bool, windowed);
        test::FakeMpd fake;
        ScriptedQueue queue(fake, length, largestWindow);
        const MPDClient mpd(fake.host(), fake.port(), kQuick);
        // Windows of 10 entries first, then of about 1 KB.
        const QueueReader::Reading reading = QCoro::waitFor(QueueReader::read(mpd, expected, {10, 1000}));
        QVERIFY(!reading.unreachable);
        QVERIFY(reading.queue);
        QCOMPARE(filesOf(reading.queue->tracks), expectedFiles(length));
        if (length > 0)
            QCOMPARE(reading.queue->tracks.last().songId, std::optional<qint64>(length + 99));
        // Only a windowed read yields the version, "7" here. A single read leaves it empty.
        QCOMPARE(reading.queue->version, windowed ? QStringLiteral("7") : QString());
        QCOMPARE(queue.windows > 0, windowed);
        // Each window is read with the status, in one command list.
        for (const QStringList &lines : fake.connections()) {
            if (lines.last().startsWith(QLatin1String("playlistinfo ")))
                QFAIL("a window outside a command list");
        }
    }

    void aQueueThatChangesIsReadAgain()
    {
        test::FakeMpd fake;
        ScriptedQueue queue(fake, 35);
        const MPDClient mpd(fake.host(), fake.port(), kQuick);
        // Another client adds an entry while the second window is read.
        queue.onWindow = [&] {
            if (queue.windows == 2) {
                ++queue.version;
                ++queue.length;
            }
        };
        const QueueReader::Reading reading = QCoro::waitFor(QueueReader::read(mpd, 35, {10, 1000}));
        QVERIFY(reading.queue);
        QCOMPARE(filesOf(reading.queue->tracks), expectedFiles(36));
        QCOMPARE(reading.queue->version, QStringLiteral("8"));

        // A queue that never holds still is given up, not pieced together.
        queue.onWindow = [&] { ++queue.version; };
        const QueueReader::Reading restless = QCoro::waitFor(QueueReader::read(mpd, 36, {10, 1000}));
        QVERIFY(!restless.queue);
        QVERIFY(!restless.unreachable);
    }

    void failures_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<Reply>("reply"); // to every window and to the single read
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("empty"); // read as an empty queue
        QTest::newRow("refused single read: empty")
            << qint64(2) << Reply::text("ACK [4@0] {playlistinfo} no\n") << false << true;
        QTest::newRow("refused window: empty")
            << qint64(50) << Reply::text("ACK [4@0] {playlistinfo} no\n") << false << true;
        // A silent server is reported as unreachable, with no queue.
        QTest::newRow("MPD gone") << qint64(2) << Reply::silence() << true << false;
        // A window cannot shrink below one entry, so a drop at that size is reported as
        // unreachable.
        QTest::newRow("a window of one entry dropped") << qint64(50) << Reply::thenClose({}) << true << false;
    }
    void failures()
    {
        QFETCH(qint64, expected);
        QFETCH(Reply, reply);
        QFETCH(bool, unreachable);
        QFETCH(bool, empty);
        test::FakeMpd fake;
        // status always claims 50 entries at version 3. The rows choose a single read or windows
        // only through the expected length they pass.
        fake.setReply(QStringLiteral("status"), "playlist: 3\nplaylistlength: 50\nOK\n");
        fake.setResponder([reply](const QString &line) -> std::optional<Reply> {
            if (line.startsWith(QLatin1String("playlistinfo")))
                return reply;
            return std::nullopt;
        });
        const MPDClient mpd(fake.host(), fake.port(),
                            {std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
        const QueueReader::Reading reading = QCoro::waitFor(QueueReader::read(mpd, expected, {10, 1000}));
        QCOMPARE(reading.unreachable, unreachable);
        // A queue comes back only in the refused rows, and then it is empty.
        QCOMPARE(reading.queue.has_value(), empty);
        if (empty)
            QVERIFY(reading.queue->tracks.isEmpty());
    }

    // The real server with a small output buffer: a queue that one reply cannot hold is read whole, in
    // windows, and equals what MPD lists.
    void realServerQueueLargerThanItsBuffer()
    {
        test::RealMpd mpd(test::RealMpd::Options{QString(), QString(), 64});
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        // 600 entries are more than the server's small output buffer lets one reply carry.
        const QStringList queued = mpd.fillQueue(600);
        QVERIFY(!queued.isEmpty());
        const MPDClient client(mpd.host(), mpd.port());
        const QString whole = QStringLiteral("playlistinfo");
        // The whole read fails against this server, which confirms the windowed path is actually
        // exercised.
        QVERIFY(QCoro::waitFor(client.send(whole)).failed()); // MPD drops the single read

        // No window sizes are given, so the reader's defaults apply.
        const QueueReader::Reading reading = QCoro::waitFor(QueueReader::read(client, queued.size()));
        QVERIFY(reading.queue);
        QCOMPARE(filesOf(reading.queue->tracks), queued);
        QList<qint64> positions;
        for (const Track &track : reading.queue->tracks)
            positions << track.pos;
        // The last position being size − 1 shows that the windows joined with no gap or overlap.
        QCOMPARE(positions.last(), qint64(queued.size() - 1));
        // The version must equal the "playlist" value of a fresh status, so nothing changed while
        // reading.
        QCOMPARE(reading.queue->version,
                 MPDClient::parseResponse(mpd.command(QStringLiteral("status"))).value("playlist"));
    }
};

QUENLARK_TEST_MAIN(QueueReaderTest)
#include "tst_queuereader.moc"
