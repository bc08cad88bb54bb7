/*
 * Checks the radio of a PlayerViewModel against a scripted fake MPD by comparing the exact command
 * lines the fake receives. A Player wraps ScriptedPlayer with a three-album library and a fixed
 * random seed, so radio picks the same tracks on every run. Each case scripts the status, current
 * song and queue that a poll reads, calls refresh, and then reads what was sent through newLines
 * or allLines. The table cases cover starting, stopping and seeding radio, and which stops count
 * as a queue that ran out and trigger a refill. The other cases check that several player states
 * send one refill, that a radio start is not taken for a run-out, and that Last.fm's similar
 * artists join the picks.
 */
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/player/ScriptedPlayer.h"

#include <QTimer>

#include <functional>
#include <memory>

using Reply = test::FakeMpd::Reply;
using RadioEngine::SeedContext;

namespace {

// The library every case draws from: two rock albums of the seventies and one noise album of the 2010s.
Album makeAlbum(const QString &artist, const QString &title, const QString &date, const QString &genre,
                const QStringList &files)
{
    // The album folder is "artist/title", and each track's file path is that folder plus the file
    // name. These are the paths the add lines below quote.
    const QString folder = artist + QLatin1Char('/') + title;
    QList<Track> tracks;
    for (const QString &file : files) {
        tracks << test::TrackBuilder(folder + QLatin1Char('/') + file)
                      .artist(artist)
                      .albumArtist(artist)
                      .album(title)
                      .genre(genre)
                      .date(date);
    }
    // Every track carries the album's artist, title, genre and date, so the seed read from a queue
    // matches the seed read from the album.
    return test::AlbumBuilder(folder).artist(artist).title(title).date(date).genres({genre}).tracks(tracks);
}

// The second file name holds double quotes, so its add line must escape them as \" inside the
// quoted path.
const Album kSeedAlbum = makeAlbum("Seed", "LP", "1975", "Rock", {"1.flac", "2 \"live\".flac"});
const Album kKinAlbum = makeAlbum("Kin", "EP", "1977", "Rock", {"a.flac"});
const Album kFarAlbum = makeAlbum("Far", "Noise", "2011", "Noise", {"x.flac"});
// Kin shares Seed's genre and decade, and Far shares neither. Far's track is added only when Far's
// album is the seed or when Last.fm names Far.
const QList<Album> kLibrary{kSeedAlbum, kKinAlbum, kFarAlbum};

// The queue reply that lists the seed album, as MPD describes its songs.
const QByteArray kSeedQueue =
    "file: Seed/LP/1.flac\nArtist: Seed\nAlbum: LP\nGenre: Rock\nDate: 1975\nPos: 0\nId: 1\n"
    "file: Seed/LP/2 \"live\".flac\nArtist: Seed\nAlbum: LP\nGenre: Rock\nDate: 1975\nPos: 1\n"
    "Id: 2\nOK\n";
// Status replies for a two-entry queue at version 4, one second into a ten-second song.
// kPlayingLast is on its last entry (song 1) and kPlayingFirst on its first (song 0).
const QByteArray kPlayingLast =
    "state: play\nplaylist: 4\nplaylistlength: 2\nsong: 1\nelapsed: 1.0\nduration: 10.0\nOK\n";
const QByteArray kPlayingFirst =
    "state: play\nplaylist: 4\nplaylistlength: 2\nsong: 0\nelapsed: 1.0\nduration: 10.0\nOK\n";
// Current-song replies that match the two positions above.
const QByteArray kLastSong = "file: Seed/LP/2 \"live\".flac\nAlbum: LP\nPos: 1\nId: 2\nOK\n";
const QByteArray kFirstSong = "file: Seed/LP/1.flac\nAlbum: LP\nPos: 0\nId: 1\nOK\n";
// MPD past the end of its queue: stopped, and no current song any more.
const QByteArray kRanOut = "state: stop\nplaylist: 4\nplaylistlength: 2\nOK\n";
// A stop pressed in another client: the current song stays.
const QByteArray kStoppedOnLast = "state: stop\nplaylist: 4\nplaylistlength: 2\nsong: 1\nOK\n";

// Kin's single track, the pick radio adds in most cases below.
const QString kAddKin = QStringLiteral("add \"Kin/EP/a.flac\"");

// Adds as the player state sends them: in one command list.
QStringList listed(const QStringList &adds)
{
    // Wraps the adds in command_list_ok_begin and command_list_end, so an expected batch reads
    // exactly as sent.
    return QStringList{QStringLiteral("command_list_ok_begin")} + adds +
           QStringList{QStringLiteral("command_list_end")};
}

// A player state on a scripted MPD that knows the library; the queue is the seed album unless scripted.
struct Player : test::ScriptedPlayer {
    explicit Player(test::FakeMpd &fake) : ScriptedPlayer(fake, "OK\n", kSeedQueue)
    {
        // The albums radio chooses from.
        model->library()->setAlbums(kLibrary);
        // A fixed seed makes radio's random choices repeat, so the expected add lines stay the
        // same on every run.
        model->radio()->setRandom(QRandomGenerator(7));
    }
};

using Operation = std::function<QCoro::Task<>(PlayerViewModel &)>;

// One row of radioCommandsSendExactLines, holding everything the poll reads, the radio state
// before, the operation to run, and what it must send and leave behind.
struct CommandCase {
    QByteArray queue;                       // the queue the poll before the command reads
    QByteArray song;                        // the current song it reads
    std::optional<SeedContext> radioBefore; // radio on with this seed
    Operation run;
    // The exact lines expected after the operation, in order. It is empty when the operation must
    // send nothing.
    QStringList wire;
    std::optional<SeedContext> radioAfter; // none: radio off
};

// What one tick reads: the status and the current song.
struct Tick {
    QByteArray status;
    QByteArray song;
};

// One row of onlyAQueueThatRanOutStartsRadio.
struct RanOutCase {
    QList<Tick> before; // the ticks before, in order
    QByteArray now;     // the status of the tick that decides; no current song
    // Whether the deciding tick must turn radio on and send a refill.
    bool refill;
};

// The seeds expected from Seed's and Far's albums: the genre in lower case and the year brought
// down to its decade, 1975 to 1970 and 2011 to 2010.
const SeedContext kSeedOfTheQueue{{"rock"}, "Seed", "1970", ""};
const SeedContext kSeedOfFar{{"noise"}, "Far", "2010", ""};

} // namespace

// Lets the row structs be stored in QTest data columns.
Q_DECLARE_METATYPE(CommandCase)
Q_DECLARE_METATYPE(RanOutCase)

class PlayerRadioTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clears cached metadata, so no case reads what an earlier case cached.
    void init() { test::clearMetadataCache(); }
    void cleanup()
    {
        // Removes the key and endpoint overrides that similarArtistsJoinTheRadio sets, so they do
        // not carry into later cases.
        AppSettings::shared()->setLastfmApiKey(QString());
        Endpoints::clearOverrides();
    }

    void radioCommandsSendExactLines_data()
    {
        QTest::addColumn<CommandCase>("row");
        // A generation reads the queue version as it starts and again before it adds.
        const QStringList versions{"status", "status"};
        // After its adds, a generation starts playback and reads the queue back.
        const QStringList fill{"play", "playlistinfo"};
        // Wraps startRadio for one album into the Operation type the rows take.
        const auto startRadio = [](Album album) {
            return Operation([album](PlayerViewModel &m) { return m.startRadio(album); });
        };
        const Operation fromCurrent = [](PlayerViewModel &m) { return m.startRadioFromCurrent(); };
        // stopRadio is a plain call, so it is wrapped in a task that returns at once.
        const Operation stopRadio = [](PlayerViewModel &m) -> QCoro::Task<> {
            m.stopRadio();
            co_return;
        };

        // Starting from an album replaces the queue with that album, with escaped quotes in the
        // second path. It then plays the album and reads it back, and runs a generation that adds
        // Kin's track.
        QTest::newRow("radio from an album plays it, then appends tracks that are not on it") << CommandCase{
            kSeedQueue,
            kFirstSong,
            {},
            startRadio(kSeedAlbum),
            QStringList{"clear"} + listed({"add \"Seed/LP/1.flac\"", "add \"Seed/LP/2 \\\"live\\\".flac\""}) +
                QStringList{"play", "playlistinfo"} + versions + listed({kAddKin}) + fill,
            SeedContext{{"rock"}, "Seed", "1970", ""}};
        QTest::newRow("radio from the queue appends to it") << CommandCase{
            kSeedQueue, kFirstSong, {}, fromCurrent, versions + listed({kAddKin}) + fill, kSeedOfTheQueue};
        // With an empty queue the seed comes from the current song's album, Far, so Far's own
        // track is the pick.
        QTest::newRow("radio from the playing album when the queue is empty")
            << CommandCase{"OK\n",      "file: Far/Noise/x.flac\nAlbum: Noise\nOK\n",           {},
                           fromCurrent, versions + listed({"add \"Far/Noise/x.flac\""}) + fill, kSeedOfFar};
        // The current song names album "noise", but the library has "Noise", so no seed is found.
        // Nothing is sent and radio stays off.
        QTest::newRow("an album title in another case seeds nothing")
            << CommandCase{"OK\n", "file: Far/Noise/x.flac\nAlbum: noise\nOK\n", {}, fromCurrent, {}, {}};
        // Neither the queue nor the current song gives a seed, so the context already set, Far's,
        // is used and kept.
        QTest::newRow("no seed found keeps radio's own seed")
            << CommandCase{"OK\n",
                           "OK\n",
                           kSeedOfFar,
                           fromCurrent,
                           versions + listed({"add \"Far/Noise/x.flac\""}) + fill,
                           kSeedOfFar};
        // Stopping radio sends no lines and leaves both the context and the enabled flag cleared.
        QTest::newRow("radio off sends nothing")
            << CommandCase{kSeedQueue, kFirstSong, kSeedOfFar, stopRadio, {}, {}};
    }
    void radioCommandsSendExactLines()
    {
        QFETCH(CommandCase, row);
        test::FakeMpd fake;
        Player player(fake);
        // Scripts the tick's status together with the row's song and queue. refresh applies them
        // before the radio state is set directly.
        player.script(kPlayingFirst, row.song, row.queue);
        player.refresh();
        player.model->radio()->setRadioContext(row.radioBefore);
        player.model->radio()->setRadioEnabled(row.radioBefore.has_value());
        // Drains the lines sent so far, so the comparison below sees only what the operation sent.
        player.newLines();

        QCoro::waitFor(row.run(*player.model));
        QCOMPARE(player.newLines(), row.wire);
        QCOMPARE(player.model->radio()->radioContext(), row.radioAfter);
        QCOMPARE(player.model->radio()->radioEnabled(), row.radioAfter.has_value());
    }

    // A queue seen playing its last entry and then stopped with no current song turns radio on
    // with the queue's own seed and refills the queue.
    void queueThatRanOutContinuesWithRadio()
    {
        test::FakeMpd fake;
        Player player(fake);
        player.script(kPlayingLast, kLastSong);
        player.refresh();
        QVERIFY(!player.model->radio()->radioEnabled());
        // Counts the lines up to here, so the check below looks only at what the second tick
        // caused.
        const qsizetype before = fake.allLines().size();

        player.script(kRanOut, "OK\n");
        player.refresh();
        // The refill runs beside the tick, reads the version its "clear" left and checks it before it adds;
        // it leaves out the queue that ended.
        QTRY_COMPARE(fake.allLines().mid(before),
                     (QStringList{"command_list_ok_begin", "status", "currentsong", "command_list_end",
                                  "command_list_ok_begin", "clear", "status", "command_list_end", "status"} +
                      listed({kAddKin}) + QStringList{"play", "playlistinfo"}));
        QCOMPARE(player.model->radio()->radioContext(), std::optional(kSeedOfTheQueue));
        QVERIFY(player.model->radio()->radioEnabled());
    }

    // Only a play that went past the queue's last entry counts as running out. A stop or pause
    // made elsewhere does not, and neither does a stop found at the first tick, even when MPD
    // later drops the song.
    void onlyAQueueThatRanOutStartsRadio_data()
    {
        QTest::addColumn<RanOutCase>("row");
        const Tick playingFirst{kPlayingFirst, kFirstSong};
        const Tick playingLast{kPlayingLast, kLastSong};
        const Tick stoppedOnLast{kStoppedOnLast, kLastSong};
        QTest::newRow("played past the last entry") << RanOutCase{{playingFirst, playingLast}, kRanOut, true};
        // MPD's player stops before its queue forgets the current song; a tick may read in between.
        QTest::newRow("read stopped on the last entry before MPD dropped it")
            << RanOutCase{{playingFirst, playingLast, stoppedOnLast}, kRanOut, true};
        QTest::newRow("found stopped at start") << RanOutCase{{}, kRanOut, false};
        QTest::newRow("stopped in another client on the last entry")
            << RanOutCase{{playingFirst, playingLast}, kStoppedOnLast, false};
        QTest::newRow("stopped in another client on the last entry, its song dropped later")
            << RanOutCase{{playingFirst, playingLast, stoppedOnLast, stoppedOnLast}, kRanOut, false};
        QTest::newRow("stopped in another client mid-queue") << RanOutCase{
            {playingFirst}, "state: stop\nplaylist: 4\nplaylistlength: 2\nsong: 0\nOK\n", false};
        QTest::newRow("paused on the last entry") << RanOutCase{
            {playingFirst, {"state: pause\nplaylist: 4\nplaylistlength: 2\nsong: 1\nOK\n", kLastSong}},
            kRanOut,
            false};
    }
    void onlyAQueueThatRanOutStartsRadio()
    {
        QFETCH(RanOutCase, row);
        test::FakeMpd fake;
        Player player(fake);
        // The earlier ticks are applied in order, so the model has seen the playing and stopped
        // states in sequence before the deciding tick.
        for (const Tick &tick : row.before) {
            player.script(tick.status, tick.song);
            player.refresh();
        }
        player.script(row.now, "OK\n");
        player.refresh();
        QCOMPARE(player.model->radio()->radioEnabled(), row.refill);
        // A refill runs beside the tick, so its clear is awaited. When there must be no refill,
        // the check is made at once.
        if (row.refill)
            QTRY_VERIFY(player.fake.allLines().contains("clear"));
        else
            QVERIFY(!player.fake.allLines().contains("clear"));
    }

    // startRadio sends its own clear. While its slow adds are pending, a poll reads MPD stopped
    // without a song, and that must not start a second refill.
    void aRadioStartIsNotTakenForAQueueThatRanOut()
    {
        test::FakeMpd fake;
        Player player(fake);
        player.script(kPlayingLast, kLastSong);
        player.refresh();
        // Each "add" of the radio's album arrives slowly; meanwhile the poll sees MPD stopped without a song.
        fake.setReply(QStringLiteral("add \"Seed/LP/1.flac\""), Reply::split("OK\n", 0));
        fake.setReply(QStringLiteral("clear"), Reply::split("OK\n", 0));
        player.script(kRanOut, "OK\n");
        bool done = false;
        // Starts the radio without waiting and sets done when it finishes, so the refresh below
        // runs while it is still adding.
        QCoro::connect(player.model->startRadio(kSeedAlbum), player.model.get(), [&] { done = true; });
        player.refresh();
        QTRY_VERIFY(done);
        // Only startRadio's own clear was sent, so the stop the poll read started no refill.
        QCOMPARE(fake.allLines().count("clear"), 1);
    }

    // Two player states on one fake MPD both see the queue run out. Only one clear is sent, and
    // the second state's radio stays off.
    void oneRefillForSeveralPlayerStates()
    {
        test::FakeMpd fake;
        Player first(fake);
        Player second(fake);
        for (Player *player : {&first, &second}) {
            player->script(kPlayingLast, kLastSong);
            player->refresh();
        }
        for (Player *player : {&first, &second}) {
            player->script(kRanOut, "OK\n");
            player->refresh();
        }
        // Waits for the refill's play before counting clears, so the count covers the whole
        // refill.
        QTRY_VERIFY(fake.allLines().contains("play"));
        QCOMPARE(fake.allLines().count("clear"), 1);
        QVERIFY(!second.model->radio()->radioEnabled());
    }

    void similarArtistsJoinTheRadio()
    {
        const auto lastfm = test::openServiceFixture({Endpoints::Service::LastFm});
        // The service answers that Far, written in capitals, is similar to the seed artist. The
        // expected lines show that the name still matches the library's "Far".
        lastfm->serveJson("/2.0", R"({"similarartists":{"artist":[{"name":"FAR","match":"0.9"}]}})");
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("key"));

        test::FakeMpd fake;
        Player player(fake);
        player.script(kPlayingFirst, kFirstSong);
        player.refresh();
        player.newLines();
        QCoro::waitFor(player.model->startRadioFromCurrent());

        // Far shares neither genre nor decade with the queue, but Last.fm counts it as the seed's kin.
        QCOMPARE(player.newLines(),
                 (QStringList{"status", "status"} + listed({kAddKin, "add \"Far/Noise/x.flac\""}) +
                  QStringList{"play", "playlistinfo"}));
        // The one request asks for up to 50 artists similar to the seed's artist, with the key set
        // above.
        QCOMPARE(
            lastfm->targets(),
            QList<QByteArray>{
                "/2.0?method=artist.getsimilar&artist=Seed&limit=50&autocorrect=1&api_key=key&format=json"});
    }
};

QUENLARK_TEST_MAIN(PlayerRadioTest)
#include "tst_playerradio.moc"
