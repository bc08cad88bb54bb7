/*
 * Tests a radio refill that starts when the queue runs out while the Last.fm look-up it waits for
 * never answers. A FakeMpd scripted by QueueThatRunsOut plays one song, then reports itself
 * stopped past the end. The model, polling every 200 ms, clears the queue and asks Last.fm, whose
 * fixture holds the request open. While the request hangs, the test checks that ticks go on and
 * that no second refill starts, then applies one of the Meanwhile events. Closing the fixture ends
 * the look-up; the refill must read status again, and it adds and plays its track only when
 * nothing happened meanwhile.
 */
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/MetadataCacheFiles.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <memory>

using Reply = test::FakeMpd::Reply;
using namespace std::chrono_literals;

namespace {

// Builds a one-track album in the folder artist/title, with genre Rock and date 1975; the two
// albums in the test share these, and the refill is expected to pick Kin's track.
Album makeAlbum(const QString &artist, const QString &title, const QString &file)
{
    const QString folder = artist + QLatin1Char('/') + title;
    const Track track = test::TrackBuilder(folder + QLatin1Char('/') + file)
                            .artist(artist)
                            .albumArtist(artist)
                            .album(title)
                            .genre(QStringLiteral("Rock"))
                            .date(QStringLiteral("1975"));
    return test::AlbumBuilder(folder)
        .artist(artist)
        .title(title)
        .date(QStringLiteral("1975"))
        .genres({QStringLiteral("Rock")})
        .tracks({track});
}

// An MPD that plays the last entry of a queue of one song until told it ran out, then stands stopped past
// the end; "clear" empties the queue, and another client may change it (changeQueue).
class QueueThatRunsOut {
public:
    explicit QueueThatRunsOut(test::FakeMpd &fake)
    {
        // Answers the four commands below from the fields; for any other line it returns
        // std::nullopt.
        fake.setResponder([this](const QString &line) -> std::optional<Reply> {
            if (line == QLatin1String("clear")) {
                // Clearing empties the queue and moves the version on, as a queue change does in
                // MPD.
                length = 0;
                ++version;
                return Reply::text("OK\n");
            }
            if (line == QLatin1String("status")) {
                // playlist carries the version and playlistlength the length; for example, after
                // the refill's clear this reads stop, playlist: 5, playlistlength: 0.
                QString status = QStringLiteral("state: %1\nplaylist: %2\nplaylistlength: %3\n")
                                     .arg(ranOut ? "stop" : "play")
                                     .arg(version)
                                     .arg(length);
                // Only while playing does status name song 0, at 1 s of 10 s; once ranOut is set
                // there is no song line, which reads as stopped past the end.
                if (!ranOut)
                    status += QStringLiteral("song: 0\nelapsed: 1.0\nduration: 10.0\n");
                return Reply::text(status.toUtf8() + "OK\n");
            }
            if (line == QLatin1String("currentsong"))
                return Reply::text(ranOut ? "OK\n" : "file: Seed/LP/1.flac\nAlbum: LP\nPos: 0\nId: 1\nOK\n");
            if (line == QLatin1String("playlistinfo")) {
                // An emptied queue lists nothing; otherwise the one Seed/LP track, whatever the
                // version.
                if (length == 0)
                    return Reply::text("OK\n");
                return Reply::text("file: Seed/LP/1.flac\nArtist: Seed\nAlbum: LP\nGenre: Rock\nDate: "
                                   "1975\nPos: 0\nId: 1\nOK\n");
            }
            return std::nullopt;
        });
    }

    void changeQueue()
    {
        // Another client's change: for example, after the refill's clear has made the version 5,
        // this makes it 6, with the one song back.
        ++version;
        length = 1;
    }

    bool ranOut = false;
    // The first status reads playlist: 4; clear and changeQueue each add one.
    int version = 4;
    int length = 1;
};

// What happens while the look-up hangs; only Nothing lets the refill queue its track.
enum class Meanwhile { Nothing, UserStops, QueueChanges, RadioOff };

} // namespace

// Registered so that QFETCH can carry a Meanwhile through a data column.
Q_DECLARE_METATYPE(Meanwhile)

class RadioRefillTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // Resets what each run sets: the API key and the endpoint overrides.
        AppSettings::shared()->setLastfmApiKey(QString());
        Endpoints::clearOverrides();
    }

    // A refill waits for Last.fm, which never answers; the poll goes on meanwhile, and what happens in
    // those seconds decides whether the refill's tracks are queued once the look-up gives up.
    void ticksGoOnWhileTheLookUpHangs_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::addColumn<bool>("queued");
        QTest::newRow("nothing happens: the tracks are queued and play") << Meanwhile::Nothing << true;
        QTest::newRow("the user stops: the stop is not undone") << Meanwhile::UserStops << false;
        QTest::newRow("another client changes the queue") << Meanwhile::QueueChanges << false;
        QTest::newRow("radio switched off") << Meanwhile::RadioOff << false;
    }
    void ticksGoOnWhileTheLookUpHangs()
    {
        QFETCH(Meanwhile, meanwhile);
        QFETCH(bool, queued);
        test::clearMetadataCache();
        auto lastfm = test::openServiceFixture({Endpoints::Service::LastFm});
        // The fixture takes /2.0 requests but never answers them, so the look-up hangs until the
        // fixture is closed.
        lastfm->serve("/2.0", test::HttpFixture::Reply(200, "{}").never());
        AppSettings::shared()->setLastfmApiKey(QStringLiteral("key"));

        test::FakeMpd fake;
        QueueThatRunsOut mpd(fake);
        AppSettings::shared()->setMpdHost(fake.host());
        AppSettings::shared()->setMpdPort(fake.port());
        PlayerViewModel model;
        model.library()->setAlbums({makeAlbum("Seed", "LP", "1.flac"), makeAlbum("Kin", "EP", "a.flac")});
        model.library()->setLibraryLoaded(
            true); // as if loaded: polling would otherwise load the scripted server's empty library
        // A seeded generator makes radio's choices the same on every run.
        model.radio()->setRandom(QRandomGenerator(7));
        model.setTickInterval(200ms);
        model.start();
        QTRY_COMPARE(model.queue()->playlist().size(), 1);
        QTRY_VERIFY(model.nowPlaying()->state() == QStringLiteral("play"));

        // From the next status on, MPD reads as stopped past the end: the queue ran out, which
        // starts radio.
        mpd.ranOut = true;
        QTRY_COMPARE(lastfm->requests().size(), 1); // the refill asks and waits
        QVERIFY(model.radio()->radioEnabled());
        // Each tick sends a command list, so counting command_list_ok_begin lines counts ticks.
        const auto ticks = [&] { return fake.allLines().count(QStringLiteral("command_list_ok_begin")); };
        const int ticksAtLookUp = ticks();
        // Three more ticks while the look-up hangs show that it does not block the poll.
        QTRY_VERIFY(ticks() >= ticksAtLookUp + 3);
        // One clear means the refill started once, although every tick since then has seen the
        // queue stopped past its end.
        QCOMPARE(fake.allLines().count(QStringLiteral("clear")), 1); // no second refill over the first

        switch (meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::UserStops:
            QCoro::waitFor(model.stopPlayback());
            break;
        case Meanwhile::QueueChanges:
            mpd.changeQueue();
            break;
        case Meanwhile::RadioOff:
            model.stopRadio();
            break;
        }
        // The look-up gives up; the refill reads the queue version once more before it would add.
        const qsizetype connectionsBefore = fake.connections().size();
        // Closing the fixture drops the held request, which ends the look-up without an answer.
        lastfm.reset();
        const auto versionChecked = [&] {
            // Only connections opened after the look-up ended count; the version check is a
            // connection that sends status alone.
            const QList<QStringList> connections = fake.connections().mid(connectionsBefore);
            return connections.contains(QStringList{QStringLiteral("status")});
        };
        QTRY_VERIFY(versionChecked());
        if (queued) {
            // Nothing happened meanwhile: the refill adds Kin's track and plays it.
            QTRY_VERIFY(fake.allLines().contains(QStringLiteral("add \"Kin/EP/a.flac\"")));
            QTRY_VERIFY(fake.allLines().contains(QStringLiteral("play")));
            return;
        }
        const int ticksAfter = ticks();
        // Two more ticks after the check give a late add or play time to show before the lines are
        // read.
        QTRY_VERIFY(ticks() >= ticksAfter + 2);
        const QStringList lines = fake.allLines();
        QVERIFY(!lines.contains(QStringLiteral("add \"Kin/EP/a.flac\"")));
        QVERIFY(!lines.contains(QStringLiteral("play")));
        // Still one clear: the refill that was turned down started no other.
        QCOMPARE(lines.count(QStringLiteral("clear")), 1);
        // The user's stop stays recorded, so radio does not undo it.
        if (meanwhile == Meanwhile::UserStops)
            QVERIFY(model.userStopped());
    }
};

QUENLARK_TEST_MAIN(RadioRefillTest)
#include "tst_radiorefill.moc"
