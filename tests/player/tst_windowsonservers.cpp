// ctest-timeout: 180
#include "core/AppSettings.h"
#include "core/RadioEngine.h"
#include "platform/NowPlayingBridge.h"
#include "player/PlayerStates.h"
#include "player/PlayerViewModel.h"
#include "support/AlbumBuilder.h"
#include "support/FakeMpd.h"
#include "support/TestEnvironment.h"
#include "support/UseMpd.h"
#include "support/player/PlayerTicks.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// MPD stopped with nothing queued; MPD playing one song at 5 s of 300 s, and past its half.
const QByteArray kStopped = "state: stop\nplaylist: 1\nplaylistlength: 0\nOK\n";
const QByteArray kSongB = "file: b.flac\nTitle: Song B\nPos: 0\nId: 1\nOK\n";
const QByteArray kPlayingB = "state: play\nplaylist: 2\nplaylistlength: 1\nsong: 0\nsongid: 1\nelapsed: "
                             "5.000\nduration: 300.000\nOK\n";

const QByteArray kPastHalf =
    "state: play\nplaylist: 2\nplaylistlength: 1\nsong: 0\nsongid: 1\nelapsed: 200.000\n"
    "duration: 300.000\nOK\n";

QByteArray songOf(const QByteArray &file)
{
    return "file: " + file + "\nTitle: " + file + "\nPos: 0\nId: 1\nOK\n";
}

void script(test::FakeMpd &server, const QByteArray &status, const QByteArray &song)
{
    server.setReply(QStringLiteral("status"), status);
    server.setReply(QStringLiteral("currentsong"), song);
    server.setReply(QStringLiteral("playlistinfo"), song);
}

// The player state of a window on `server`, started as the window starts it but with no tick of its own
// during the test: it reads MPD when told.
std::unique_ptr<PlayerViewModel> windowOn(const test::FakeMpd &server)
{
    test::useMpd(server);
    auto window = std::make_unique<PlayerViewModel>();
    test::startConnected(*window, 1h);
    return window;
}

void refresh(PlayerViewModel &window)
{
    QCoro::waitFor(window.refresh());
}

QString entryTitle()
{
    return NowPlayingBridge::shared()->metadata().value(QStringLiteral("xesam:title")).toString();
}

bool counted(const test::FakeMpd &server, const QString &file)
{
    const QStringList lines = server.allLines();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
        return line.startsWith(QLatin1String("sticker set song \"") + file + u'"') &&
               line.contains(QLatin1String("play_count"));
    });
}

// The radio library: two albums of one artist, so that a refill has tracks to draw.
Album albumOf(const QString &title, const QStringList &files)
{
    QList<Track> tracks;
    for (const QString &file : files)
        tracks << test::TrackBuilder(QStringLiteral("Seed/") + title + u'/' + file)
                      .artist(QStringLiteral("Seed"))
                      .albumArtist(QStringLiteral("Seed"))
                      .album(title)
                      .genre(QStringLiteral("Rock"))
                      .date(QStringLiteral("1975"));
    return test::AlbumBuilder(QStringLiteral("Seed/") + title)
        .artist(QStringLiteral("Seed"))
        .title(title)
        .date(QStringLiteral("1975"))
        .genres({QStringLiteral("Rock")})
        .tracks(tracks);
}

} // namespace

// Windows on one or two MPD servers: what the program does once follows the right window's player state.
class WindowsOnServersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { PlayerViewModel::setCurrent(nullptr); }

    // The desktop's entry and its commands follow one window, the one shown last where its MPD answers,
    // and a window whose MPD went away gives way at its next tick to one that reads.
    void theDesktopFollowsAWindowThatReads()
    {
        auto first = std::make_unique<test::FakeMpd>();
        test::FakeMpd second;
        script(*first, kStopped, "OK\n");
        script(second, kPlayingB, kSongB);
        const auto a = windowOn(*first);
        const auto b = windowOn(second);
        NowPlayingBridge *bridge = NowPlayingBridge::shared();

        // B is shown last: the entry shows what it reads.
        PlayerViewModel::setCurrent(b.get());
        refresh(*a);
        refresh(*b);
        QCOMPARE(bridge->playbackStatus(), QStringLiteral("Playing"));
        QCOMPARE(entryTitle(), QStringLiteral("Song B"));

        // A is shown last: the entry shows its stopped MPD, until that MPD goes away.
        PlayerViewModel::setCurrent(a.get());
        refresh(*a);
        refresh(*b);
        QCOMPARE(bridge->playbackStatus(), QStringLiteral("Stopped"));
        first.reset();
        refresh(*a);
        QVERIFY(!a->connection()->connected());
        QCOMPARE(bridge->playbackStatus(), QStringLiteral("Playing"));
        QCOMPARE(entryTitle(), QStringLiteral("Song B"));
        refresh(*b);
        QCOMPARE(entryTitle(), QStringLiteral("Song B"));

        // The desktop's pause goes to the window the entry shows.
        bridge->commands().pause();
        QTRY_VERIFY(second.allLines().contains(QStringLiteral("pause 1")));
    }

    // A window that moves to another server gives up counting on the old one at once: a window opened on
    // the old server counts its plays.
    void aWindowThatMovesLeavesTheCountingOfItsOldServer()
    {
        test::FakeMpd one;
        test::FakeMpd two;
        script(one, kPastHalf, songOf("x.flac"));
        script(two, kStopped, "OK\n");
        const auto a = windowOn(one);
        refresh(*a);
        QTRY_VERIFY(counted(one, QStringLiteral("x.flac")));

        test::useMpd(two);
        a->reconnect();
        QTRY_VERIFY(a->connection()->connected() && two.allLines().contains(QStringLiteral("status")));
        script(one, kPastHalf, songOf("y.flac"));
        const auto b = windowOn(one);
        refresh(*b);
        QTRY_VERIFY(counted(one, QStringLiteral("y.flac")));
    }

    // A window that moves to another server leaves its old server's radio: the radio its old server's
    // windows switch on afterwards is not shown there, and a queue that runs out on the new server is
    // continued from that server's own queue, never from the old server's seed.
    void aWindowThatMovesLeavesTheRadioOfItsOldServer()
    {
        test::FakeMpd one;
        test::FakeMpd two;
        script(one, kPlayingB, kSongB);
        const QByteArray queue = "file: Seed/LP/1.flac\nArtist: Seed\nAlbum: LP\nGenre: Rock\nDate: 1975\n"
                                 "Pos: 0\nId: 1\nOK\n";
        script(two,
               "state: play\nplaylist: 4\nplaylistlength: 1\nsong: 0\nelapsed: 1.0\nduration: 10.0\nOK\n",
               "file: Seed/LP/1.flac\nAlbum: LP\nPos: 0\nId: 1\nOK\n");
        two.setReply(QStringLiteral("playlistinfo"), queue);
        const auto a = windowOn(one);
        const auto b = windowOn(one);
        refresh(*a);
        refresh(*b);

        test::useMpd(two);
        a->reconnect();
        a->library()->setAlbums({albumOf(QStringLiteral("LP"), {QStringLiteral("1.flac")}),
                                 albumOf(QStringLiteral("EP"), {QStringLiteral("a.flac")})});
        QTRY_VERIFY(a->connection()->connected() && two.allLines().contains(QStringLiteral("status")));
        refresh(*a);
        const RadioEngine::SeedContext oldSeed{{QStringLiteral("jazz")}, QStringLiteral("Elsewhere"), {}, {}};
        b->radio()->setRadioContext(oldSeed);
        b->radio()->setRadioEnabled(true);
        QVERIFY(!a->radio()->radioEnabled());
        QCOMPARE(a->radio()->radioContext(), std::nullopt);

        // A continues the new server's queue, once the program knows that server.
        QTRY_VERIFY(PlayerStates::program()->continuesRadio(a.get()));
        // MPD two played past the end of its queue.
        two.setReply(QStringLiteral("status"), "state: stop\nplaylist: 4\nplaylistlength: 1\nOK\n");
        two.setReply(QStringLiteral("currentsong"), "OK\n");
        refresh(*a);
        QTRY_VERIFY(two.allLines().contains(QStringLiteral("clear")));
        QVERIFY(a->radio()->radioContext().has_value());
        QCOMPARE(a->radio()->radioContext()->artist, QStringLiteral("Seed"));
        QVERIFY(b->radio()->radioEnabled());
        QCOMPARE(b->radio()->radioContext(), std::optional(oldSeed));
    }

    // Three windows on one server show one radio: the refill after the queue ran out switches it on in
    // all of them, once, and switching it off in any one switches it off in all.
    void theWindowsOfAServerShowOneRadio()
    {
        test::FakeMpd server;
        const QByteArray queue = "file: Seed/LP/1.flac\nArtist: Seed\nAlbum: LP\nGenre: Rock\nDate: 1975\n"
                                 "Pos: 0\nId: 1\nOK\n";
        script(server,
               "state: play\nplaylist: 4\nplaylistlength: 1\nsong: 0\nelapsed: 1.0\nduration: 10.0\nOK\n",
               "file: Seed/LP/1.flac\nAlbum: LP\nPos: 0\nId: 1\nOK\n");
        server.setReply(QStringLiteral("playlistinfo"), queue);
        std::vector<std::unique_ptr<PlayerViewModel>> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(windowOn(server));
            windows.back()->library()->setAlbums({albumOf(QStringLiteral("LP"), {QStringLiteral("1.flac")}),
                                                  albumOf(QStringLiteral("EP"), {QStringLiteral("a.flac")})});
            refresh(*windows.back());
        }
        // MPD played past the end of its queue.
        server.setReply(QStringLiteral("status"), "state: stop\nplaylist: 4\nplaylistlength: 1\nOK\n");
        server.setReply(QStringLiteral("currentsong"), "OK\n");
        for (const auto &window : windows)
            refresh(*window);
        QTRY_VERIFY(server.allLines().contains(QStringLiteral("play")));
        QCOMPARE(server.allLines().count(QStringLiteral("clear")), 1);
        for (const auto &window : windows)
            QVERIFY(window->radio()->radioEnabled());

        windows.at(2)->stopRadio();
        for (const auto &window : windows)
            QVERIFY(!window->radio()->radioEnabled());
    }
};

QUENLARK_TEST_MAIN(WindowsOnServersTest)
#include "tst_windowsonservers.moc"
