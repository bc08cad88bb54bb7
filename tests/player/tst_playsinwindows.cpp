// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "platform/NowPlayingBridge.h"
#include "player/PlayerViewModel.h"
#include "support/FakeMpd.h"
#include "support/RealMpd.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/player/PlayerTicks.h"

#include <QFile>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto kTick = 100ms;
// What comes within a tick or two on a quiet machine, with room for one whose cores are all busy.
constexpr int kTwoTicks = 20000;

const QString kNorthern = QStringLiteral("Aurora Fields/Northern Lights");
const QString kTransit = QStringLiteral("The Quiet Hours/Night Transit");

QStringList historyLines()
{
    QFile file(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

using Windows = std::vector<std::unique_ptr<PlayerViewModel>>;

// The player states of `count` main windows, polling as the windows make them. The first one has read MPD
// before the others start.
Windows openWindows(int count, std::chrono::milliseconds tick)
{
    Windows windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(std::make_unique<PlayerViewModel>());
        test::startConnected(*windows.back(), tick);
    }
    return windows;
}

bool allShow(const Windows &windows, const QString &file)
{
    return std::all_of(windows.cbegin(), windows.cend(), [&](const auto &window) {
        return !window || (window->nowPlaying()->currentFile() == file &&
                           window->nowPlaying()->state() == QLatin1String("play"));
    });
}

bool allPassTicks(Windows &windows)
{
    return std::all_of(windows.begin(), windows.end(),
                       [](auto &window) { return !window || test::passTicks(*window, 3); });
}

} // namespace

// Several main windows poll one MPD, each with a player state of its own; what the program does because of
// what they read is done once.
class PlaysInWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::startMpd(m_mpd); }
    void cleanup()
    {
        m_mpd->command(QStringLiteral("repeat 0"));
        m_mpd->command(QStringLiteral("single 0"));
        m_mpd->stopAndClear();
        for (const test::LibraryTrack &track : test::libraryTracks())
            m_mpd->command(QStringLiteral("sticker delete song ") + MPDClient::quoteArgument(track.file));
        QFile::remove(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
        test::useMpd(*m_mpd);
    }

    // Three windows see one song played past half: one count, one time, one history line. When the window
    // whose poll counted closes, the others go on with the same play without counting it again, and count
    // the next play, once.
    void onePlayIsCountedOnceWhateverTheWindows()
    {
        // Each song plays again and again, so it is past half at every reading after the seek.
        m_mpd->command(QStringLiteral("repeat 1"));
        m_mpd->command(QStringLiteral("single 1"));
        Windows windows = openWindows(3, kTick);
        const QString frost = test::libraryAlbum(kNorthern).tracks.at(0).file;
        const QString transit = test::libraryAlbum(kTransit).tracks.at(0).file;

        windows.at(2)->enqueueAndPlay(frost);
        QTRY_VERIFY_WITH_TIMEOUT(allShow(windows, frost), kTwoTicks);
        windows.at(1)->seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_VERIFY_WITH_TIMEOUT(sticker(frost, QStringLiteral("last_played")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 1, kTwoTicks);
        // Every window has read MPD past half since, more than once.
        QVERIFY(allPassTicks(windows));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 1);
        QVERIFY2(historyLines().at(0).contains(frost), qPrintable(historyLines().at(0)));

        // The first window, whose poll read MPD first, closes while the song plays on.
        windows.at(0)->stop();
        windows.at(0).reset();
        QVERIFY(allPassTicks(windows));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 1);

        windows.at(1)->enqueueAndPlay(transit);
        QTRY_VERIFY_WITH_TIMEOUT(allShow(windows, transit), kTwoTicks);
        windows.at(2)->seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(transit, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 2, kTwoTicks);
        QVERIFY(allPassTicks(windows));
        QCOMPARE(sticker(transit, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 2);
    }

    // The desktop's media entry follows one window's poll: a window that reads another moment of MPD (here
    // another server, as after a switch of server) does not publish over it, until the window that
    // publishes closes.
    void oneWindowPublishesToTheDesktop()
    {
        const auto pausedAt = [](test::FakeMpd &fake, const QByteArray &elapsed) {
            fake.setReply(QStringLiteral("currentsong"), "file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n");
            fake.setReply(QStringLiteral("playlistinfo"), "file: a.flac\nTitle: A\nPos: 0\nId: 1\nOK\n");
            fake.setReply(QStringLiteral("status"),
                          "state: pause\nplaylist: 4\nsong: 0\nsongid: 1\nelapsed: " + elapsed +
                              "\nduration: 300.000\nOK\n");
        };
        test::FakeMpd first;
        test::FakeMpd second;
        pausedAt(first, "3.000");
        pausedAt(second, "5.000");
        // No tick of their own during the test: each reads MPD when told.
        Windows windows;
        for (test::FakeMpd *server : {&first, &second}) {
            test::useMpd(*server);
            windows.push_back(std::make_unique<PlayerViewModel>());
            test::startConnected(*windows.back(), 1h);
        }
        NowPlayingBridge *bridge = NowPlayingBridge::shared();
        QCoro::waitFor(windows.at(0)->refresh());
        QCOMPARE(bridge->position(), 3'000'000);
        QCoro::waitFor(windows.at(1)->refresh());
        QCOMPARE(windows.at(1)->nowPlaying()->elapsed(), 5.0);
        QCOMPARE(bridge->position(), 3'000'000);

        windows.at(0)->stop();
        windows.at(0).reset();
        QCoro::waitFor(windows.at(1)->refresh());
        QCOMPARE(bridge->position(), 5'000'000);
    }

private:
    std::optional<QString> sticker(const QString &file, const QString &name) const
    {
        return m_mpd->sticker(file, name);
    }

    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(PlaysInWindowsTest)
#include "tst_playsinwindows.moc"
