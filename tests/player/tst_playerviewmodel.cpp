/*
 * Tests PlayerViewModel against a scripted fake MPD server that records every protocol line it
 * receives, grouped by connection. Each test builds a Player, scripts the status, current song and
 * queue replies, and drives the model through refresh() or a command coroutine run to its end with
 * QCoro::waitFor. It then compares either the exact lines sent (everything since the last
 * newLines() call, or the per-connection lists) or the state the model's sub-objects expose. The
 * groups cover: commands on the wire, batching of adds into bounded command lists, how a poll
 * mirrors MPD, failure handling, queue versioning, output reads, change signals, the sample rate,
 * refresh serialization and the lifecycle. Tests that change shared settings or install fake
 * hardware put them back, and cleanup() clears the password after every test.
 */
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/TrackVersions.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/player/ScriptedPlayer.h"

#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

using Reply = test::FakeMpd::Reply;

namespace {

// The default "playing" poll reply: queue version 4, 3.25 s into a 10 s song, with an audio format
// and a bitrate, closed by OK as every MPD reply is.
const QByteArray kPlaying = "state: play\nplaylist: 4\nelapsed: 3.250\nduration: 10.000\naudio: 44100:16:2\n"
                            "bitrate: 900\nOK\n";
// Same state but with a 200 s song, so a seek to 12.9 s stays inside the song and is only cut to
// whole seconds.
const QByteArray kPlayingLong = "state: play\nplaylist: 4\nelapsed: 3.250\nduration: 200.000\nOK\n";
// Paused, so play/pause must send "pause 0" rather than "pause 1".
const QByteArray kPaused = "state: pause\nplaylist: 4\nelapsed: 3.250\nduration: 10.000\nOK\n";
// Stopped, with no elapsed or duration: the song length is unknown, which the seek rows rely on to
// check that no upper bound is applied.
const QByteArray kStopped = "state: stop\nplaylist: 4\nOK\n";
// One song at position 0 with song id 1; used both as the current song and as a one-entry queue.
const QByteArray kOneSong = "file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n";
// A bare OK reads as no current song or as an empty queue.
const QByteArray kNoSongs = "OK\n";

// A player state on a scripted MPD of its own; the current song and the queue are one song unless scripted.
struct Player : test::ScriptedPlayer {
    // Both the current-song reply and the queue reply start as kOneSong; tests rescript them with
    // script().
    Player() : ScriptedPlayer(kOneSong, kOneSong) {}
};

// Waits until a timer of the given interval, started now, has fired `count` times: timers of one interval
// fire in the order they were started, so one started earlier has had as many chances to fire.
bool timerIntervalsPass(std::chrono::milliseconds interval, int count)
{
    // fired and probe live on this stack frame, and so does the lambda's reference to them;
    // qWaitFor returns before either goes away.
    int fired = 0;
    QTimer probe;
    probe.setInterval(interval);
    QObject::connect(&probe, &QTimer::timeout, [&] { ++fired; });
    probe.start();
    // qWaitFor keeps processing events until the predicate holds or 30 s pass, and returns false
    // on timeout. For example, interval 20 ms and count 10 means the model's 20 ms timer has had
    // about ten chances to tick.
    return QTest::qWaitFor([&] { return fired >= count; }, 30000);
}

// A queue entry at `pos`, with MPD's song id when it has one.
Track queueEntry(qint64 pos, std::optional<qint64> songId)
{
    // A nullopt song id makes the queue commands fall back to the position, as the "without an id"
    // wire rows show.
    return test::TrackBuilder().pos(pos).songId(songId);
}

// Runs `task` to its end, then sets `ended`.
QCoro::Task<> noteEnd(QCoro::Task<> task, std::shared_ptr<bool> ended)
{
    // The flag is shared so the coroutine frame can still write it after the caller has dropped
    // the task, as refreshWaitingBehindAnotherEndsWhenThePlayerGoes does.
    co_await std::move(task);
    *ended = true;
}

// Builds an album from a folder and one track per file. An empty folder stands for an album at the
// top of the music folder, which the wire rows expect to be added file by file instead of by
// folder.
Album album(const QString &folder, const QStringList &files)
{
    // Tracks keep the order of files, which is the order of the add lines expected on the wire.
    QList<Track> tracks;
    for (const QString &file : files)
        tracks << test::TrackBuilder(file);
    return test::AlbumBuilder(folder).tracks(tracks);
}

using Operation = std::function<QCoro::Task<>(PlayerViewModel &)>;

// One row of commandsSendExactLines: the scripted MPD state, the operation to run and the exact
// lines it must produce.
struct WireCase {
    QByteArray status; // what the poll before the operation reads
    // The queue reply (playlistinfo) that the refresh before the operation reads.
    QByteArray queue;
    QHash<QString, QByteArray> replies; // further scripted replies
    // The model call under test, returned as a coroutine so the test can wait for it to finish.
    Operation run;
    QStringList wire; // every line the operation sends, its follow-up included
};

} // namespace

// Lets WireCase and Reply be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(WireCase)
Q_DECLARE_METATYPE(Reply)

class PlayerViewModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The title key the player uses must equal TrackVersions::key for accented text, bracketed
    // suffixes and padded spaces alike, so both sides group versions of a song the same way.
    void normalizeTrackTitleIsTheVersionKey()
    {
        for (const auto &[title, artist] :
             {std::pair{"Héllo (Live) [Remastered]", "Björk"}, {"Song  ", " A "}}) {
            // The literals are UTF-8 bytes with accented letters, so they are decoded explicitly
            // rather than converted as Latin-1.
            const QString t = QString::fromUtf8(title), a = QString::fromUtf8(artist);
            QCOMPARE(PlayerViewModel::normalizeTrackTitle(t, a), TrackVersions::key(t, a));
        }
    }

    // QTest runs cleanup() after every test function. failedPollShowsNothingPlaying sets a
    // password, and without this reset later tests would see an extra password line on the wire.
    void cleanup() { AppSettings::shared()->setMpdPassword(QString()); }

    // --- commands on the wire ---

    void commandsSendExactLines_data()
    {
        // Each row is a whole WireCase, so that rows read as one brace-initialized value.
        QTest::addColumn<WireCase>("row");
        // The follow-up after a playback command: status and current song read together in one
        // command list.
        const QStringList refresh{"command_list_ok_begin", "status", "currentsong", "command_list_end"};
        // The follow-up after a queue command: only the queue is read again.
        const QStringList queue{"playlistinfo"};
        // Wrapping each lambda in Operation gives every row's fifth member the same type.
        const auto op = [](auto f) { return Operation(f); };

        // kPlaying has state play, so play/pause sends "pause 1".
        QTest::newRow("play/pause while playing pauses")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.togglePlayPause(); }),
                        QStringList{"pause 1"} + refresh};
        QTest::newRow("play/pause while paused resumes")
            << WireCase{kPaused,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.togglePlayPause(); }),
                        QStringList{"pause 0"} + refresh};
        // Stopped with a one-song queue: a plain "play" starts the queue.
        QTest::newRow("play/pause stopped with a queue plays")
            << WireCase{kStopped,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.togglePlayPause(); }),
                        QStringList{"play"} + refresh};
        // Stopped with an empty queue falls back to "pause 0".
        QTest::newRow("play/pause stopped with an empty queue unpauses")
            << WireCase{kStopped,
                        kNoSongs,
                        {},
                        op([](PlayerViewModel &m) { return m.togglePlayPause(); }),
                        QStringList{"pause 0"} + refresh};
        QTest::newRow("stop") << WireCase{kPlaying,
                                          kOneSong,
                                          {},
                                          op([](PlayerViewModel &m) { return m.stopPlayback(); }),
                                          QStringList{"stop"} + refresh};
        // With the 200 s song, 12.9 is truncated, not rounded: "seekcur 12".
        QTest::newRow("seek cuts to whole seconds")
            << WireCase{kPlayingLong,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.seek(12.9); }),
                        QStringList{"seekcur 12"} + refresh};
        // kPlaying's song is 10 s long, so 12.9 is held to 10.
        QTest::newRow("seek past the end goes to the end")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.seek(12.9); }),
                        QStringList{"seekcur 10"} + refresh};
        // 0.4 truncates to 0.
        QTest::newRow("seek below a second") << WireCase{kPlaying,
                                                         kOneSong,
                                                         {},
                                                         op([](PlayerViewModel &m) { return m.seek(0.4); }),
                                                         QStringList{"seekcur 0"} + refresh};
        // 7.99 also truncates down, to 7.
        QTest::newRow("seek within the song") << WireCase{kPlaying,
                                                          kOneSong,
                                                          {},
                                                          op([](PlayerViewModel &m) { return m.seek(7.99); }),
                                                          QStringList{"seekcur 7"} + refresh};
        // A negative position is held to 0.
        QTest::newRow("seek before the start goes to 0")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.seek(-3); }),
                        QStringList{"seekcur 0"} + refresh};
        // kStopped gives no duration, so 12.9 is only truncated to 12, with no upper bound.
        QTest::newRow("seek of unknown length is not held to it")
            << WireCase{kStopped,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.seek(12.9); }),
                        QStringList{"seekcur 12"} + refresh};
        // A NaN or infinite position sends nothing at all, not even the follow-up refresh.
        QTest::newRow("seek to NaN is ignored") << WireCase{
            kPlaying,
            kOneSong,
            {},
            op([](PlayerViewModel &m) { return m.seek(std::numeric_limits<double>::quiet_NaN()); }),
            QStringList{}};
        QTest::newRow("seek to infinity is ignored") << WireCase{
            kPlaying,
            kOneSong,
            {},
            op([](PlayerViewModel &m) { return m.seek(std::numeric_limits<double>::infinity()); }),
            QStringList{}};
        // next, previous and play-by-position each send one line, then the playback follow-up.
        QTest::newRow("next") << WireCase{kPlaying,
                                          kOneSong,
                                          {},
                                          op([](PlayerViewModel &m) { return m.next(); }),
                                          QStringList{"next"} + refresh};
        QTest::newRow("previous") << WireCase{kPlaying,
                                              kOneSong,
                                              {},
                                              op([](PlayerViewModel &m) { return m.prev(); }),
                                              QStringList{"previous"} + refresh};
        QTest::newRow("play a position") << WireCase{kPlaying,
                                                     kOneSong,
                                                     {},
                                                     op([](PlayerViewModel &m) { return m.playTrack(3); }),
                                                     QStringList{"play 3"} + refresh};
        // Playing an album replaces the queue: clear, add the folder quoted, play, then both the
        // queue read and the status refresh.
        QTest::newRow("play an album") << WireCase{
            kStopped,
            kOneSong,
            {},
            op([](PlayerViewModel &m) { return m.playAlbum(album("Aurora Fields/Northern Lights", {})); }),
            QStringList{"clear", "add \"Aurora Fields/Northern Lights\"", "play"} + queue + refresh};
        // A double quote inside the argument is escaped with a backslash inside the surrounding
        // quotes.
        QTest::newRow("play an album whose folder has a quote")
            << WireCase{kStopped,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.playAlbum(album("Live \"1977\"", {})); }),
                        QStringList{"clear", "add \"Live \\\"1977\\\"\"", "play"} + queue + refresh};
        // With an empty folder, the album's files are added in one command list between clear and
        // play.
        QTest::newRow("play an album at the top of the music folder adds its files")
            << WireCase{kStopped,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) {
                            return m.playAlbum(album("", {"a.flac", "b.flac"}));
                        }),
                        QStringList{"clear", "command_list_ok_begin", "add \"a.flac\"", "add \"b.flac\"",
                                    "command_list_end", "play"} +
                            queue + refresh};
        // Queueing an album leaves playback alone, so only the queue is read afterwards.
        QTest::newRow("queue an album") << WireCase{
            kPlaying,
            kOneSong,
            {},
            op([](PlayerViewModel &m) { return m.enqueueAlbum(album("The Quiet Hours/Night Transit", {})); }),
            QStringList{"add \"The Quiet Hours/Night Transit\""} + queue};
        // At the top of the music folder, queueing goes through a command list, even for a single
        // file.
        QTest::newRow("queue an album at the top of the music folder")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.enqueueAlbum(album("", {"c.mp3"})); }),
                        QStringList{"command_list_ok_begin", "add \"c.mp3\"", "command_list_end"} + queue};
        // A backslash in the path is doubled inside the quoted argument.
        QTest::newRow("queue a file")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.enqueueTrack(QStringLiteral("A/b\\c.flac")); }),
                        QStringList{"add \"A/b\\\\c.flac\""} + queue};
        // The id from addid's reply ("Id: 42") is sent back in "playid 42"; then both the queue
        // and the status are read.
        QTest::newRow("queue and play a file")
            << WireCase{kPlaying,
                        kOneSong,
                        {{"addid \"x.flac\"", "Id: 42\nOK\n"}},
                        op([](PlayerViewModel &m) { return m.enqueueAndPlay(QStringLiteral("x.flac")); }),
                        QStringList{"addid \"x.flac\"", "playid 42"} + queue + refresh};
        // When addid is refused there is no playid, but both follow-up reads still run.
        QTest::newRow("queue and play a refused file")
            << WireCase{kPlaying,
                        kOneSong,
                        {{"addid \"x.flac\"", "ACK [50@0] {addid} No such song\n"}},
                        op([](PlayerViewModel &m) { return m.enqueueAndPlay(QStringLiteral("x.flac")); }),
                        QStringList{"addid \"x.flac\""} + queue + refresh};
        // The id must be all digits: "4;clear" is not echoed in a playid line, so no extra command
        // can reach the wire through it.
        QTest::newRow("an id that is not a number is not sent back")
            << WireCase{kPlaying,
                        kOneSong,
                        {{"addid \"x.flac\"", "Id: 4;clear\nOK\n"}},
                        op([](PlayerViewModel &m) { return m.enqueueAndPlay(QStringLiteral("x.flac")); }),
                        QStringList{"addid \"x.flac\""} + queue + refresh};
        // removeFromQueue takes a position and sends delete with it.
        QTest::newRow("remove a position")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.removeFromQueue(2); }),
                        QStringList{"delete 2"} + queue};
        // With a song id, the entry is played by id and its position 3 is ignored.
        QTest::newRow("play a queue entry by its song id")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.playQueueEntry(queueEntry(3, 17)); }),
                        QStringList{"playid 17"} + refresh};
        QTest::newRow("play a queue entry without an id by its position")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.playQueueEntry(queueEntry(3, std::nullopt)); }),
                        QStringList{"play 3"} + refresh};
        // Removing follows the same rule as playing: deleteid when the id is known, delete by
        // position otherwise.
        QTest::newRow("remove a queue entry by its song id")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.removeQueueEntry(queueEntry(2, 17)); }),
                        QStringList{"deleteid 17"} + queue};
        QTest::newRow("remove a queue entry without an id by its position") << WireCase{
            kPlaying,
            kOneSong,
            {},
            op([](PlayerViewModel &m) { return m.removeQueueEntry(queueEntry(2, std::nullopt)); }),
            QStringList{"delete 2"} + queue};
        QTest::newRow("clear") << WireCase{kPlaying,
                                           kOneSong,
                                           {},
                                           op([](PlayerViewModel &m) { return m.clearQueue(); }),
                                           QStringList{"clear"} + queue};
        // Replacing the queue with files: clear, one command list of adds, play, then only the
        // queue read, with no status refresh.
        QTest::newRow("replace the queue with files")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) {
                            return m.enqueueAndPlayAll({"a.flac", "b.flac"});
                        }),
                        QStringList{"clear", "command_list_ok_begin", "add \"a.flac\"", "add \"b.flac\"",
                                    "command_list_end", "play"} +
                            queue};
        // With no files there is no command list at all, only clear and play.
        QTest::newRow("replace the queue with nothing")
            << WireCase{kPlaying,
                        kOneSong,
                        {},
                        op([](PlayerViewModel &m) { return m.enqueueAndPlayAll({}); }),
                        QStringList{"clear", "play"} + queue};
    }
    void commandsSendExactLines()
    {
        // Each row scripts its own status and queue; the current song is always kOneSong.
        QFETCH(WireCase, row);
        Player player;
        player.script(row.status, kOneSong, row.queue);
        // Every extra reply is keyed by the exact command line it answers.
        for (auto it = row.replies.cbegin(); it != row.replies.cend(); ++it)
            player.fake.setReply(it.key(), it.value());
        player.refresh(); // reads the queue and the outputs, so the follow-up reads neither
        // Drops the lines from that refresh so the comparison covers only the operation.
        player.newLines();

        // waitFor runs the event loop until the operation's coroutine has finished, follow-up
        // reads included.
        QCoro::waitFor(row.run(*player.model));
        QCOMPARE(player.newLines(), row.wire);
    }

    // 2500 adds are split into command lists of at most 1000 entries: 1000, 1000 and 500.
    void manyFilesGoInBoundedCommandLists()
    {
        Player player;
        player.script(kPlaying);
        player.refresh();
        player.newLines();
        // connections() holds one list of lines per connection; this index marks where the
        // operation's connections start.
        const int firstConnection = int(player.fake.connections().size());
        QStringList files, adds;
        for (int i = 0; i < 2500; ++i) {
            // i / 10 puts ten files under each artist, and the quotes in every name check that
            // escaping holds across the batches.
            files << QStringLiteral("Artist %1/Album/%2 \"take\".flac").arg(i / 10).arg(i);
            adds << QStringLiteral("add \"Artist %1/Album/%2 \\\"take\\\".flac\"").arg(i / 10).arg(i);
        }
        QCoro::waitFor(player.model->enqueueAndPlayAll(files));

        const auto list = [](const QStringList &commands) {
            return QStringList{"command_list_ok_begin"} + commands + QStringList{"command_list_end"};
        };
        // Each entry is one connection's lines, so clear, each command list, play and the queue
        // read each go on a connection of their own.
        const QList<QStringList> expected{
            {"clear"}, list(adds.mid(0, 1000)), list(adds.mid(1000, 1000)), list(adds.mid(2000)),
            {"play"},  {"playlistinfo"}};
        QCOMPARE(player.fake.connections().mid(firstConnection), expected);
    }

    // Besides the count limit, each list is held to 256 KiB of add lines.
    void longPathsKeepEachListWithinItsBytes()
    {
        Player player;
        player.script(kPlaying);
        player.refresh();
        const int firstConnection = int(player.fake.connections().size());
        QStringList files;
        for (int i = 0; i < 600; ++i)
            files << QStringLiteral("%1/").arg(i) + QString(1000, QLatin1Char('x'));
        QCoro::waitFor(player.model->enqueueAndPlayAll(files));

        QStringList added;
        int lists = 0;
        for (const QStringList &lines : player.fake.connections().mid(firstConnection)) {
            // Skips the connections that are not add lists: clear, play and the queue read.
            if (lines.value(0) != QLatin1String("command_list_ok_begin"))
                continue;
            ++lists;
            // Strips command_list_ok_begin and command_list_end and keeps only the adds.
            const QStringList adds = lines.mid(1, lines.size() - 2);
            // The adds joined by newlines, plus the last newline, must fit in 262144 bytes.
            QVERIFY(adds.join(QLatin1Char('\n')).toUtf8().size() + 1 <= 256 * 1024);
            added += adds;
        }
        // Every file is sent in some list: the totals match, and the last add is file 599.
        QCOMPARE(added.size(), files.size());
        QCOMPARE(added.last(), QStringLiteral("add \"599/%1\"").arg(QString(1000, QLatin1Char('x'))));
        // About 259 lines of about 1011 bytes fit in 256 KiB, so 600 adds need 3 lists.
        QCOMPARE(lists, 3); // about 250 adds of a kilobyte fit in 256 KiB
    }

    // gone.flac is refused inside the list. The model then sends a second list holding only the
    // files after it (b and c) and still plays, so one missing file does not drop the rest of the
    // queue.
    void aFileMpdRefusesIsLeftOutAndTheRestStillAdded()
    {
        Player player;
        player.script(kPlaying);
        // Error code 50 in the ACK is MPD's "no such file" error.
        player.fake.setReply(QStringLiteral("add \"gone.flac\""), "ACK [50@0] {add} No such song\n");
        player.refresh();
        player.newLines();
        QCoro::waitFor(player.model->enqueueAndPlayAll({"a.flac", "gone.flac", "b.flac", "c.flac"}));
        QCOMPARE(
            player.newLines(),
            (QStringList{"clear", "command_list_ok_begin", "add \"a.flac\"", "add \"gone.flac\"",
                         "add \"b.flac\"", "add \"c.flac\"", "command_list_end", "command_list_ok_begin",
                         "add \"b.flac\"", "add \"c.flac\"", "command_list_end", "play", "playlistinfo"}));
    }

    // Error code 4 means permission denied: the list is not sent again, but play and the queue
    // read still follow.
    void aListRefusedForLackOfPermissionIsNotRetried()
    {
        Player player;
        player.script(kPlaying);
        player.fake.setReply(QStringLiteral("add \"a.flac\""),
                             "ACK [4@0] {add} you don't have permission for \"add\"\n");
        player.refresh();
        player.newLines();
        QCoro::waitFor(player.model->enqueueAndPlayAll({"a.flac", "b.flac"}));
        QCOMPARE(player.newLines(),
                 (QStringList{"clear", "command_list_ok_begin", "add \"a.flac\"", "add \"b.flac\"",
                              "command_list_end", "play", "playlistinfo"}));
    }

    // Every reply closes the connection without an answer. The album command still walks through
    // its whole sequence and ends disconnected, and the queue it had before is kept.
    void commandsGoOnWhenMpdIsGone()
    {
        Player player;
        player.script(kPlaying);
        player.refresh();
        QCOMPARE(player.model->queue()->playlist().size(), 1);
        // The default reply covers lines with no reply of their own, such as the windowed queue
        // reads "playlistinfo a:b".
        player.fake.setDefaultReply(Reply::thenClose({}));
        for (const char *command : {"status", "currentsong", "playlistinfo"})
            player.fake.setReply(QLatin1String(command), Reply::thenClose({}));
        player.newLines();

        QCoro::waitFor(player.model->playAlbum(album("A", {})));
        const QStringList lines = player.newLines();
        // The first four lines show that no step is skipped after the earlier ones fail.
        QCOMPARE(lines.mid(0, 4), (QStringList{"clear", "add \"A\"", "play", "playlistinfo"}));
        // A dropped queue read is tried in ever smaller windows, down to one entry.
        QCOMPARE(lines.filter(QRegularExpression("^playlistinfo \\d")).last(),
                 QStringLiteral("playlistinfo 0:1"));
        // The status refresh comes last, after every attempt to read the queue.
        QCOMPARE(lines.last(4),
                 (QStringList{"command_list_ok_begin", "status", "currentsong", "command_list_end"}));
        QCOMPARE(player.model->queue()->playlist().size(), 1); // a failed queue read keeps the queue
        QCOMPARE(player.model->connection()->connected(), false);
    }

    // A queue read replaces the shown queue completely rather than merging into it.
    void queueReadReplacesPlaylist()
    {
        Player player;
        // Two queue entries, with the second one's file checked by position.
        player.script(kStopped, kNoSongs, "file: a.flac\nPos: 0\nfile: b.flac\nPos: 1\nOK\n");
        player.refresh();
        QCOMPARE(player.model->queue()->playlist().size(), 2);
        QCOMPARE(player.model->queue()->playlist().at(1).file, QStringLiteral("b.flac"));

        // Cleared by another client: the queue read empties it; so does a refused read.
        player.fake.setReply(QStringLiteral("playlistinfo"), kNoSongs);
        QCoro::waitFor(player.model->removeFromQueue(0));
        QVERIFY(player.model->queue()->playlist().isEmpty());
    }

    // A tick's queue read and a queue command's own read run on connections of their own: the tick's, begun
    // first, may end last, and its older queue must not replace the newer one.
    void anOlderQueueReadEndingLastIsNotShown()
    {
        Player player;
        player.script(kStopped, kNoSongs, "file: a.flac\nPos: 0\nOK\n");
        player.refresh();
        // Queue version 5 differs from the one already read, so the tick reads the queue again.
        player.fake.setReply(QStringLiteral("status"), "state: stop\nplaylist: 5\nplaylistlength: 1\nOK\n");
        // The tick's read: the rest of its reply comes 50 ms after its first bytes.
        player.fake.setReply(QStringLiteral("playlistinfo"), Reply::split("file: a.flac\nPos: 0\nOK\n", 6));
        player.newLines();
        bool ticked = false;
        // The tick runs in the background; ticked is set when its coroutine ends.
        QCoro::connect(player.model->refresh(), this, [&] { ticked = true; });
        // Two playlistinfo lines means the tick's read has been sent: the first was from the
        // earlier refresh.
        QTRY_VERIFY(player.fake.allLines().count(QStringLiteral("playlistinfo")) == 2);
        // Meanwhile another song went in, and a queue command reads the queue.
        player.fake.setReply(QStringLiteral("playlistinfo"),
                             "file: a.flac\nPos: 0\nfile: b.flac\nPos: 1\nOK\n");
        // This read starts later but finishes while the tick's split reply is still arriving.
        QCoro::waitFor(player.model->queue()->refreshPlaylist());
        QTRY_VERIFY(ticked);
        // The tick ends last with its one-song reply, yet the two-song queue from the newer read
        // stays.
        QCOMPARE(player.model->queue()->playlist().size(), 2);
    }

    // Stopping marks the player as stopped by the user and turns radio off, clearing its seed
    // context so the radio does not refill the queue.
    void stopTurnsRadioOffAndKeepsTheQueueFromRadio()
    {
        Player player;
        player.script(kPlaying);
        player.refresh();
        QVERIFY(!player.model->userStopped());
        // Radio is turned on and seeded so there is something for stopPlayback to clear.
        player.model->radio()->setRadioEnabled(true);
        player.model->radio()->setRadioContext(
            RadioEngine::SeedContext{{"rock"}, "Aurora Fields", "2010", ""});

        // The follow-up refresh after stop reads a stopped MPD.
        player.script(kStopped);
        QCoro::waitFor(player.model->stopPlayback());
        QVERIFY(player.model->userStopped());
        QCOMPARE(player.model->radio()->radioEnabled(), false);
        QCOMPARE(player.model->radio()->radioContext(), std::nullopt);

        // A tick that still finds MPD playing from before the stop does not undo it.
        player.refresh();
        QVERIFY(player.model->userStopped());

        // Play/pause clears the user-stopped mark.
        QCoro::waitFor(player.model->togglePlayPause());
        QVERIFY(!player.model->userStopped());
    }

    // A stopped tick keeps the mark; the first tick that reads play clears it.
    void userStoppedClearsWhenMpdPlays()
    {
        Player player;
        player.script(kStopped);
        QCoro::waitFor(player.model->stopPlayback());
        QVERIFY(player.model->userStopped());
        player.refresh();
        QVERIFY(player.model->userStopped());
        player.script(kPlaying);
        player.refresh();
        QVERIFY(!player.model->userStopped());
    }

    // --- the poll ---

    void pollMirrorsMpd_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("song");
        QTest::addColumn<QStringList>("texts"); // title, artist, album, file, state, audio format, bitrate
        // pos is nullopt when there is no current song or its Pos cannot be read as a whole
        // number.
        QTest::addColumn<std::optional<qint64>>("pos");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("duration");

        QTest::newRow("playing a tagged song")
            << QByteArray(
                   "state: play\nelapsed: 3.250\nduration: 10.000\naudio: 96000:24:2\nbitrate: 2304\nOK\n")
            << QByteArray("file: A/01.flac\nTitle: Frost\nArtist: Aurora\nAlbum: Lights\nPos: 2\nId: 7\nOK\n")
            << QStringList{"Frost", "Aurora", "Lights", "A/01.flac", "play", "96000:24:2", "2304"}
            << std::optional<qint64>(2) << 3.25 << 10.0;
        // With no Title tag, the file path is shown as the title; empty artist, album, format and
        // bitrate stay empty.
        QTest::newRow("a song without a title shows its file")
            << QByteArray("state: pause\nelapsed: 1\nduration: 2\nOK\n")
            << QByteArray("file: A/02 untitled.flac\nPos: 0\nOK\n")
            << QStringList{"A/02 untitled.flac", "", "", "A/02 untitled.flac", "pause", "", ""}
            << std::optional<qint64>(0) << 1.0 << 2.0;
        // With no current song, the title shows "---" and both times read 0.
        QTest::newRow("no current song")
            << QByteArray("state: stop\nOK\n") << QByteArray("OK\n")
            << QStringList{"---", "", "", "", "stop", "", ""} << std::optional<qint64>() << 0.0 << 0.0;
        // "soon" and "nan" read as 0, and a fractional Pos such as 1.5 reads as no position.
        QTest::newRow("numbers that are not numbers read as none")
            << QByteArray("state: play\nelapsed: soon\nduration: nan\nOK\n")
            << QByteArray("file: x.flac\nPos: 1.5\nOK\n")
            << QStringList{"x.flac", "", "", "x.flac", "play", "", ""} << std::optional<qint64>() << 0.0
            << 0.0;
        // A refused status (error code 5, unknown command) reads as stopped, yet the connection
        // still counts as up with no error, as pollMirrorsMpd checks for every row.
        QTest::newRow("a refused status reads as stopped")
            << QByteArray("ACK [5@0] {status} unknown command \"status\"\n") << QByteArray("OK\n")
            << QStringList{"---", "", "", "", "stop", "", ""} << std::optional<qint64>() << 0.0 << 0.0;
    }
    void pollMirrorsMpd()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, song);
        QFETCH(QStringList, texts);
        QFETCH(std::optional<qint64>, pos);
        QFETCH(double, elapsed);
        QFETCH(double, duration);
        Player player;
        player.script(status, song);
        player.refresh();

        // Read through a const reference, so only the read-only getters are used.
        const PlayerViewModel &m = *player.model;
        QCOMPARE(
            (QStringList{m.nowPlaying()->currentTitle(), m.nowPlaying()->currentArtist(),
                         m.nowPlaying()->currentAlbum(), m.nowPlaying()->currentFile(),
                         m.nowPlaying()->state(), m.nowPlaying()->audioFormat(), m.nowPlaying()->bitrate()}),
            texts);
        QCOMPARE(m.nowPlaying()->currentPos(), pos);
        QCOMPARE(m.nowPlaying()->elapsed(), elapsed);
        QCOMPARE(m.nowPlaying()->duration(), duration);
        QCOMPARE(m.connection()->connected(), true);
        QCOMPARE(m.connection()->error(), std::nullopt);
        // The waveform follows the current file and is empty when there is none.
        QCOMPARE(m.analysis()->waveformFile(), m.nowPlaying()->currentFile());
    }

    void failedPollShowsNothingPlaying_data()
    {
        // An empty password means no password line is sent before the reads.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("error");
        // thenClose({}) closes the connection with no reply, and the user sees the connection
        // error text.
        QTest::newRow("status unreachable") << ""
                                            << "status" << Reply::thenClose({}) << "Sin conexion a MPD";
        QTest::newRow("current song unreachable")
            << ""
            << "currentsong" << Reply::thenClose({}) << "Sin conexion a MPD";
        QTest::newRow("queue unreachable") << ""
                                           << "playlistinfo" << Reply::thenClose({}) << "Sin conexion a MPD";
        // A permission ACK is turned into a message that points the user to the password field.
        QTest::newRow("no permission")
            << ""
            << "status" << Reply::text("ACK [4@0] {status} you don't have permission for \"status\"\n")
            << "MPD refused access: you don't have permission for \"status\". Type this MPD's password in "
               "the "
               "Password field in Settings.";
        // With the password "guess" set, the model sends 'password "guess"' first, and the ACK
        // with code 3 gives the wrong-password message.
        QTest::newRow("wrong password")
            << "guess"
            << "password \"guess\"" << Reply::text("ACK [3@0] {password} incorrect password\n")
            << "MPD refused access: incorrect password. If this MPD has no password, clear the Password "
               "field in "
               "Settings; otherwise type the right password there.";
    }
    void failedPollShowsNothingPlaying()
    {
        QFETCH(QString, password);
        QFETCH(QString, command);
        QFETCH(Reply, reply);
        QFETCH(QString, error);
        Player player;
        // A playing state with title A and a one-entry queue, so that the failure visibly clears
        // the song but keeps the queue.
        player.script(kPlaying, "file: a.flac\nTitle: A\nPos: 0\nOK\n", "file: a.flac\nPos: 0\nOK\n");
        player.refresh();
        QVERIFY(player.model->connection()->connected());

        AppSettings::shared()->setMpdPassword(password);
        player.fake.setReply(command, reply);
        // Windowed queue reads carry a range and miss the exact key, so the default reply makes
        // them fail too.
        if (command == QLatin1String("playlistinfo"))
            player.fake.setDefaultReply(reply); // the queue's windows too
        // Queue version 5 differs from kPlaying's 4, so the queue is read again; status fails only
        // in the row that targets it.
        player.fake.setReply(QStringLiteral("status"), command == QLatin1String("status")
                                                           ? reply
                                                           : Reply::text("state: play\nplaylist: 5\nOK\n"));
        // Counts title changes during the failing refresh: A to "---" must be announced exactly
        // once.
        QSignalSpy titleChanged(player.model.get()->nowPlaying(), &NowPlaying::currentTitleChanged);
        player.refresh();
        QCOMPARE(player.model->connection()->connected(), false);
        QCOMPARE(player.model->connection()->error(), std::optional<QString>(error));
        // Nothing that only a reachable MPD can tell stays: no song, nothing playing; the queue stays.
        QCOMPARE(player.model->nowPlaying()->currentTitle(), QStringLiteral("---"));
        QCOMPARE(player.model->nowPlaying()->state(), QStringLiteral("stop"));
        QVERIFY(!player.model->nowPlaying()->currentPos());
        QCOMPARE(player.model->nowPlaying()->elapsed(), 0.0);
        QCOMPARE(player.model->nowPlaying()->duration(), 0.0);
        QCOMPARE(player.model->queue()->playlist().size(), 1);
        QCOMPARE(titleChanged.count(), 1);

        // The next poll that gets through clears both.
        AppSettings::shared()->setMpdPassword(QString());
        // A successful stopped poll with no password brings back connected and clears the error.
        player.script(kStopped);
        player.refresh();
        QCOMPARE(player.model->connection()->connected(), true);
        QCOMPARE(player.model->connection()->error(), std::nullopt);
    }

    void pollClearsLibraryLoadError()
    {
        Player player;
        // An error set by a library load is cleared by the next successful poll.
        player.model->connection()->setError(QStringLiteral("Error cargando biblioteca"));
        player.script(kStopped);
        player.refresh();
        QCOMPARE(player.model->connection()->error(), std::nullopt);
    }

    void queueIsReadWhenItsVersionChanges()
    {
        Player player;
        // Each call takes the lines sent since the last one and counts the queue reads among them.
        const auto queueReads = [&] { return player.newLines().count(QStringLiteral("playlistinfo")); };
        // Version 5 is new, so it is read once; the same version on the next tick is not read.
        player.script("state: stop\nplaylist: 5\nOK\n");
        player.refresh();
        QCOMPARE(queueReads(), 1);
        player.refresh();
        QCOMPARE(queueReads(), 0);

        // A failed read is tried again on the next tick.
        player.script("state: stop\nplaylist: 6\nOK\n", kOneSong, QByteArray());
        player.fake.setReply(QStringLiteral("playlistinfo"), Reply::thenClose({}));
        player.fake.setDefaultReply(Reply::thenClose({})); // the queue's windows too
        player.refresh();
        QCOMPARE(queueReads(), 1);
        // Replies work again; version 6 is read once more because its last read failed, and then
        // not again.
        player.fake.setDefaultReply(Reply::text("OK\n"));
        player.script("state: stop\nplaylist: 6\nOK\n");
        player.refresh();
        QCOMPARE(queueReads(), 1);
        player.refresh();
        QCOMPARE(queueReads(), 0);

        // After a reconnection the queue is read whatever its version.
        QSignalSpy refreshed(player.model.get(), &PlayerViewModel::refreshFinished);
        // Reconnecting forgets the version and starts a library load, which ends with a refresh of
        // its own.
        player.model->reconnect();
        QTRY_VERIFY(refreshed.count() >= 1); // the load that follows ends with a refresh of its own
        QStringList lines = player.newLines();
        // Only the lines before the library load's "update" belong to the reconnect's own reading.
        lines = lines.mid(
            0, lines.indexOf(QStringLiteral("update"))); // the library load that follows reads it too
        QCOMPARE(lines.count(QStringLiteral("playlistinfo")), 1);

        // A status without a version reads as the empty version of a fresh player state.
        Player unversioned;
        // The fresh player's version and this status's missing version compare equal, so no read
        // is made.
        unversioned.script("state: stop\nOK\n");
        unversioned.refresh();
        QCOMPARE(unversioned.newLines().count(QStringLiteral("playlistinfo")), 0);
    }

    // Outputs are read on the 1st, 11th and 21st successful refresh. Failures (i = 4, 5, 6) do not
    // advance the count, and neither does anything else except a success.
    void outputsAreReadOnEveryTenthSuccessfulRefresh()
    {
        Player player;
        player.script(kPlaying);
        QList<int> outputReads; // the successful refreshes (counted from 1) that read the outputs
        int successes = 0;
        for (int i = 0; i < 25; ++i) {
            // Three failures in 25 rounds leave 22 successes, enough to reach the 21st.
            const bool failing = i >= 4 && i < 7;
            player.fake.setReply(QStringLiteral("status"),
                                 failing ? Reply::thenClose({}) : Reply::text(kPlaying));
            if (i == 8)
                QCoro::waitFor(player.model->next()); // the refresh after a command counts too
            else
                player.refresh();
            if (!failing)
                ++successes;
            // newLines() also clears the record, so each round sees only its own lines.
            if (player.newLines().contains(QStringLiteral("outputs")))
                outputReads << successes;
        }
        QCOMPARE(outputReads, (QList<int>{1, 11, 21}));
    }

    // The poll's readings take turns on one connection kept open; a command still has one of its own.
    void pollReadsOnOneConnection()
    {
        // Three ticks, then a command whose follow-up refresh shares the poll's connection.
        Player player;
        player.script(kPlaying);
        for (int i = 0; i < 3; ++i)
            player.refresh();
        QCoro::waitFor(player.model->next());

        const QList<QStringList> connections = player.fake.connections();
        const auto reads = [](const QStringList &lines) { return lines.contains(QStringLiteral("status")); };
        // Exactly one connection ever carries status: the poll's kept connection.
        QCOMPARE(std::count_if(connections.cbegin(), connections.cend(), reads), 1);
        const QStringList kept = connections.constFirst();
        QCOMPARE(kept.count(QStringLiteral("status")), 4); // three ticks and the one after the command
        // The periodic outputs read and the queue read also go on the kept connection.
        QVERIFY(kept.contains(QStringLiteral("outputs")));
        QVERIFY(kept.contains(QStringLiteral("playlistinfo")));
        // The command went on a connection of its own, with next as its only line.
        QVERIFY(connections.contains(QStringList{QStringLiteral("next")}));
    }

    // An outputs reply becomes one entry per outputid, with its name and enabled flag.
    void outputsAreReadIntoTheList()
    {
        Player player;
        // Output 1 ("FIFO") is disabled, which the checks below read back.
        player.fake.setReply(QStringLiteral("outputs"),
                             "outputid: 0\noutputname: Null\nplugin: null\noutputenabled: 1\n"
                             "outputid: 1\noutputname: FIFO\nplugin: fifo\noutputenabled: 0\nOK\n");
        QCoro::waitFor(player.model->refreshOutputs());
        QCOMPARE(player.model->connection()->audioOutputs().size(), 2);
        QCOMPARE(player.model->connection()->audioOutputs().at(1).name, QStringLiteral("FIFO"));
        QCOMPARE(player.model->connection()->audioOutputs().at(1).enabled, false);

        player.fake.setReply(QStringLiteral("outputs"), Reply::thenClose({}));
        QCoro::waitFor(player.model->refreshOutputs());
        QCOMPARE(player.model->connection()->audioOutputs().size(), 2); // a failed read keeps the list
    }

    void tickAnnouncesOnlyWhatChanged()
    {
        Player player;
        player.script(kPlaying);
        player.refresh();
        // The new file's waveform arrives in the background (400 zeros: the file is not on this disk);
        // let it land before counting what the next ticks announce.
        QTRY_COMPARE(player.model->analysis()->waveformPeaks().size(), 400);

        // One spy for each *Changed signal on the model and each of its sub-objects. They are held
        // by shared_ptr because QSignalSpy cannot be copied into the list.
        QList<std::pair<QString, std::shared_ptr<QSignalSpy>>> spies;
        PlayerViewModel *model = player.model.get();
        const QList<QObject *> state{
            model,          model->connection(), model->nowPlaying(), model->queue(), model->library(),
            model->radio(), model->sampleRate(), model->analysis()};
        for (QObject *object : state) {
            const QMetaObject *meta = object->metaObject();
            // Starting at methodOffset skips signals inherited from QObject and so keeps only each
            // class's own signals.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Changed"))
                    spies << std::pair{QString::fromLatin1(method.name()),
                                       std::make_shared<QSignalSpy>(object, method)};
            }
        }
        // Returns the names of the signals that fired since the last call and empties every spy.
        const auto announced = [&] {
            QStringList names;
            for (const auto &[name, spy] : spies) {
                if (!spy->isEmpty())
                    names << name;
                spy->clear();
            }
            return names;
        };

        // An identical tick announces nothing.
        player.refresh();
        QCOMPARE(announced(), QStringList());
        QByteArray later = kPlaying;
        // Only elapsed differs (3.25 to 4.25), so only elapsedChanged may fire.
        later.replace("elapsed: 3.250", "elapsed: 4.250");
        player.script(later);
        player.refresh();
        QCOMPARE(announced(), QStringList{"elapsedChanged"});
    }

    void sampleRateFollowsThePoll()
    {
        const QString dac = QStringLiteral("hw:CARD=DAC,DEV=0");
        // The installed fake hardware is removed at the end; it records each rate change
        // requested.
        const auto hardware = test::FakeAudioHardware::install();
        // Device 7, named DAC with this UID, currently at 48000 Hz.
        hardware->setDevices({test::FakeAudioHardware::outputDevice(7, "DAC", dac, 48000)});
        AppSettings::shared()->setSampleRateDeviceUID(dac);
        Player player;
        // The enabled ALSA output named DAC is the one matched to the chosen device.
        player.fake.setReply(QStringLiteral("outputs"),
                             "outputid: 0\noutputname: DAC\nplugin: alsa\noutputenabled: 1\nOK\n");
        QCoro::waitFor(player.model->refreshOutputs()); // as start() does before the first poll

        // Playing at 96000 Hz: the device is matched and exactly one rate change is requested.
        player.script("state: play\nplaylist: 4\naudio: 96000:24:2\nOK\n");
        player.refresh();
        QCOMPARE(player.model->sampleRate()->sampleRateMatched(), true);
        QCOMPARE(player.model->sampleRate()->matchedSampleRate(), 96000.0);
        QCOMPARE(player.model->sampleRate()->matchedDeviceName(), QStringLiteral("DAC"));
        QCOMPARE(hardware->requests().size(), 1);

        // Paused, nothing changes; stopped, the match is forgotten.
        player.script("state: pause\nplaylist: 4\naudio: 96000:24:2\nOK\n");
        player.refresh();
        QCOMPARE(player.model->sampleRate()->sampleRateMatched(), true);
        player.script(kStopped);
        player.refresh();
        QCOMPARE(player.model->sampleRate()->sampleRateMatched(), false);
        QCOMPARE(player.model->sampleRate()->matchedSampleRate(), 0.0);

        // Puts the shared setting and the hardware back for later tests.
        AppSettings::shared()->setSampleRateDeviceUID(QString());
        test::FakeAudioHardware::uninstall();
    }

    // --- refreshes never overlap ---

    void timerSkipsTicksWhileOneWaits()
    {
        // status never gets an answer, so the first tick waits forever.
        Player player;
        player.fake.setReply(QStringLiteral("status"), Reply::silence());
        player.model->setTickInterval(std::chrono::milliseconds(20));
        player.model->start();
        QVERIFY(player.model->isPolling());
        // Ten 20 ms intervals pass with no second status line: the ticks that fell due while one
        // was waiting were skipped.
        QVERIFY(timerIntervalsPass(std::chrono::milliseconds(20), 10)); // ten of the timer's ticks
        QCOMPARE(player.fake.allLines().count(QStringLiteral("status")), 1);

        // stop() ends the polling and isPolling() reports it.
        player.model->stop();
        QVERIFY(!player.model->isPolling());
        // Going away while a refresh waits for MPD: the refresh ends quietly once MPD lets go.
        player.model.reset();
    }

    // A refresh waiting behind one that waits for MPD ends with it when the player state goes, instead of
    // staying suspended (with everything its callers hold) to the end of the process.
    void refreshWaitingBehindAnotherEndsWhenThePlayerGoes()
    {
        // The server is owned here so it can be destroyed after the player state, which ends the
        // hanging refresh.
        auto server = std::make_unique<test::FakeMpd>();
        test::ScriptedPlayer player(*server, kOneSong, kOneSong);
        server->setReply(QStringLiteral("status"), Reply::silence());
        const auto runningEnded = std::make_shared<bool>(false);
        const auto waitingEnded = std::make_shared<bool>(false);
        // The first refresh hangs on the silent status; noteEnd records when it ends.
        noteEnd(player.model->refresh(), runningEnded);
        // Waits until the first refresh has actually sent status.
        QTRY_COMPARE(server->allLines().count(QStringLiteral("status")), 1);
        // The second refresh waits behind the first.
        noteEnd(player.model->refresh(), waitingEnded);

        // The model goes first, while both refreshes are still suspended.
        player.model.reset();
        server.reset(); // MPD lets go of the running refresh
        QTRY_VERIFY(*runningEnded);
        QTRY_VERIFY(*waitingEnded);
    }

    void refreshesAskedForTogetherRunOneAfterAnother()
    {
        Player player;
        player.script(kPlaying);
        // The first refresh has already read the queue and the outputs, so the later readings are
        // status and current song only.
        player.refresh();
        player.newLines();

        QSignalSpy finished(player.model.get(), &PlayerViewModel::refreshFinished);
        // Three refreshes asked for at once; each flag is set when its own coroutine ends.
        bool firstDone = false, secondDone = false, thirdDone = false;
        QCoro::connect(player.model->refresh(), player.model.get(), [&] { firstDone = true; });
        QCoro::connect(player.model->refresh(), player.model.get(), [&] { secondDone = true; });
        QCoro::connect(player.model->refresh(), player.model.get(), [&] { thirdDone = true; });
        QTRY_VERIFY(firstDone && secondDone && thirdDone);
        // The first reading, then one more for the refreshes asked for while it ran.
        const QStringList reading{"command_list_ok_begin", "status", "currentsong", "command_list_end"};
        QCOMPARE(player.newLines(), reading + reading);
        // refreshFinished fires once across all three.
        QCOMPARE(finished.count(), 1);
    }

    // --- lifecycle ---

    void startReadsOutputsStateAndPollsByTheTimer()
    {
        Player player;
        player.script(kPlaying);
        // Short ticks so the timer shows its effect quickly.
        player.model->setTickInterval(std::chrono::milliseconds(50));
        player.model->start();
        QTRY_VERIFY(player.model->connection()->connected());
        // The first refresh reads the outputs again, in its command list.
        QCOMPARE(player.newLines().mid(0, 7),
                 (QStringList{"outputs", "command_list_ok_begin", "status", "currentsong", "outputs",
                              "command_list_end", "playlistinfo"}));
        // Three status lines show that the timer keeps ticking after the first refresh.
        QTRY_VERIFY(player.fake.allLines().count(QStringLiteral("status")) >= 3); // the timer's ticks
        // The start-up's library load talks to MPD too; it is not the timer's, so let it end first.
        QTRY_VERIFY(player.model->library()->libraryLoaded() && !player.model->library()->libraryLoading());
        player.model->stop();
        player.refresh(); // waits for a tick that was running, then reads once more
        player.newLines();
        // Five tick intervals pass with nothing sent, so the timer is stopped.
        QVERIFY(timerIntervalsPass(std::chrono::milliseconds(50), 5));
        QCOMPARE(player.newLines(), QStringList());
    }

    // current() does not keep the model alive: once the model is destroyed it returns null without
    // any setCurrent(nullptr).
    void currentIsWeak()
    {
        auto model = std::make_unique<PlayerViewModel>();
        PlayerViewModel::setCurrent(model.get());
        QCOMPARE(PlayerViewModel::current(), model.get());
        model.reset();
        QCOMPARE(PlayerViewModel::current(), nullptr);
    }

    // A database rebuild notice empties the library with a single albumsChanged.
    void databaseRebuildEmptiesTheLibrary()
    {
        Player player;
        player.model->library()->setAlbums({album("A", {"A/1.flac"})});
        QSignalSpy albumsChanged(player.model.get()->library(), &LibraryStore::albumsChanged);
        // The notice is emitted on the shared notifications object, and the library may react
        // later, so the check below keeps polling until the albums are empty.
        Q_EMIT AppNotifications::shared()->mpdDatabaseRebuilt();
        QTRY_VERIFY(player.model->library()->albums().isEmpty());
        QCOMPARE(albumsChanged.count(), 1);
    }
};

// The test class is declared in this .cpp, so its moc output is included right after it.
QUENLARK_TEST_MAIN(PlayerViewModelTest)
#include "tst_playerviewmodel.moc"
