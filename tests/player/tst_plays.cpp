// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "core/PlayHistory.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <QFile>
#include <QLoggingCategory>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Tick interval the model polls at in these tests; a short one lets a crossing of half a song be
// seen, and counted, within the waits below.
constexpr auto kTick = 100ms;
// What comes within a tick or two on a quiet machine, with room for one whose cores are all busy.
constexpr int kTwoTicks = test::kProcessWait;

// Album folders in the test library. The remaster's folder name begins with this one's, so a
// lookup by folder prefix would also pull in the remaster's files.
const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kRemaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
const QString kTransit = QStringLiteral("The Quiet Hours/Night Transit");

// The sticker commands the client sends while `run` runs, from its debug log of every command line.
QStringList loggedStickerCommands;
// Message handler used while sticker commands are being collected: it keeps only messages that
// mention "sticker" and prints none, so while it is installed every other message, warnings
// included, is dropped.
void logStickerCommand(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("sticker")))
        loggedStickerCommands << message;
}

// Runs `run` with the client's debug logging switched on and returns the sticker command lines it
// logged. The list is cleared first so an earlier call's lines don't carry over. Afterwards the
// earlier handler is put back and the filter rules are emptied, so later tests log as before.
template <typename Run> QStringList stickerCommandsDuring(Run run)
{
    loggedStickerCommands.clear();
    // Turns on the debug messages of the client's category, which log each command line it sends.
    QLoggingCategory::setFilterRules(QStringLiteral("quenlark.mpd.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(logStickerCommand);
    run();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    return loggedStickerCommands;
}

// Lines of the play history file, split on line feeds. A file with one line that ends in a line
// feed gives two entries, the second empty, which is why one play shows as size 2. A missing file
// gives an empty list.
QStringList historyLines()
{
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

// Tests of play counting, ratings, preferred versions and play statistics against one real MPD
// server shared by all of them. After each test, cleanup stops and clears the server, deletes
// every library track's stickers and removes the history file, so counts and ratings never carry
// from one test to the next.
class PlaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::startMpd(m_mpd); }
    void cleanup()
    {
        m_mpd->stopAndClear();
        // Deletes all stickers of each library file, quoting the path as a command argument.
        for (const test::LibraryTrack &track : test::libraryTracks())
            m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
        QFile::remove(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    }

    // Morning Frost is 10 seconds long, as its history line shows, so half is 5 s. Seeking to 6
    // counts it once. Seeking back and past half again counts nothing more. Only after another
    // file has played does a new crossing count again.
    void playPastHalfIsCountedOncePerArrival()
    {
        PlayerViewModel model;
        model.setTickInterval(kTick);
        model.start();
        QTRY_VERIFY_WITH_TIMEOUT(model.connection()->connected(), test::kProcessWait);
        const Album northern = test::libraryAlbum(kNorthern);
        const QString frost = northern.tracks.at(0).file;

        // Bounds, in seconds since the epoch, for the time the count and the history line are
        // stamped with.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        model.playAlbum(northern);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), frost, kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->state(), QStringLiteral("play"), kTwoTicks);
        // Still near the song's start, under half, so no count sticker may be written yet.
        QVERIFY(test::passTicks(model));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::nullopt); // not yet past half

        // 6 s is past half of the 10 s song, so the next tick that sees it counts the play.
        model.seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 2, kTwoTicks);
        QTRY_VERIFY_WITH_TIMEOUT(sticker(frost, QStringLiteral("last_played")),
                                 kTwoTicks); // written after the count
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const qint64 lastPlayed =
            sticker(frost, QStringLiteral("last_played")).value_or(QString()).toLongLong();
        QVERIFY2(lastPlayed >= before && lastPlayed <= after, qPrintable(QString::number(lastPlayed)));
        const QString line = historyLines().at(0);
        // The line's first tab-separated field is the write time in epoch seconds; the rest are
        // file, artist, album, title and length in seconds.
        const qint64 written = line.section(QLatin1Char('\t'), 0, 0).toLongLong();
        QVERIFY2(written >= before && written <= after, qPrintable(line));
        QCOMPARE(line.section(QLatin1Char('\t'), 1),
                 frost + QStringLiteral("\tAurora Fields\tNorthern Lights\tMorning Frost\t10"));
        QCOMPARE(historyLines().at(1), QString()); // the line ends with a line feed

        // Seeking back and playing past half again, without another file in between, is the same play.
        model.seek(0);
        // Waiting until the model sees the position back under half makes the later seek to 7 a
        // true second crossing rather than one the polls could miss.
        QTRY_VERIFY_WITH_TIMEOUT(model.nowPlaying()->elapsed() < 3, kTwoTicks);
        model.seek(7);
        QTRY_VERIFY_WITH_TIMEOUT(model.nowPlaying()->elapsed() >= 7, kTwoTicks);
        QVERIFY(test::passTicks(model, 3)); // the tick that saw it, and the write a count would have made
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 2);

        // Another file in between arms the count again.
        model.next();
        // Leaving the file for the next track and coming back counts as a new arrival, so the next
        // crossing counts again.
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), northern.tracks.at(1).file, kTwoTicks);
        model.prev();
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), frost, kTwoTicks);
        model.seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("2")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 3, kTwoTicks);
        // The second track played only briefly, never past half, so it gets no count.
        QCOMPARE(sticker(northern.tracks.at(1).file, QStringLiteral("play_count")), std::nullopt);
        QVERIFY(test::passTicks(model, 3));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("2")));
        QCOMPARE(historyLines().size(), 3);
    }

    // A play_count sticker that isn't a number is read as no count: the next counted play writes 1
    // over "many".
    void countThatIsNotANumberStartsAgain()
    {
        PlayerViewModel model;
        model.setTickInterval(kTick);
        model.start();
        const QString frost = test::libraryAlbum(kNorthern).tracks.at(0).file;
        setSticker(frost, QStringLiteral("play_count"), QStringLiteral("many"));

        model.enqueueAndPlay(frost);
        QTRY_COMPARE_WITH_TIMEOUT(model.nowPlaying()->currentFile(), frost, kTwoTicks);
        model.seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
    }

    // Rows give a requested rating and what must be stored: 3 stays 3, 7 becomes 5 and -1 becomes
    // 0.
    void ratingIsHeldWithinZeroToFive_data()
    {
        QTest::addColumn<qint64>("rating");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("within") << qint64(3) << qint64(3);
        QTest::newRow("above five") << qint64(7) << qint64(5);
        QTest::newRow("below zero") << qint64(-1) << qint64(0);
    }
    // setRating writes the held value as the rating sticker and into the matching track of the
    // library's album. The other track and the other album must stay exactly as given.
    void ratingIsHeldWithinZeroToFive()
    {
        QFETCH(qint64, rating);
        QFETCH(qint64, stored);
        PlayerViewModel model;
        const Album transit = test::libraryAlbum(kTransit);
        const Album remaster = test::libraryAlbum(kRemaster);
        model.library()->setAlbums({transit, remaster});
        const Track track = transit.tracks.at(1);

        QCoro::waitFor(model.setRating(track, rating));
        QCOMPARE(sticker(track.file, QStringLiteral("rating")), std::optional(QString::number(stored)));
        QCOMPARE(model.library()->albums().at(0).tracks.at(1).rating, stored);
        QCOMPARE(model.library()->albums().at(0).tracks.at(0).rating, qint64(0));
        QCOMPARE(model.library()->albums().at(1), remaster);
    }

    // A rated file that is in none of the library's albums gets its sticker, and the albums are
    // left untouched.
    void ratingOfAFileOutsideTheAlbumsIsOnlyStored()
    {
        PlayerViewModel model;
        const Album transit = test::libraryAlbum(kTransit);
        model.library()->setAlbums({transit});
        const Track frost = test::libraryAlbum(kNorthern).tracks.at(0);

        QCoro::waitFor(model.setRating(frost, 4));
        QCOMPARE(sticker(frost.file, QStringLiteral("rating")), std::optional(QStringLiteral("4")));
        QCOMPARE(model.library()->albums(), QList<Album>{transit});
    }

    // loadRatings returns a copy of the album given, taking each rating from its sticker. "9" is
    // held to 5 and "-2" to 0, while a sticker that isn't a number ("four") or an absent sticker
    // leaves the rating the album came with. The library's own albums are not changed.
    void ratingsLoadIntoTheAlbumGiven()
    {
        PlayerViewModel model;
        const Album northern = test::libraryAlbum(kNorthern);
        model.library()->setAlbums({northern});
        setSticker(northern.tracks.at(0).file, QStringLiteral("rating"),
                   QStringLiteral("9")); // another client's
        setSticker(northern.tracks.at(1).file, QStringLiteral("rating"), QStringLiteral("four"));
        Album shown = northern;
        shown.tracks[1].rating = 2;
        shown.tracks[2].rating = 3; // no sticker
        Album below = test::libraryAlbum(kRemaster);
        setSticker(below.tracks.at(0).file, QStringLiteral("rating"), QStringLiteral("-2"));

        const Album rated = QCoro::waitFor(model.loadRatings(shown));
        QCOMPARE(rated.tracks.at(0).rating, qint64(5)); // held within 0 … 5, as ratings are written
        QCOMPARE(rated.tracks.at(1).rating, qint64(2));
        QCOMPARE(rated.tracks.at(2).rating, qint64(3));
        below.tracks[0].rating = 4;
        QCOMPARE(QCoro::waitFor(model.loadRatings(below)).tracks.at(0).rating, qint64(0));
        QCOMPARE(model.library()->albums(), QList<Album>{northern});
    }

    // Each album's ratings must come from one "sticker find song" exchange, and only from that
    // album's own files. It must not take the remaster's files by name prefix, and all of the
    // two-disc album's files must be found in its shared folder.
    void anAlbumsRatingsComeInOneExchangeAndOnlyItsOwn()
    {
        PlayerViewModel model;
        const Album northern = test::libraryAlbum(kNorthern);
        // The remaster's folder starts with the name of the other's, and its files have the same names.
        const Album remaster = test::libraryAlbum(kRemaster);
        const Album transit = test::libraryAlbum(kTransit); // files of two discs in one folder
        setSticker(northern.tracks.at(0).file, QStringLiteral("rating"), QStringLiteral("1"));
        setSticker(remaster.tracks.at(0).file, QStringLiteral("rating"), QStringLiteral("4"));
        setSticker(remaster.tracks.at(1).file, QStringLiteral("rating"), QStringLiteral("5"));
        setSticker(transit.tracks.at(2).file, QStringLiteral("rating"), QStringLiteral("3"));

        const QList<std::pair<Album, QList<qint64>>> cases{
            {northern, {1, 0, 0}}, {remaster, {4, 5, 0}}, {transit, {0, 0, 3}}};
        for (const auto &[album, ratings] : cases) {
            Album rated;
            // The command lines logged while this album's ratings loaded.
            const QStringList sent =
                stickerCommandsDuring([&] { rated = QCoro::waitFor(model.loadRatings(album)); });
            QCOMPARE(sent.size(), 1);
            QVERIFY2(sent.first().contains(QLatin1String("sticker find song")), qPrintable(sent.first()));
            QList<qint64> read;
            for (const Track &track : rated.tracks)
                read << track.rating;
            QCOMPARE(read, ratings);
        }
    }

    // setPreferredVersion marks the chosen file. It clears the mark from other files whose title
    // and artist match. Files with another title, or the same title by another artist, keep their
    // marks. The library's set of preferred files changes only when the stickers are read again.
    void markingAPreferredVersionMovesTheMark()
    {
        PlayerViewModel model;
        const Album northern = test::libraryAlbum(kNorthern);
        const Album remaster = test::libraryAlbum(kRemaster);
        Album others = test::libraryAlbum(kTransit);
        // These titles and artists change only in the albums handed to the library; the server's
        // stickers stay keyed by file.
        others.tracks[0].title = QStringLiteral("Morning Frost"); // the same title by another artist
        others.tracks[0].artist = QStringLiteral("Another Band");
        // Matches neither the title nor the artist exactly, and had no mark to begin with, so it
        // must still have none.
        others.tracks[1].title = QStringLiteral("Morning Frost (Live)"); // a third version, never marked
        others.tracks[1].artist = QStringLiteral("Aurora Fields");
        model.library()->setAlbums({northern, remaster, others});
        const QString chosen = remaster.tracks.at(0).file;
        const QString formerlyPreferred = northern.tracks.at(0).file;
        const QString otherSong = northern.tracks.at(1).file;
        const QString otherArtist = others.tracks.at(0).file;
        for (const QString &file : {formerlyPreferred, otherSong, otherArtist})
            setSticker(file, QStringLiteral("preferred"), QStringLiteral("1"));

        QCoro::waitFor(model.setPreferredVersion(chosen, QStringLiteral("Morning Frost"),
                                                 QStringLiteral("Aurora Fields")));
        QCOMPARE(sticker(chosen, QStringLiteral("preferred")), std::optional(QStringLiteral("1")));
        QCOMPARE(sticker(formerlyPreferred, QStringLiteral("preferred")), std::nullopt);
        QCOMPARE(sticker(others.tracks.at(1).file, QStringLiteral("preferred")), std::nullopt);
        QCOMPARE(sticker(otherSong, QStringLiteral("preferred")), std::optional(QStringLiteral("1")));
        QCOMPARE(sticker(otherArtist, QStringLiteral("preferred")), std::optional(QStringLiteral("1")));
        QCOMPARE(model.library()->preferredFiles(), QSet<QString>()); // follows with the next read

        QCoro::waitFor(model.library()->loadPreferredStickers());
        QCOMPARE(model.library()->preferredFiles(), (QSet<QString>{chosen, otherSong, otherArtist}));
    }

    // Play statistics list only songs with a numeric count above zero, highest count first. Thaw
    // (0) and the last library track ("x") are left out. A last_played that isn't a number
    // ("soon") gives no time. Departure, which is in none of the albums, shows its file name as
    // title and no artist or album.
    void playStatsListPlayedSongsMostPlayedFirst()
    {
        PlayerViewModel model;
        const Album northern = test::libraryAlbum(kNorthern);
        model.library()->setAlbums({northern});
        const QList<test::LibraryTrack> &tracks = test::libraryTracks();
        const QString frost = northern.tracks.at(0).file;
        const QString harbour = northern.tracks.at(1).file;
        const QString departure = test::libraryAlbum(kTransit).tracks.at(0).file; // not among the albums
        const QString thaw = northern.tracks.at(2).file;
        setSticker(frost, QStringLiteral("play_count"), QStringLiteral("2"));
        setSticker(frost, QStringLiteral("last_played"), QStringLiteral("1700000000"));
        setSticker(harbour, QStringLiteral("play_count"), QStringLiteral("5"));
        setSticker(harbour, QStringLiteral("last_played"), QStringLiteral("soon"));
        setSticker(departure, QStringLiteral("play_count"), QStringLiteral("2"));
        setSticker(thaw, QStringLiteral("play_count"), QStringLiteral("0"));
        setSticker(tracks.last().file, QStringLiteral("play_count"), QStringLiteral("x"));

        const QList<PlayerViewModel::PlayStats> stats = QCoro::waitFor(model.loadPlayStats());
        const QList<PlayerViewModel::PlayStats> expected{
            {harbour, QStringLiteral("Harbour Lights"), QStringLiteral("Aurora Fields"),
             QStringLiteral("Northern Lights"), 5, std::nullopt},
            {frost, QStringLiteral("Morning Frost"), QStringLiteral("Aurora Fields"),
             QStringLiteral("Northern Lights"), 2, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
            {departure, QStringLiteral("1-01 Departure Board.mp3"), QString(), QString(), 2, std::nullopt},
        };
        QCOMPARE(stats.size(), expected.size());
        QCOMPARE(stats.at(0), expected.at(0));
        // Equal counts come in no particular order.
        QVERIFY(stats.mid(1) == expected.mid(1) || stats.mid(1) == (QList{expected.at(2), expected.at(1)}));

        // Unlike the statistics, all play counts include a song counted zero times; the
        // non-numeric "x" is still left out.
        const QHash<QString, qint64> counts = QCoro::waitFor(model.plays()->loadAllPlayCounts());
        QCOMPARE(counts, (QHash<QString, qint64>{{frost, 2}, {harbour, 5}, {departure, 2}, {thaw, 0}}));
    }

    // Against a server that refuses every sticker command, both plays must still get their history
    // lines. The refusal must be warned about once, although the count of the second play is
    // refused too.
    void refusedStickerWriteIsLoggedOnceAndThePlayStillWritten()
    {
        // A server that keeps no stickers refuses every sticker command.
        test::FakeMpd server;
        // Any command without its own reply is refused, which covers all the sticker commands.
        server.setDefaultReply(test::FakeMpd::Reply::text("ACK [5@0] {} unknown command \"sticker\"\n"));
        // Empty successful answers for these two, so that only sticker commands fail.
        server.setReply(QStringLiteral("outputs"), "OK\n");
        server.setReply(QStringLiteral("playlistinfo"), "OK\n");
        // Sets what status and currentsong answer. Every song is 10 s long, so elapsed 5.5 or 6.0
        // is past half and 1.0 is not.
        const auto playing = [&](const QByteArray &file, const QByteArray &title, const QByteArray &elapsed) {
            server.setReply(QStringLiteral("status"),
                            "state: play\nplaylist: 2\nelapsed: " + elapsed + "\nduration: 10.000\nOK\n");
            server.setReply(QStringLiteral("currentsong"), "file: " + file + "\nTitle: " + title +
                                                               "\nArtist: Someone\nAlbum: Some Album\nOK\n");
        };
        // The model is built while the setting names the fake server's port. The setting is then
        // put back at once so later tests reach the real server.
        AppSettings::shared()->setMpdPort(server.port());
        PlayerViewModel model;
        AppSettings::shared()->setMpdPort(m_mpd->port());

        // The count's first exchange answers late, so the next poll is published while the count waits.
        server.setReply(QStringLiteral("sticker get song \"a.flac\" \"play_count\""),
                        test::FakeMpd::Reply::split("ACK [5@0] {} unknown command \"sticker\"\n", 4));
        // Exactly one warning about the refused play_count sticker is expected. Any other warning
        // mentioning "refused" fails the test, so refusals from the second play must not be warned
        // about again.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("refused to store the \"play_count\" sticker")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("refused")));
        // a.flac at 5.5 of 10 s is past half, so this poll starts its count.
        playing("a.flac", "First", "5.5");
        QCoro::waitFor(model.refresh());
        // The next song shows before the count's exchanges are done; the line keeps the counted song.
        playing("b.flac", "Second", "1.0");
        QCoro::waitFor(model.refresh());
        QCOMPARE(model.nowPlaying()->currentTitle(), QStringLiteral("Second"));
        // The history line is written even though the count was refused, and it names the song
        // that was counted, not the one now showing.
        QTRY_COMPARE_WITH_TIMEOUT(PlayHistory::loadAll().size(), 1, 2000);
        QCOMPARE(PlayHistory::loadAll().at(0).title, QStringLiteral("First"));

        playing("b.flac", "Second", "6.0");
        QCoro::waitFor(model.refresh());
        QTRY_COMPARE_WITH_TIMEOUT(PlayHistory::loadAll().size(), 2, 2000);
        const PlayHistory::Entry second = PlayHistory::loadAll().at(1);
        QCOMPARE(second.file, QStringLiteral("b.flac"));
        QCOMPARE(second.artist, QStringLiteral("Someone"));
        QCOMPARE(second.album, QStringLiteral("Some Album"));
        // currentsong gives no length of its own here, so the recorded length is the status's 10
        // s.
        QCOMPARE(second.duration, 10.0);
        // The history line goes first; the count and the time follow.
        QTRY_COMPARE_WITH_TIMEOUT(
            server.allLines().filter(QStringLiteral("sticker set song \"b.flac\" \"last_played\" ")).size(),
            1, 2000);
        // With the count read refused, the second play's count is written as 1.
        QVERIFY(
            server.allLines().contains(QStringLiteral("sticker set song \"b.flac\" \"play_count\" \"1\"")));
    }

private:
    // Reads one sticker from the real server; empty when the file has none of that name.
    std::optional<QString> sticker(const QString &file, const QString &name) const
    {
        return m_mpd->sticker(file, name);
    }
    void setSticker(const QString &file, const QString &name, const QString &value) const
    {
        // Fails the test if the server doesn't store the sticker.
        QVERIFY(m_mpd->setSticker(file, name, value));
    }

    // The real server shared by every test; it is started in initTestCase and cleared in cleanup.
    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(PlaysTest)
#include "tst_plays.moc"
