/*
 * Tests NowPlaying, which takes an MPD status record and a current-song record through publish(),
 * and how it works with LyricsLookup. Each test publishes an opening song before connecting its
 * listeners or spies, so only the next publish() or forget() is measured. A listener on
 * songChanged reads the getters during the emission, which checks that every field is already
 * updated when listeners are told. The lyrics tests run a fixture in place of the Lrclib service
 * and connect songChanged to LyricsLookup::fetchIfNeeded. They then check the lookup's last
 * fetched key and the requests the fixture received.
 */
#include "player/NowPlaying.h"
#include "services/Endpoints.h"
#include "services/LyricsLookup.h"
#include "support/HttpFixture.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

namespace {

// The file name is built from the title, so songs with different titles also differ in file. The
// third argument only sets Pos: "0" when it is "0", and "1" for any other text. For example, ("Red
// Fox", "Bo", "1") gives "Night Songs/Red Fox.flac" with Pos "1".
MPDRecord playing(const QString &title, const QString &artist, const QString &elapsed)
{
    return {
        {QStringLiteral("Title"), title},
        {QStringLiteral("Artist"), artist},
        {QStringLiteral("Album"), QStringLiteral("Night Songs")},
        {QStringLiteral("file"), QStringLiteral("Night Songs/") + title + QStringLiteral(".flac")},
        {QStringLiteral("Pos"), elapsed == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1")}};
}

MPDRecord status(const QString &elapsed)
{
    // Every status says play with a duration of 200, and that is the duration each expected Seen
    // carries.
    return {{QStringLiteral("state"), QStringLiteral("play")},
            {QStringLiteral("elapsed"), elapsed},
            {QStringLiteral("duration"), QStringLiteral("200")}};
}

// What a listener of songChanged reads at the moment it is told.
struct Seen {
    QString title;
    QString artist;
    QString file;
    // Empty when the song record has no Pos.
    std::optional<qint64> pos;
    double duration = 0;

    bool operator==(const Seen &) const = default;
};

// One data row: the record published second, the elapsed text of its status, and how many
// songChanged signals that publish must bring.
struct Row {
    MPDRecord song;
    QString elapsed;
    int songChanges;
};

} // namespace

// Lets Row be stored in a data-table column and read back by QFETCH.
Q_DECLARE_METATYPE(Row)

class TestNowPlaying : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void announcesEachSongOnceWithAllItsFields_data()
    {
        QTest::addColumn<Row>("row");
        // Same title, artist and file as the opening publish; only elapsed moves from 10 to 12.5,
        // which must be told by elapsedChanged alone.
        QTest::newRow("the same song playing on: no song change") << Row{
            playing(QStringLiteral("Blue Owl"), QStringLiteral("Ada"), QStringLiteral("0")), "12.5", 0};
        QTest::newRow("another title and artist: one change")
            << Row{playing(QStringLiteral("Red Fox"), QStringLiteral("Bo"), QStringLiteral("1")), "0", 1};
        QTest::newRow("only the artist differs: one change")
            << Row{playing(QStringLiteral("Blue Owl"), QStringLiteral("Cy"), QStringLiteral("0")), "3", 1};
        // An empty record stands for MPD having no current song while the status still says play.
        QTest::newRow("nothing plays any more: one change") << Row{MPDRecord{}, "0", 1};
    }

    void announcesEachSongOnceWithAllItsFields()
    {
        QFETCH(Row, row);
        NowPlaying now;
        now.publish(status("10"),
                    playing(QStringLiteral("Blue Owl"), QStringLiteral("Ada"), QStringLiteral("0")));
        QList<Seen> seen;
        connect(&now, &NowPlaying::songChanged, this, [&] {
            seen.append({now.currentTitle(), now.currentArtist(), now.currentFile(), now.currentPos(),
                         now.duration()});
        });
        QSignalSpy elapsed(&now, &NowPlaying::elapsedChanged);

        now.publish(status(row.elapsed), row.song);

        // Every row's elapsed differs from the opening "10", so exactly one elapsedChanged is
        // expected whether or not the song changes.
        QCOMPARE(elapsed.count(), 1);
        QCOMPARE(seen.size(), row.songChanges);
        if (row.songChanges > 0) {
            const auto pos = row.song.constFind(QStringLiteral("Pos"));
            // A record without Title is expected to read as "---". The empty-record row thus
            // expects title "---", an empty artist and file, no Pos, and still duration 200 from
            // the status.
            const Seen expected{
                row.song.value(QStringLiteral("Title"), QStringLiteral("---")),
                row.song.value(QStringLiteral("Artist")), row.song.value(QStringLiteral("file")),
                pos == row.song.cend() ? std::nullopt : std::optional<qint64>(pos->toLongLong()), 200};
            QCOMPARE(seen.first(), expected);
        }
    }

    void forgettingClearsTheSongInOneChange()
    {
        NowPlaying now;
        now.publish(status("10"),
                    playing(QStringLiteral("Blue Owl"), QStringLiteral("Ada"), QStringLiteral("0")));
        QSignalSpy songChanged(&now, &NowPlaying::songChanged);

        now.forget();

        QCOMPARE(songChanged.count(), 1);
        QCOMPARE(now.state(), QStringLiteral("stop"));
        QCOMPARE(now.currentTitle(), QStringLiteral("---"));
        QCOMPARE(now.currentFile(), QString());
        QCOMPARE(now.currentPos(), std::nullopt);
        QCOMPARE(now.elapsed(), 0.0);
        // A second forget finds nothing left to clear and must not emit again.
        now.forget();
        QCOMPARE(songChanged.count(), 1);
    }

    void lyricsFollowingTheSongLookUpOnceWithItsNewArtist()
    {
        std::unique_ptr<test::HttpFixture> server = test::openServiceFixture({Endpoints::Service::Lrclib});
        // Closes the fixture however the test leaves, including when a failing check returns
        // early.
        const auto close = qScopeGuard([&server] { test::closeServiceFixture(server); });
        // An empty JSON object is enough, because only the request that was made is checked.
        server->serveJson("/api/get", "{}");
        NowPlaying now;
        now.publish(status("10"),
                    playing(QStringLiteral("Old Title"), QStringLiteral("Old Artist"), QStringLiteral("0")));
        // As a lyrics view follows the playing song.
        LyricsLookup lookup(
            LyricsLookup::panelKeys(), [&now] { return now.lyricsSong(); }, LyricsService::LookUps());
        connect(&now, &NowPlaying::songChanged, &lookup, &LyricsLookup::fetchIfNeeded);
        // Building the lookup fetches nothing by itself, even though a song is already playing.
        QCOMPARE(lookup.lastFetchedTrack(), QString());

        // One poll brings a new title and a new artist.
        now.publish(status("0"),
                    playing(QStringLiteral("New Title"), QStringLiteral("New Artist"), QStringLiteral("1")));

        // The key is the artist and title joined by "|", and it is set within publish itself. The
        // HTTP request arrives later, which is why the next check needs QTRY.
        QCOMPARE(lookup.lastFetchedTrack(), QStringLiteral("New Artist|New Title"));
        QTRY_COMPARE(server->requestCount("/api/get"), 1);
        // The query carries the new artist, so the lookup read lyricsSong() after both fields had
        // changed, not a mix of the old artist and the new title.
        QVERIFY(server->requests().first().target.contains("artist_name=New%20Artist"));
    }

    // MPD without a current song shows the title "---", which is no song to look lyrics up for.
    void noSongIsNotLookedUpAndTheSongThatComesBackKeepsItsLyrics_data()
    {
        QTest::addColumn<bool>("mpdLost");
        QTest::newRow("queue cleared") << false;
        QTest::newRow("MPD lost") << true;
    }
    void noSongIsNotLookedUpAndTheSongThatComesBackKeepsItsLyrics()
    {
        QFETCH(bool, mpdLost);
        std::unique_ptr<test::HttpFixture> server = test::openServiceFixture({Endpoints::Service::Lrclib});
        const auto close = qScopeGuard([&server] { test::closeServiceFixture(server); });
        server->serveJson("/api/get", "{\"plainLyrics\":\"words\"}");
        NowPlaying now;
        LyricsLookup lookup(
            LyricsLookup::panelKeys(), [&now] { return now.lyricsSong(); }, LyricsService::LookUps());
        QSignalSpy started(&lookup, &LyricsLookup::lookupStarted);
        connect(&now, &NowPlaying::songChanged, &lookup, &LyricsLookup::fetchIfNeeded);
        const MPDRecord song =
            playing(QStringLiteral("Blue Owl"), QStringLiteral("Ada"), QStringLiteral("0"));
        now.publish(status("10"), song);
        QTRY_COMPARE(server->requestCount("/api/get"), 1);

        // Both ways of losing the song must leave the same state: the fallback title and no song
        // for lyrics.
        if (mpdLost)
            now.forget();
        else
            now.publish({{QStringLiteral("state"), QStringLiteral("stop")}}, {});
        QCOMPARE(now.currentTitle(), QStringLiteral("---"));
        // With no song, lyricsSong() gives an empty value, so fetchIfNeeded has nothing to ask
        // about.
        QVERIFY(!now.lyricsSong());
        now.publish(status("0"), song);

        // Look-ups start at once, so none was started for the gap nor for the song that came back.
        QCOMPARE(started.count(), 1);
        // The last fetched key stays that of the song before the gap. That is why the returning
        // song matches it and brings no second request.
        QCOMPARE(lookup.lastFetchedTrack(), QStringLiteral("Ada|Blue Owl"));
        QCOMPARE(server->requestCount("/api/get"), 1);
    }

    // A song without a title tag shows its file as its title, but the file's path is no title to ask the
    // lyrics service about: nothing about the song leaves the program, and it has no lyrics. A view's
    // guard still skips a song without any name, as it always did.
    void songWithoutTitleIsNotLookedUp_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("panelKeys");
        QTest::addColumn<bool>("started");
        QTest::newRow("artist without title") << "Ada" << true << true;
        QTest::newRow("no tags, panel") << "" << true << false;
        QTest::newRow("no tags, mini player") << "" << false << true;
    }
    void songWithoutTitleIsNotLookedUp()
    {
        QFETCH(QString, artist);
        QFETCH(bool, panelKeys);
        QFETCH(bool, started);
        std::unique_ptr<test::HttpFixture> server = test::openServiceFixture({Endpoints::Service::Lrclib});
        const auto close = qScopeGuard([&server] { test::closeServiceFixture(server); });
        server->serveJson("/api/get", "{\"plainLyrics\":\"words\"}");
        server->serveJson("/api/search", "[{\"plainLyrics\":\"words\"}]");
        NowPlaying now;
        const LyricsLookup::KeyRule keys =
            panelKeys ? LyricsLookup::panelKeys() : LyricsLookup::KeyRule{QStringLiteral("-"), false};
        LyricsLookup lookup(
            keys, [&now] { return now.lyricsSong(); }, LyricsService::LookUps());
        QSignalSpy starts(&lookup, &LyricsLookup::lookupStarted);
        QSignalSpy finished(&lookup, &LyricsLookup::lookupFinished);
        connect(&now, &NowPlaying::songChanged, &lookup, &LyricsLookup::fetchIfNeeded);

        MPDRecord untitled{
            {QStringLiteral("file"), QStringLiteral("Test Pattern/Misc Sessions/02 - untitled.flac")},
            {QStringLiteral("Pos"), QStringLiteral("0")}};
        if (!artist.isEmpty())
            untitled.insert(QStringLiteral("Artist"), artist);
        now.publish(status("10"), untitled);
        // Without a Title tag, the shown title falls back to the file's path.
        QCOMPARE(now.currentTitle(), QStringLiteral("Test Pattern/Misc Sessions/02 - untitled.flac"));

        QCOMPARE(starts.count(), started ? 1 : 0);
        if (started) {
            QTRY_COMPARE(finished.count(), 1);
            // A look-up that starts ends with an empty result. The later check of a single request
            // in total shows it never reached the service.
            QVERIFY(!finished.first().first().value<std::optional<LyricsResult>>().has_value());
        }
        // A titled song after it is asked about: the service was there to be asked.
        now.publish(status("0"),
                    playing(QStringLiteral("Blue Owl"), QStringLiteral("Ada"), QStringLiteral("1")));
        // Exactly one request overall, for the titled song, and none from the untitled one.
        QTRY_COMPARE(server->requests().size(), 1);
        QVERIFY(server->requests().first().target.contains("track_name=Blue%20Owl"));
    }
};

QUENLARK_TEST_MAIN(TestNowPlaying)
#include "tst_nowplaying.moc"
