/*
 * Tests how the player view model reads MPD's library and queue, waits out MPD's rescans, keeps
 * what it already holds when a read fails, and runs its genre look-up pass, all against a scripted
 * fake MPD. The fake answers each command line with a reply set by exact text and records every
 * line it receives on each connection. The Player helper points the program at the fake, scripts a
 * one-song listing, a stopped status and a one-entry queue, then builds the view model with short
 * waits and a fake genre look-up. Tests change replies between or during loads, then check the
 * recorded lines, the albums and queue held, and the signals sent. Genre tests also time the
 * look-up calls to check pauses and hold-backs.
 */
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/LibraryReader.h"
#include "core/QueueReader.h"
#include "player/PlayerViewModel.h"
#include "services/WebClient.h"
#include "support/AlbumBuilder.h"
#include "support/FakeGenreLookup.h"
#include "support/FakeMpd.h"
#include "support/HttpFixture.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

using namespace std::chrono_literals;
using Reply = test::FakeMpd::Reply;
using TrackDRs = QList<std::optional<qint64>>;

namespace {

// A status with no updating_db line; the rescan tests put it back to let a waiting load see the
// rescan as over.
const QByteArray kStopped = "state: stop\nplaylist: 4\nOK\n";
// The fake matches replies on the exact command text, so scripts build it with the reader's own
// pageCommand rather than writing it out.
const QString kFirstPage = LibraryReader::pageCommand(0, ListingPages::kFirstSongs);
// The range right after the first page, from kFirstSongs to twice that; the recorded lines of a
// load show it asked for even when the first page holds a single song.
const QString kSecondPage =
    LibraryReader::pageCommand(ListingPages::kFirstSongs, 2 * ListingPages::kFirstSongs);
// The first page as an MPD without regular expressions is asked for it.
const QString kFirstPlainPage =
    LibraryReader::pageCommand(0, ListingPages::kFirstSongs, LibraryReader::Filter::Plain);
// Tests count this line to tell whether a load went on as far as reading the preferred set.
const QString kPreferredRead = QStringLiteral("sticker find song \"\" \"preferred\"");

// One song record of a listing page: folder/file, album title and genre tag.
QByteArray song(const QByteArray &file, const QByteArray &album, const QByteArray &genre = {})
{
    // The title repeats the file and the artist is always "Someone", so albums differ only by
    // folder and album tag; the cached genre entries in the genre tests are keyed on that artist.
    QByteArray record = "file: " + file + "\nTitle: " + file + "\nArtist: Someone\nAlbum: " + album + "\n";
    // Songs built without a genre carry no Genre line at all, as for "C known empty" and "E
    // nothing found".
    if (!genre.isEmpty())
        record += "Genre: " + genre + "\n";
    return record;
}

// A player state on a scripted MPD whose library is the given listing page.
class Player {
public:
    // The default library is one song in folder A with album A, ended by the OK that closes a
    // successful MPD reply.
    explicit Player(const QByteArray &listing = song("A/1.flac", "A") + "OK\n")
    {
        // Done before the view model exists, so everything the model connects to is this fake.
        test::useMpd(fake);
        fake.setReply(kFirstPage, listing);
        fake.setReply(QStringLiteral("status"), kStopped);
        // A queue of one entry; several tests check it still holds one after a load that should
        // leave the queue alone.
        fake.setReply(QStringLiteral("playlistinfo"), "file: A/1.flac\nPos: 0\nId: 1\nOK\n");
        model = std::make_unique<PlayerViewModel>();
        // Short update waits, so tests that keep MPD rescanning see several status looks within
        // their time-outs.
        model->library()->setUpdateWait({2s, 20ms});
        // The test keeps its own pointer to the same look-up to script answers and read back which
        // albums were asked for and when.
        model->library()->setGenreLookup(genres);
        // 100 ms between look-ups; genrePassAsksOnlyWhatItMust checks the measured gap against 90
        // ms.
        model->library()->setGenreLookupPause(100ms);
    }

    // Blocks until the load coroutine ends while running the event loop, so the fake's sockets and
    // timers are served meanwhile.
    void load() { QCoro::waitFor(model->loadLibrary()); }

    // Declared before the model, so members are destroyed in reverse order: the model goes first
    // while the fake is still up.
    test::FakeMpd fake;
    std::shared_ptr<test::FakeGenreLookup> genres = std::make_shared<test::FakeGenreLookup>();
    std::unique_ptr<PlayerViewModel> model;
};

// A request of the program that goes unanswered: a tile's cover look-up on a busy server.
QCoro::Task<> failingRequest(QUrl url)
{
    // A single GET whose reply is thrown away; tests use it only to make the program send a
    // request that fails while genre look-ups run.
    WebRequest request;
    request.url = url;
    co_await WebClient::get(request);
}

// Searches by id so tests need not rely on album order; an id not found gives a default Album,
// whose genres compare as empty.
Album albumWithId(const QList<Album> &albums, const QString &id)
{
    for (const Album &album : albums) {
        if (album.id == id)
            return album;
    }
    return {};
}

// With a file the album gets one track, letting playingAlbum match by file; without one it has no
// tracks and can match only by title and artist.
Album namedAlbum(const QString &id, const QString &title, const QString &artist, const QString &file = {})
{
    QList<Track> tracks;
    if (!file.isEmpty())
        tracks << test::TrackBuilder(file);
    return test::AlbumBuilder(id).title(title).artist(artist).tracks(tracks);
}

} // namespace

// Registered so these types can serve as QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(TrackDRs)
Q_DECLARE_METATYPE(std::optional<qint64>)

class LibraryScriptedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Polling looks at MPD's database stamp every few ticks within the tick's own command list, with no
    // exchange of its own, and a stamp that moved re-reads the library.
    void pollReadsTheDatabaseStampInItsCommandList()
    {
        Player player;
        // Stamp 100 before the load; the poll compares later stamps against the one seen here.
        player.fake.setReply(QStringLiteral("stats"), "songs: 1\ndb_update: 100\nOK\n");
        player.load();
        QCOMPARE(player.model->library()->albums().constFirst().title, QStringLiteral("A"));
        // A 20 ms tick makes the several ticks between stamp looks pass quickly.
        player.model->setTickInterval(20ms);
        player.model->start();
        // Counts every "stats" line over all connections the fake has seen, those of the load
        // included.
        const auto statsReads = [&] {
            qsizetype reads = 0;
            for (const QStringList &lines : player.fake.connections())
                reads += lines.count(QStringLiteral("stats"));
            return reads;
        };
        // The load's own stamp reads are set aside, so only reads made by polling are checked.
        const qsizetype readByTheLoad = statsReads();
        // Waits for at least three stamp looks made by the poll, enough to show they recur.
        QTRY_VERIFY_WITH_TIMEOUT(statsReads() >= readByTheLoad + 3, 30000);

        // Every look at the stamp since the load came between a status and the end of its command list.
        qsizetype inLists = 0;
        // A "stats" counts only while inside a command list, on a connection that also sent
        // "status"; one sent in a separate exchange stays uncounted.
        for (const QStringList &lines : player.fake.connections()) {
            bool inList = false;
            for (const QString &line : lines) {
                if (line == QLatin1String("command_list_ok_begin"))
                    inList = lines.contains(QStringLiteral("status"));
                else if (line == QLatin1String("command_list_end"))
                    inList = false;
                else if (line == QLatin1String("stats") && inList)
                    ++inLists;
            }
        }
        // Equality means no poll read the stamp outside a tick's command list.
        QCOMPARE(inLists, statsReads() - readByTheLoad);

        // The new listing is set before the stamp moves, so the re-read it triggers already sees
        // album B.
        player.fake.setReply(kFirstPage, song("A/1.flac", "B") + "OK\n");
        player.fake.setReply(QStringLiteral("stats"), "songs: 1\ndb_update: 101\nOK\n");
        QTRY_COMPARE_WITH_TIMEOUT(player.model->library()->albums().constFirst().title, QStringLiteral("B"),
                                  30000);
        player.model->stop();
    }

    // Each row gives the stats reply after the rescan, how many times the first page is then read,
    // and the album title the library ends with.
    void loadReadsWhileMPDRescansAndAgainWhenTheRescanChangedTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("statsAfter");
        QTest::addColumn<int>("listings");
        QTest::addColumn<QString>("album");
        // Same stamp: the listing read during the rescan is kept and not read again.
        QTest::newRow("nothing changed")
            << QByteArray("songs: 1\ndb_update: 100\nOK\n") << 1 << QStringLiteral("A");
        QTest::newRow("the rescan saved the database")
            << QByteArray("songs: 1\ndb_update: 101\nOK\n") << 2 << QStringLiteral("B");
        // With no db_update line there is nothing to compare, so the listing is read again just in
        // case.
        QTest::newRow("no stamp to compare") << QByteArray("songs: 1\nOK\n") << 2 << QStringLiteral("B");
    }

    void loadReadsWhileMPDRescansAndAgainWhenTheRescanChangedTheDatabase()
    {
        QFETCH(QByteArray, statsAfter);
        QFETCH(int, listings);
        QFETCH(QString, album);
        Player player;
        // The update starts job 7 and status keeps reporting it, so the load sees a rescan under
        // way.
        player.fake.setReply(QStringLiteral("update"), "updating_db: 7\nOK\n");
        player.fake.setReply(QStringLiteral("status"), "state: stop\nplaylist: 4\nupdating_db: 7\nOK\n");
        player.fake.setReply(QStringLiteral("stats"), "songs: 1\ndb_update: 100\nOK\n");
        bool done = false;
        // Runs the lambda when the load ends without blocking, so the test can look at the model
        // while the load still waits for the rescan.
        QCoro::connect(player.model->loadLibrary(), this, [&] { done = true; });
        // The listing is read and shown while MPD rescans; the load then asks again and again until the
        // rescan is over.
        QTRY_VERIFY_WITH_TIMEOUT(player.fake.allLines().count(QStringLiteral("status")) >= 4, 30000);
        QVERIFY(!done);
        // During the rescan the listing is read once only, not on every status look.
        QCOMPARE(player.fake.allLines().count(kFirstPage), 1);
        QCOMPARE(player.model->library()->albums().size(), 1);
        QCOMPARE(player.model->library()->albums().constFirst().title, QStringLiteral("A"));
        // The albums are already shown, yet the loading flag stays up until the rescan ends.
        QVERIFY(player.model->library()->libraryLoading());

        // What the rescan left: the folder's album has another title now.
        player.fake.setReply(kFirstPage, song("A/1.flac", "B") + "OK\n");
        // The stamp the load sees after the rescan decides, per row, whether the listing is read
        // again.
        player.fake.setReply(QStringLiteral("stats"), statsAfter);
        // Status without updating_db ends the rescan wait.
        player.fake.setReply(QStringLiteral("status"), kStopped);
        QTRY_VERIFY(done);
        QCOMPARE(player.fake.allLines().count(kFirstPage), listings);
        QStringList lines = player.fake.allLines();
        lines.removeDuplicates(); // the looks at "status" while MPD rescans, the listing read again
        // The database stamp is read just before the listing, and the second page is asked for while the
        // first is read. The wait for the rescan asks for MPD's news ("idle"), which this server, unlike MPD,
        // answers at once with none.
        QCOMPARE(lines, (QStringList{QStringLiteral("update"), QStringLiteral("stats"), kFirstPage,
                                     kSecondPage, QStringLiteral("playlistinfo"), kPreferredRead,
                                     QStringLiteral("command_list_ok_begin"), QStringLiteral("status"),
                                     QStringLiteral("currentsong"), QStringLiteral("outputs"),
                                     QStringLiteral("command_list_end"), QStringLiteral("idle")}));
        QCOMPARE(player.model->library()->albums().size(), 1);
        QCOMPARE(player.model->library()->albums().constFirst().title, album);
        // The queue read left the scripted one-entry queue in place.
        QCOMPARE(player.model->queue()->playlist().size(), 1);
    }

    void aListingThatFailsWhileMPDRescansIsReadAgainAfterTheRescan()
    {
        Player player;
        player.fake.setReply(QStringLiteral("update"), "updating_db: 7\nOK\n");
        player.fake.setReply(QStringLiteral("status"), "state: stop\nplaylist: 4\nupdating_db: 7\nOK\n");
        // Both the regular expression page and the plain page are refused, so the plain retry
        // fails as well.
        player.fake.setReply(kFirstPage, "ACK [4@0] {find} no\n");
        player.fake.setReply(kFirstPlainPage, "ACK [4@0] {find} no\n");
        bool done = false;
        QCoro::connect(player.model->loadLibrary(), this, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(player.fake.allLines().count(QStringLiteral("status")) >= 3, 30000);
        QVERIFY(!done);
        // A listing refused while MPD rescans shows no connection error.
        QVERIFY(!player.model->connection()->error());

        // Only the regular expression page is answered again; the plain page stays refused, so the
        // read after the rescan succeeds through the first form.
        player.fake.setReply(kFirstPage, song("A/1.flac", "A") + "OK\n");
        player.fake.setReply(QStringLiteral("status"), kStopped);
        QTRY_VERIFY(done);
        QVERIFY(!player.model->connection()->error());
        QCOMPARE(player.model->library()->albums().size(), 1);
    }

    void rescanWaitIsBounded()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("update"), "updating_db: 7\nOK\n");
        // Status reports the rescan forever, so only the bound can end the wait.
        fake.setReply(QStringLiteral("status"), "updating_db: 7\nOK\n");
        QCoro::waitFor(
            LibraryReader::update(MPDClient(fake.host(), fake.port()), std::nullopt, {300ms, 50ms}));
        const qsizetype looks = fake.allLines().count(QStringLiteral("status"));
        // 300 ms at 50 ms apart makes about six looks; the range leaves room both ways for timer
        // drift.
        QVERIFY2(looks >= 3 && looks <= 9, qPrintable(QString::number(looks)));
    }

    // MPD tells when its rescan ends: the wait looks at "status" again then, not every interval.
    void rescanWaitLooksAgainWhenMpdReportsAChange()
    {
        test::FakeMpd fake;
        fake.setReply(QStringLiteral("update"), "updating_db: 7\nOK\n");
        fake.setReply(QStringLiteral("status"), "updating_db: 7\nOK\n");
        // Other lines return nullopt and get their scripted replies; "idle" first marks the rescan
        // over, then answers with the changes MPD would report.
        fake.setResponder([&](const QString &line) -> std::optional<Reply> {
            if (line != QLatin1String("idle"))
                return std::nullopt;
            fake.setReply(QStringLiteral("status"), "OK\n"); // the rescan is over, and MPD says so
            return Reply::text("changed: update\nchanged: database\nOK\n");
        });
        // With a 10 s spacing between looks, a second status look within the test can only come
        // from the idle answer.
        QCoro::waitFor(LibraryReader::update(MPDClient(fake.host(), fake.port()), std::nullopt, {20s, 10s}));
        // One look before idle and one after its answer, with no timed look between.
        QCOMPARE(fake.allLines().count(QStringLiteral("status")), 2);
        QCOMPARE(fake.allLines().count(QStringLiteral("idle")), 1);
    }

    void failedLoadKeepsTheLibrary_data()
    {
        // Each row scripts every listed command with the same failing reply.
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<Reply>("reply");
        QTest::newRow("listing refused with and without a pattern")
            << QStringList{kFirstPage, kFirstPlainPage}
            << Reply::text("ACK [4@0] {find} you don't have permission\n");
        // A page whose connection closes is asked again in halves, down to one song.
        QStringList halves;
        // Page sizes kFirstSongs, half of it, and so on down to 1; each is answered with part of a
        // record and then a closed connection.
        for (qint64 songs = ListingPages::kFirstSongs; songs >= 1; songs /= 2)
            halves << LibraryReader::pageCommand(0, songs);
        QTest::newRow("listing cut off down to one song")
            << halves << Reply::thenClose(song("B/1.flac", "B"));
        // So is the queue, in windows, once its whole read was cut off.
        QStringList queueHalves{QStringLiteral("playlistinfo")};
        for (qint64 songs = ListingPages::kFirstSongs; songs >= 1; songs /= 2)
            queueHalves << QueueReader::windowCommand(0, songs);
        QTest::newRow("queue cut off down to one entry")
            << queueHalves << Reply::thenClose("file: B/1.flac\n");
        QByteArray oversized;
        // The loop runs to kFirstSongs inclusive, giving one more song than the first page asks
        // for.
        for (qint64 n = 0; n <= ListingPages::kFirstSongs; ++n)
            oversized += song("P/" + QByteArray::number(n) + ".flac", "P");
        QTest::newRow("a page larger than asked")
            << QStringList{kFirstPage} << Reply::text(oversized + "OK\n");
        // The "file: " prefix makes the line longer than kLongestLine.
        QTest::newRow("a line longer than the client takes")
            << QStringList{kFirstPage}
            << Reply::text("file: " + QByteArray(MPDClient::kLongestLine, 'x') + "\nOK\n");
    }
    void failedLoadKeepsTheLibrary()
    {
        QFETCH(QStringList, commands);
        QFETCH(Reply, reply);
        Player player;
        // A good first load gives the library that the failing load must leave in place.
        player.load();
        const QList<Album> albums = player.model->library()->albums();
        const VersionIndex index = player.model->library()->versionIndex();
        // Waits for the first load's genre pass to end, so its flag changes are not counted by the
        // spy below.
        QTRY_VERIFY(!player.model->library()->genreEnrichRunning());
        QCOMPARE(player.model->queue()->playlist().size(), 1);

        // An empty queue reply for the rows that do not script the queue; the queue row sets
        // playlistinfo again just after.
        player.fake.setReply(QStringLiteral("playlistinfo"), "OK\n");
        // Set after the empty queue reply, so the queue row's failure is the one that stands.
        for (const QString &command : std::as_const(commands))
            player.fake.setReply(command, reply);
        QList<std::optional<QString>> errors;
        // Records each value the error takes, in order.
        connect(player.model.get()->connection(), &PlayerConnection::errorChanged, this,
                [&] { errors << player.model->connection()->error(); });
        QSignalSpy passes(player.model.get()->library(), &LibraryStore::genreEnrichRunningChanged);
        // The count so far, so only sticker reads made by the failing load are checked.
        const qsizetype stickerReads = player.fake.allLines().count(kPreferredRead);

        player.load();

        // The failure shows until the poll that follows reaches MPD.
        QCOMPARE(errors, (QList<std::optional<QString>>{PlayerViewModel::libraryErrorText(), std::nullopt}));
        // Albums, version index, sticker reads and genre pass all stay as before, so the failed
        // load left nothing behind.
        QCOMPARE(player.model->library()->albums(), albums);
        QCOMPARE(player.model->library()->versionIndex(), index);
        QCOMPARE(player.fake.allLines().count(kPreferredRead), stickerReads);
        QCOMPARE(passes.size(), 0);
    }

    void refusedQueueReadsAsEmpty()
    {
        Player player;
        player.fake.setReply(QStringLiteral("playlistinfo"), "ACK [4@0] {playlistinfo} no\n");
        // A one-track queue beforehand shows that the refused read replaced it with an empty one.
        player.model->queue()->setPlaylist({Track()});
        player.load();
        QCOMPARE(player.model->queue()->playlist(), QList<Track>());
        QCOMPARE(player.model->library()->albums().size(), 1);
        // The refused queue read sets no connection error.
        QCOMPARE(player.model->connection()->error(), std::nullopt);
    }

    void queueReadMeanwhileIsNotOverwritten()
    {
        Player player;
        QCoro::waitFor(player.model->refresh()); // knows the queue's version
        const QByteArray older = "file: A/1.flac\nPos: 0\nId: 1\nOK\n";
        // The reply is sent split, so the load's queue read is still under way when the test sets
        // a newer queue.
        player.fake.setReply(QStringLiteral("playlistinfo"), Reply::split(older, 10));
        bool done = false;
        QCoro::connect(player.model->loadLibrary(), this, [&] { done = true; });
        // The second playlistinfo comes from the load, the first from the refresh; done ends the
        // wait should the load finish first.
        QTRY_VERIFY(player.fake.allLines().count(QStringLiteral("playlistinfo")) == 2 || done);
        QVERIFY(!done);
        Track newer;
        newer.file = QStringLiteral("B/1.flac");
        player.model->queue()->setPlaylist({newer}); // e.g. a queue command's own read

        QTRY_VERIFY(done);
        // The newer queue set meanwhile stays and is not replaced by the older read.
        QCOMPARE(player.model->queue()->playlist(), QList<Track>{newer});
        QCOMPARE(player.model->library()->albums().size(), 1);
    }

    void refusedPreferredReadKeepsTheSet()
    {
        Player player;
        // Only the file whose sticker is 1 enters the preferred set.
        player.fake.setReply(
            kPreferredRead,
            "file: A/1.flac\nsticker: preferred=1\nfile: A/2.flac\nsticker: preferred=0\nOK\n");
        player.load();
        QCOMPARE(player.model->library()->preferredFiles(), QSet<QString>{QStringLiteral("A/1.flac")});
        // A refused sticker read leaves the set from the previous load unchanged.
        player.fake.setReply(kPreferredRead, "ACK [50@0] {sticker} no such sticker\n");
        player.load();
        QCOMPARE(player.model->library()->preferredFiles(), QSet<QString>{QStringLiteral("A/1.flac")});
    }

    void updateDBRescansOnePathAndRegroups()
    {
        Player player;
        // The quotes inside the path are escaped with backslashes in the command sent.
        const QString update = QStringLiteral("update \"New \\\"Live\\\" Albums\"");
        // A queue and an error set beforehand show that updateDB touches neither.
        player.model->queue()->setPlaylist({Track()});
        player.model->connection()->setError(QStringLiteral("kept"));
        QCoro::waitFor(player.model->updateDB(QStringLiteral("New \"Live\" Albums")));
        // No playlistinfo and no sticker read: rescanning one path reads only the listing again,
        // after the stopped status ends the wait.
        QCOMPARE(player.fake.allLines(), (QStringList{update, QStringLiteral("status"),
                                                      QStringLiteral("stats"), kFirstPage, kSecondPage}));
        QCOMPARE(player.model->library()->albums().size(), 1);
        QVERIFY(player.model->library()->versionIndex().isEmpty()); // its one song has no other version
        QCOMPARE(player.model->queue()->playlist().size(), 1);      // untouched
        QCOMPARE(player.model->connection()->error(), QStringLiteral("kept"));

        // A failed listing changes nothing and says nothing.
        player.fake.setReply(kFirstPage, "ACK [4@0] {find} no\n");
        player.fake.setReply(kFirstPlainPage, "ACK [4@0] {find} no\n");
        // The path matters little here; the refused listing is what the test checks.
        QCoro::waitFor(player.model->updateDB(QStringLiteral("x")));
        QCOMPARE(player.model->library()->albums().size(), 1);
        QCOMPARE(player.model->connection()->error(), QStringLiteral("kept"));
    }

    // A library read again keeps the DR values measured of the files its albums (folders) still hold, and
    // an album's DR while its files stay the same: MPD's listing carries none of them.
    void aReadAgainKeepsWhatWasMeasured_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<bool>("otherMusicFolder");
        QTest::addColumn<bool>(
            "rebuilt"); // read after a rebuild of MPD's database, which empties the library
        QTest::addColumn<TrackDRs>("trackDRs");
        QTest::addColumn<std::optional<qint64>>("albumDR");
        const QByteArray both = song("A/1.flac", "A") + song("A/2.flac", "A") + "OK\n";
        QTest::newRow("nothing changed")
            << both << false << false << TrackDRs{10, 12} << std::optional<qint64>(11);
        QTest::newRow("a tag changed")
            << song("A/1.flac", "A (Deluxe)") + song("A/2.flac", "A (Deluxe)") + "OK\n"
            << false << false << TrackDRs{10, 12} << std::optional<qint64>(11);
        // The album's DR waits for the new file's value.
        QTest::newRow("a file added")
            << song("A/1.flac", "A") + song("A/2.flac", "A") + song("A/3.flac", "A") + "OK\n"
            << false << false << TrackDRs{10, 12, std::nullopt} << std::optional<qint64>();
        // Track values follow their files, not their positions.
        QTest::newRow("the files in another order")
            << song("A/2.flac", "A") + song("A/1.flac", "A") + "OK\n"
            << false << false << TrackDRs{12, 10} << std::optional<qint64>(11);
        // Row "a file gone" shows the album ending with 12, the value of the one file left.
        QTest::newRow("a file gone") << song("A/2.flac", "A") + "OK\n"
                                     << false << false << TrackDRs{12} << std::optional<qint64>(12);
        // Same album tag in another folder: nothing measured is carried over.
        QTest::newRow("the files moved")
            << song("B/1.flac", "A") + song("B/2.flac", "A") + "OK\n"
            << false << false << TrackDRs{std::nullopt, std::nullopt} << std::optional<qint64>();
        // The same paths under another music folder are other files, so nothing is kept.
        QTest::newRow("another music folder")
            << both << true << false << TrackDRs{std::nullopt, std::nullopt} << std::optional<qint64>();
        // After a rebuild the values are kept just as after a plain read.
        QTest::newRow("a rebuild") << both << false << true << TrackDRs{10, 12} << std::optional<qint64>(11);
        QTest::newRow("a rebuild, a file gone") << song("A/2.flac", "A") + "OK\n"
                                                << false << true << TrackDRs{12} << std::optional<qint64>(12);
        QTest::newRow("a rebuild, another music folder")
            << both << true << true << TrackDRs{std::nullopt, std::nullopt} << std::optional<qint64>();
    }
    void aReadAgainKeepsWhatWasMeasured()
    {
        QFETCH(QByteArray, listing);
        QFETCH(bool, otherMusicFolder);
        QFETCH(bool, rebuilt);
        QFETCH(TrackDRs, trackDRs);
        QFETCH(std::optional<qint64>, albumDR);
        const QString musicFolder = AppSettings::shared()->musicLibraryPath();
        // Restores the music folder setting when the test function returns, even from a failed
        // QCOMPARE.
        const auto restore = qScopeGuard([&] { AppSettings::shared()->setMusicLibraryPath(musicFolder); });
        Player player(song("A/1.flac", "A") + song("A/2.flac", "A") + "OK\n");
        player.load();
        LibraryStore &library = *player.model->library();
        // The first load gives one album of two tracks, to which the test assigns measured values.
        Album measured = library.albums().value(0);
        QCOMPARE(measured.tracks.size(), 2);
        measured.tracks[0].dr = 10;
        measured.tracks[1].dr = 12;
        measured.avgDR = 11;
        library.setAlbumAt(0, measured);

        if (otherMusicFolder)
            AppSettings::shared()->setMusicLibraryPath(musicFolder + QStringLiteral("/elsewhere"));
        player.fake.setReply(kFirstPage, listing);
        // The rebuild notification empties the library first and then reads it again; the test
        // waits for both, then for loading to end.
        if (rebuilt) {
            QSignalSpy read(&library, &LibraryStore::albumsChanged);
            Q_EMIT AppNotifications::shared()->mpdDatabaseRebuilt();
            QTRY_VERIFY(library.albums().isEmpty());
            QTRY_VERIFY(!library.albums().isEmpty() && !library.libraryLoading());
        } else {
            QCoro::waitFor(library.reload());
        }

        QCOMPARE(library.albums().size(), 1);
        const Album read = library.albums().constFirst();
        TrackDRs drs;
        for (const Track &track : read.tracks)
            drs << track.dr;
        QCOMPARE(drs, trackDRs);
        QCOMPARE(read.avgDR, albumDR);
    }

    void genrePassAsksOnlyWhatItMust()
    {
        // A has three tagged genres, B two, C none with an empty cache entry, D one with a cache
        // entry, and E nothing at all.
        const QByteArray listing = song("A/1.flac", "A three", "Rock; Pop; Jazz") +
                                   song("B/1.flac", "B two", "Rock; pop") +
                                   song("C/1.flac", "C known empty") + song("D/1.flac", "D cached", "Soul") +
                                   song("E/1.flac", "E nothing found") + "OK\n";
        Player player(listing);
        test::FakeGenreLookup &genres = *player.genres;
        // Never appears in A's genres, because A with three tagged genres is not looked up.
        genres.setWebAnswer(QStringLiteral("A"), {QStringLiteral("Never")});
        // POP and ambient merge with the differently cased names, so B ends with one entry each.
        genres.setWebAnswer(QStringLiteral("B"), {QStringLiteral("POP"), QStringLiteral("Ambient"),
                                                  QStringLiteral("ambient"), QString::fromUtf8("Électro")});
        genres.setCached(QStringLiteral("Someone"), QStringLiteral("C known empty"), {});
        genres.setCached(QStringLiteral("Someone"), QStringLiteral("D cached"),
                         {QStringLiteral("soul"), QStringLiteral("Folk")});
        QList<GenreEnrichProgress> progress;
        connect(player.model.get()->library(), &LibraryStore::genreEnrichProgressChanged, this,
                [&] { progress << player.model->library()->genreEnrichProgress(); });
        QSignalSpy running(player.model.get()->library(), &LibraryStore::genreEnrichRunningChanged);

        player.load();
        QTRY_VERIFY(!player.model->library()->genreEnrichRunning());

        // Only B and E are asked, since A has enough tags and C and D are cached.
        QCOMPARE(genres.lookedUp(), (QStringList{QStringLiteral("B"), QStringLiteral("E")}));
        // The pause follows the look-up of B; the album with an empty entry costs none.
        const qint64 gap = genres.lookUpTimes().at(1) - genres.lookUpTimes().at(0);
        QVERIFY2(gap >= 90, qPrintable(QString::number(gap))); // a coarse timer may fire 5 % early
        // The running flag went up once and down once.
        QCOMPARE(running.size(), 2);
        // The total is all five albums, including those not looked up.
        QCOMPARE(progress.first(), (GenreEnrichProgress{0, 5}));
        QCOMPARE(progress.last(), (GenreEnrichProgress{5, 5}));
        const QList<Album> albums = player.model->library()->albums();
        QCOMPARE(albumWithId(albums, "A").genres, (QStringList{"Jazz", "Pop", "Rock"}));
        QCOMPARE(albumWithId(albums, "B").genres,
                 (QStringList{"Ambient", "Pop", "Rock", QString::fromUtf8("Électro")}));
        QCOMPARE(albumWithId(albums, "C").genres, QStringList());
        // The cached soul merges with the tagged Soul and adds Folk.
        QCOMPARE(albumWithId(albums, "D").genres, (QStringList{"Folk", "Soul"}));
        QCOMPARE(albumWithId(albums, "E").genres, QStringList());
    }

    // Albums that no service can be asked about (no MusicBrainz id, no Last.fm key) are neither looked up
    // nor waited for, yet still take what another edition's look-up stored; the others keep their pause.
    void genrePassWaitsOnlyAfterAlbumsItCouldAsk()
    {
        QByteArray listing;
        for (const char *id : {"A", "B", "C", "D", "F"})
            listing += song(QByteArray(id) + "/1.flac", id);
        // Folder E holds album B, so it shares B's look-up result.
        listing += song("E/1.flac", "B"); // another edition of B
        Player player(listing + "OK\n");
        const qint64 pause = 300;
        // A 300 ms pause, long enough that a skipped wait would show clearly in the timing.
        player.model->library()->setGenreLookupPause(std::chrono::milliseconds(pause));
        for (const QString id : {"A", "C", "D", "E"})
            player.genres->setNothingToAsk(id);
        player.genres->setWebAnswer(QStringLiteral("B"), {QStringLiteral("Folk")});

        player.load();
        QTRY_VERIFY_WITH_TIMEOUT(!player.model->library()->genreEnrichRunning(), 30000);

        // Only B and F have anything to ask.
        QCOMPARE(player.genres->lookedUp(), (QStringList{"B", "F"}));
        const qint64 gap = player.genres->lookUpTimes().at(1) - player.genres->lookUpTimes().at(0);
        // Gap between B and F must be at least 285 ms, 95 % of the pause.
        QVERIFY2(gap >= pause * 95 / 100, qPrintable(QString::number(gap))); // a coarse timer may fire early
        // All six albums count as done, asked or not.
        QCOMPARE(player.model->library()->genreEnrichProgress(), (GenreEnrichProgress{6, 6}));
        QCOMPARE(albumWithId(player.model->library()->albums(), "E").genres, QStringList{"Folk"});
    }

    void genrePassHoldsBackWhileLookUpsGoUnanswered()
    {
        QByteArray listing;
        for (const char *id : {"A", "B", "C", "D", "E", "F", "G"})
            listing += song(QByteArray(id) + "/1.flac", id);
        Player player(listing + "OK\n");
        const qint64 pause = 20;
        player.model->library()->setGenreLookupPause(std::chrono::milliseconds(pause));
        // Each of the first five look-ups goes unanswered and counts as a failure seen by the web
        // client.
        for (const QString id : {"A", "B", "C", "D", "E"})
            player.genres->setUnanswered(id, &WebClient::countPassingFailure);

        player.load();
        QTRY_VERIFY_WITH_TIMEOUT(!player.model->library()->genreEnrichRunning(), 30000);

        QCOMPARE(player.genres->lookedUp(), (QStringList{"A", "B", "C", "D", "E", "F", "G"}));
        const QList<qint64> times = player.genres->lookUpTimes();
        QList<qint64> gaps;
        for (qsizetype i = 1; i < times.size(); ++i)
            gaps << times.at(i) - times.at(i - 1);
        // Each unanswered look-up doubles the wait before the next (a coarse timer may fire 5 % early)...
        for (qsizetype i = 0; i < 5; ++i)
            QVERIFY2(gaps.at(i) >= pause * (2 << i) * 95 / 100, qPrintable(QString::number(gaps.at(i))));
        // ...and an answered one brings back the usual pause.
        QVERIFY2(gaps.at(5) < gaps.at(4), qPrintable(QString::number(gaps.at(5))));
    }

    // Other requests of the program that go unanswered while the genre look-ups run (the covers of tiles on
    // a busy server) hold nothing back: the look-ups, all answered, keep the usual pause.
    void otherRequestsGoingUnansweredDoNotHoldThePassBack()
    {
        test::HttpFixture web;
        // Every cover request gets a 503, an unanswered request from the pass's point of view.
        web.serve("/cover", test::HttpFixture::Reply(503));
        const QUrl cover = web.url(QStringLiteral("/cover"));
        QByteArray listing;
        const QStringList ids{"A", "B", "C", "D", "E", "F"};
        for (const QString &id : ids)
            listing += song(id.toUtf8() + "/1.flac", id.toUtf8());
        Player player(listing + "OK\n");
        const qint64 pause = 100;
        player.model->library()->setGenreLookupPause(std::chrono::milliseconds(pause));
        // Each look-up sends a failing cover request while it runs.
        for (const QString &id : ids)
            player.genres->setMeanwhile(id, [cover] { return failingRequest(cover); });

        player.load();
        QTRY_VERIFY_WITH_TIMEOUT(!player.model->library()->genreEnrichRunning(), 30000);

        QCOMPARE(player.genres->lookedUp(), ids);
        // One cover request per look-up, all six sent.
        QCOMPARE(web.requestCount("/cover"), 6);
        // Held back, the five waits would double from 200 ms to 3.2 s: 6.2 s in all. The usual pauses take
        // half a second.
        const QList<qint64> times = player.genres->lookUpTimes();
        QVERIFY2(times.last() - times.first() < 3000,
                 qPrintable(QString::number(times.last() - times.first())));
    }

    void anAnswerFromTheWebEndsTheHoldBack()
    {
        test::HttpFixture web;
        web.serve("/up", test::HttpFixture::Reply(200, "up"));
        QByteArray listing;
        // Six unanswered look-ups then G, which waits behind the hold-back.
        const QStringList unanswered{"A", "B", "C", "D", "E", "F"};
        for (const QString &id : unanswered + QStringList{"G"})
            listing += song(id.toUtf8() + "/1.flac", id.toUtf8());
        Player player(listing + "OK\n");
        const qint64 pause = 100;
        player.model->library()->setGenreLookupPause(std::chrono::milliseconds(pause));
        for (const QString &id : unanswered)
            player.genres->setUnanswered(id, &WebClient::countPassingFailure);
        player.load();
        // After six unanswered look-ups the pass holds back for 6.4 s.
        QTRY_COMPARE_WITH_TIMEOUT(player.genres->lookedUp(), unanswered, 30000);

        WebRequest up;
        up.url = web.url(QStringLiteral("/up"));
        // A request that succeeds anywhere in the program ends the hold-back.
        const WebReply reply = QCoro::waitFor(WebClient::get(up));
        QVERIFY(reply.isOk());
        // Four seconds is less than the 6.4 s hold-back, so G's look-up shows the hold ended
        // early.
        QTRY_COMPARE_WITH_TIMEOUT(player.genres->lookedUp().size(), 7, 4000);
        // The usual pause still parts the look-ups.
        const QList<qint64> times = player.genres->lookUpTimes();
        // Gap between F and G must still reach 95 ms, 95 % of the usual 100 ms pause.
        QVERIFY2(times.at(6) - times.at(5) >= pause * 95 / 100, qPrintable(QString::number(times.at(6))));
    }

    void emptyLibraryEndsThePassAtOnce()
    {
        // The listing is just the OK line, with no songs.
        Player player("OK\n");
        QList<GenreEnrichProgress> progress;
        connect(player.model.get()->library(), &LibraryStore::genreEnrichProgressChanged, this,
                [&] { progress << player.model->library()->genreEnrichProgress(); });
        player.load();
        QTRY_VERIFY(!player.model->library()->genreEnrichRunning());
        QCOMPARE(player.model->library()->albums(), QList<Album>());
        QCOMPARE(player.model->library()->versionIndex(), VersionIndex());
        // With no albums the progress reads 0 of 0 and no look-up is made.
        QCOMPARE(player.model->library()->genreEnrichProgress(), (GenreEnrichProgress{0, 0}));
        QVERIFY(player.genres->lookedUp().isEmpty());
    }

    void genresGoToTheAlbumWithTheirId()
    {
        Player player(song("A/1.flac", "A") + song("B/1.flac", "B") + "OK\n");
        // Held look-ups wait until released, so the test can change the list while A is being
        // asked.
        player.genres->setHeld(true);
        player.genres->setWebAnswer(QStringLiteral("A"), {QStringLiteral("Folk")});
        player.load();
        QTRY_COMPARE(player.genres->waiting(), 1); // A is being looked up

        // Meanwhile the list is replaced, B now first.
        QList<Album> reordered = player.model->library()->albums();
        std::reverse(reordered.begin(), reordered.end());
        // The list is replaced while A's look-up waits, so B is now at A's old position.
        player.model->library()->setAlbums(reordered);
        player.genres->setHeld(false);
        QTRY_VERIFY(!player.model->library()->genreEnrichRunning());

        const QList<Album> albums = player.model->library()->albums();
        QCOMPARE(albums.first().id, QStringLiteral("B"));
        // B stays without genres: the answer went to album A by id, not to the first position.
        QCOMPARE(albums.first().genres, QStringList());
        QCOMPARE(albumWithId(albums, "A").genres, QStringList{"Folk"});
    }

    void newLoadEndsTheRunningPass()
    {
        Player player;
        player.genres->setHeld(true);
        QSignalSpy running(player.model.get()->library(), &LibraryStore::genreEnrichRunningChanged);
        player.load();
        QTRY_COMPARE(player.genres->waiting(), 1);
        // A second load while the first pass waits on its held look-up.
        player.load();
        // Two waiting look-ups: the new pass asked again before the first was answered.
        QTRY_COMPARE(player.genres->waiting(), 2); // the new pass asks again

        player.genres->setHeld(false);
        QTRY_VERIFY(!player.model->library()->genreEnrichRunning());
        // Both held look-ups end once released; the older pass ended without its own rise and fall
        // of the flag.
        QTRY_COMPARE(player.genres->waiting(), 0); // both look-ups answered, so the older pass has ended
        // One pass ran at a time: the flag went up once and down once.
        QCOMPARE(running.size(), 2);
        QCOMPARE(player.genres->lookedUp().size(), 2);
        // The progress shown is that of the newer pass, one album of one.
        QCOMPARE(player.model->library()->genreEnrichProgress(), (GenreEnrichProgress{1, 1}));
    }

    void playingAlbum_data()
    {
        QTest::addColumn<QByteArray>("currentSong");
        QTest::addColumn<QString>("albumId"); // empty: none
        // Albums 1 and 2 share the title Same and differ by artist; album 3 is alone under Solo.
        const QList<Album> albums{namedAlbum("1", "Same", "Other", "1/a.flac"),
                                  namedAlbum("2", "Same", "Artist", "2/a.flac"),
                                  namedAlbum("3", "Solo", "Artist", "3/a.flac")};
        // The file belongs to album 3, which wins though its title is not Same.
        QTest::newRow("the file decides first")
            << QByteArray("file: 3/a.flac\nAlbum: Same\nArtist: Artist\n") << "3";
        // The file matches no album, so title and artist pick album 2 over album 1.
        QTest::newRow("unknown file: title and artist")
            << QByteArray("file: 9/z.flac\nAlbum: Same\nArtist: Artist\n") << "2";
        // No file and no artist match: the first album titled Same is taken.
        QTest::newRow("no file, artist differs: first with the title")
            << QByteArray("Album: Same\nArtist: Nobody\n") << "1";
        // No album is titled Other, so nothing is playing.
        QTest::newRow("nothing matches")
            << QByteArray("file: 9/z.flac\nAlbum: Other\nArtist: Artist\n") << "";
    }
    void playingAlbum()
    {
        QFETCH(QByteArray, currentSong);
        QFETCH(QString, albumId);
        Player player;
        // The albums are set directly, so no listing read gets in the way.
        player.model->library()->setAlbums({namedAlbum("1", "Same", "Other", "1/a.flac"),
                                            namedAlbum("2", "Same", "Artist", "2/a.flac"),
                                            namedAlbum("3", "Solo", "Artist", "3/a.flac")});
        player.fake.setReply(QStringLiteral("currentsong"), currentSong + "OK\n");
        // The refresh reads currentsong, from which the store picks the playing album.
        QCoro::waitFor(player.model->refresh());
        const std::optional<Album> playing = player.model->library()->currentPlayingAlbum();
        QCOMPARE(playing ? playing->id : QString(), albumId);
    }
};

QUENLARK_TEST_MAIN(LibraryScriptedTest)
#include "tst_libraryscripted.moc"
