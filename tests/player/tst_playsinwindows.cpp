// ctest-timeout: 180
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/MPDClient.h"
#include "platform/NowPlayingBridge.h"
#include "player/PlayerViewModel.h"
#include "services/Endpoints.h"
#include "services/GenreEnricher.h"
#include "support/FakeMpd.h"
#include "support/MetadataCacheFiles.h"
#include "support/RealMpd.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestLibrary.h"
#include "support/UseMpd.h"
#include "support/Waits.h"
#include "support/player/PlayerTicks.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kTick = 100ms;
// What comes within a tick or two on a quiet machine, with room for one whose cores are all busy.
constexpr int kTwoTicks = test::kProcessWait;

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

// Counts, by name, the files put in place in one folder from now on. The program writes its files beside
// their place and renames them into it, so each write is one rename.
class FolderWrites {
public:
    explicit FolderWrites(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~FolderWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderWrites(const FolderWrites &) = delete;
    FolderWrites &operator=(const FolderWrites &) = delete;

    bool watching() const { return m_fd >= 0; }

    // How often each file whose name ends in `suffix` was put in place so far.
    QHash<QString, int> counts(const QString &suffix)
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    ++m_counts[QFile::decodeName(event->name)];
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        QHash<QString, int> named;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            if (it.key().endsWith(suffix))
                named.insert(it.key(), it.value());
        }
        return named;
    }

private:
    int m_fd;
    QHash<QString, int> m_counts;
};

bool hasIpv6Loopback()
{
    QFile interfaces(QStringLiteral("/proc/net/if_inet6"));
    return interfaces.open(QIODevice::ReadOnly) &&
           interfaces.readAll().contains("00000000000000000000000000000001");
}

bool genresOf(const PlayerViewModel &window, const QString &folder, const QString &genre)
{
    const QList<Album> albums = window.library()->albums();
    return std::any_of(albums.cbegin(), albums.cend(), [&](const Album &album) {
        return album.folder == folder && album.genres.contains(genre);
    });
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

    // Three windows read the library at about the same time, and each one's genre pass comes to the same
    // albums while another one's look-up of them is still waiting for the web: every album is asked about
    // once, its genres are stored once, and every window's library shows them. (It comes first: the
    // windows of the other tests may leave a look-up of these albums running.)
    void eachAlbumIsLookedUpOnceWhateverTheWindows()
    {
        const QString remaster = QStringLiteral("Aurora Fields/Northern Lights (2021 Remaster)");
        const QString cafe = QString::fromUtf8("Various Artists/Café Sessions");
        const QList<std::pair<QString, QString>> added{
            {kNorthern, QStringLiteral("Dream Pop")},
            {remaster, QStringLiteral("Dream Pop")},
            {kTransit, QStringLiteral("Downtempo")},
            {cafe, QStringLiteral("Bossa Nova")},
        };
        test::clearMetadataCache();
        QDir genreFolder(GenreEnricher::cacheDir());
        for (const QString &name : genreFolder.entryList({QStringLiteral("*.genres")}, QDir::Files))
            QVERIFY(genreFolder.remove(name));
        FolderWrites writes(GenreEnricher::cacheDir());
        QVERIFY(writes.watching());

        auto musicBrainz = test::openServiceFixture({Endpoints::Service::MusicBrainz});
        const auto closing = qScopeGuard([&] { test::closeServiceFixture(musicBrainz); });
        // Each answer takes a while, as the service's often do: the other windows come to the album
        // meanwhile.
        for (const auto &[folder, genre] : added) {
            const QString id = albumIdOf(folder);
            QVERIFY(!id.isEmpty());
            musicBrainz->serve(
                "/ws/2/release/" + id.toUtf8(),
                test::HttpFixture::Reply(
                    200, R"({"title":"T","release-group":{"genres":[{"name":")" + genre.toUtf8() + R"("}]}})",
                    {{"Content-Type", "application/json"}})
                    .delayed(1000));
        }

        Windows windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(std::make_unique<PlayerViewModel>());
            windows.back()->library()->setGenreLookupPause(50ms);
            test::startConnected(*windows.back(), kTick);
        }
        for (const auto &window : windows) {
            QTRY_VERIFY_WITH_TIMEOUT(window->library()->libraryLoaded(), kTwoTicks);
            for (const auto &[folder, genre] : added)
                QTRY_VERIFY2_WITH_TIMEOUT(genresOf(*window, folder, genre), qPrintable(folder),
                                          test::kProcessWait);
        }
        for (const auto &window : windows)
            QTRY_VERIFY_WITH_TIMEOUT(!window->library()->genreEnrichRunning(), test::kProcessWait);

        // The two editions of one album share their genre entry: one look-up serves both.
        QHash<QByteArray, int> asked;
        for (const test::HttpFixture::Request &request : musicBrainz->requests())
            ++asked[request.path];
        QCOMPARE(asked.size(), 3);
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            QVERIFY2(it.value() == 1, it.key() + " asked " + QByteArray::number(it.value()) + " times");
        const QHash<QString, int> written = writes.counts(QStringLiteral(".genres"));
        QCOMPARE(written.size(), 3);
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(it.key() + QStringLiteral(" written %1 times").arg(it.value())));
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

    // One MPD reached under two spellings of its address, as after the Host field was changed from
    // "127.0.0.1" to "localhost" and a new window opened, is one server: one play is counted once.
    void onePlayIsCountedOnceHoweverTheServerIsSpelled()
    {
        m_mpd->command(QStringLiteral("repeat 1"));
        m_mpd->command(QStringLiteral("single 1"));
        Windows windows;
        for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
            AppSettings::shared()->setMpdHost(host);
            windows.push_back(std::make_unique<PlayerViewModel>());
            test::startConnected(*windows.back(), kTick);
        }
        const QString frost = test::libraryAlbum(kNorthern).tracks.at(0).file;

        windows.at(1)->enqueueAndPlay(frost);
        QTRY_VERIFY_WITH_TIMEOUT(allShow(windows, frost), kTwoTicks);
        windows.at(0)->seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 1, kTwoTicks);
        QVERIFY(allPassTicks(windows));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 1);
    }

    // MPDs of this machine that share a port, each bound to an address of its own, are two servers: each
    // one's play is counted there, once.
    void twoMpdsOnOnePortCountTheirOwnPlays_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("127.0.0.1 and 127.0.0.2") << "127.0.0.2";
        QTest::newRow("127.0.0.1 and ::1") << "::1";
    }
    void twoMpdsOnOnePortCountTheirOwnPlays()
    {
        QFETCH(QString, address);
        if (address == QLatin1String("::1") && !hasIpv6Loopback())
            QSKIP("this machine has no IPv6 loopback address (::1)");
        test::RealMpd::Options options;
        options.addresses = {address};
        options.port = m_mpd->port();
        test::RealMpd other(options);
        QVERIFY2(other.isRunning(), qPrintable(other.startError()));
        const QString frost = test::libraryAlbum(kNorthern).tracks.at(0).file;
        Windows windows;
        for (const test::RealMpd *mpd : {m_mpd.get(), &other}) {
            mpd->command(QStringLiteral("repeat 1"));
            mpd->command(QStringLiteral("single 1"));
            test::useMpd(*mpd);
            windows.push_back(std::make_unique<PlayerViewModel>());
            test::startConnected(*windows.back(), kTick);
            windows.back()->enqueueAndPlay(frost);
        }
        QTRY_VERIFY_WITH_TIMEOUT(allShow(windows, frost), kTwoTicks);
        for (const auto &window : windows)
            window->seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(other.sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 2, kTwoTicks);
        QVERIFY(allPassTicks(windows));
        QCOMPARE(sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(other.sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 2);
    }

    // One MPD listening on both loopback addresses, a socket on each, reached as each, as "localhost" and
    // as 0.0.0.0 (which Linux connects to loopback): one server, whose play is counted once, with one
    // history line.
    void oneMpdOnBothLoopbackAddressesCountsOnce()
    {
        if (!hasIpv6Loopback())
            QSKIP("this machine has no IPv6 loopback address (::1)");
        test::RealMpd::Options options;
        options.addresses = {QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
        test::RealMpd mpd(options);
        QVERIFY2(mpd.isRunning(), qPrintable(mpd.startError()));
        mpd.command(QStringLiteral("repeat 1"));
        mpd.command(QStringLiteral("single 1"));
        Windows windows;
        AppSettings::shared()->setMpdPort(mpd.port());
        for (const QString &host :
             options.addresses + QStringList{QStringLiteral("localhost"), QStringLiteral("0.0.0.0")}) {
            AppSettings::shared()->setMpdHost(host);
            windows.push_back(std::make_unique<PlayerViewModel>());
            test::startConnected(*windows.back(), kTick);
        }
        const QString frost = test::libraryAlbum(kNorthern).tracks.at(0).file;

        windows.at(1)->enqueueAndPlay(frost);
        QTRY_VERIFY_WITH_TIMEOUT(allShow(windows, frost), kTwoTicks);
        windows.at(0)->seek(6);
        QTRY_COMPARE_WITH_TIMEOUT(mpd.sticker(frost, QStringLiteral("play_count")),
                                  std::optional(QStringLiteral("1")), kTwoTicks);
        QTRY_COMPARE_WITH_TIMEOUT(historyLines().size(), 1, kTwoTicks);
        QVERIFY(allPassTicks(windows));
        QCOMPARE(mpd.sticker(frost, QStringLiteral("play_count")), std::optional(QStringLiteral("1")));
        QCOMPARE(historyLines().size(), 1);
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
    static QString albumIdOf(const QString &folder)
    {
        for (const test::LibraryTrack &track : test::libraryTracks()) {
            if (track.file.startsWith(folder + QLatin1Char('/')))
                return track.musicBrainzAlbumId;
        }
        return {};
    }

    std::optional<QString> sticker(const QString &file, const QString &name) const
    {
        return m_mpd->sticker(file, name);
    }

    std::unique_ptr<test::RealMpd> m_mpd;
};

QUENLARK_TEST_MAIN(PlaysInWindowsTest)
#include "tst_playsinwindows.moc"
