// Opens an album page just after start, while the Home page's twelve tiles without covers look their
// covers up on the web (Discogs, then a MusicBrainz release search each), and prints how long the page
// waited for its first MusicBrainz request, against the goal: the next free one-second slot of
// MusicBrainz's spacing after the page opened. The web services are a stand-in server on loopback that
// answers every search with nothing at once; the spacing is the program's own (one request a second).
//
//   page_lookup

#include "PrivateHome.h"

#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "player/PlayerViewModel.h"
#include "services/CoverArtService.h"
#include "services/Endpoints.h"
#include "support/HttpFixture.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/home/HomeView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <optional>

namespace {

constexpr int kTiles = 12;
constexpr qint64 kSlotMs = 1000;
// A request wakes, is sent and arrives a little after its slot (more on a busy machine): lateness under this
// still meets the goal, as the slot after it would be a whole second later.
constexpr qint64 kWakeSlackMs = 250;
const QString kPageRelease = QStringLiteral("11111111-2222-3333-4444-555555555555");

Album makeAlbum(int n, const QString &musicFolder)
{
    Album album;
    album.artist = QStringLiteral("Artist %1").arg(n);
    album.title = QStringLiteral("Album %1").arg(n);
    album.id = album.folder = album.artist + QLatin1Char('/') + album.title;
    Track track;
    track.id = album.id + QStringLiteral("-1");
    track.title = QStringLiteral("Song");
    track.file = album.folder + QStringLiteral("/01.flac");
    album.tracks.append(track);
    QDir().mkpath(musicFolder + QLatin1Char('/') + album.folder);
    return album;
}

// The library: twelve albums without a cover, never played, and the page's album, with a cover in its
// folder and one play, so that Home shows it under "Recently Played" and the twelve under "Not Played Yet".
QList<Album> makeLibrary(const QString &musicFolder)
{
    QList<Album> albums;
    for (int n = 1; n <= kTiles; ++n)
        albums << makeAlbum(n, musicFolder);
    Album page = makeAlbum(0, musicFolder);
    page.title = QStringLiteral("Opened");
    page.musicbrainzAlbumId = kPageRelease;
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    cover.save(musicFolder + QLatin1Char('/') + page.folder + QStringLiteral("/cover.jpg"));
    albums << page;

    QDir().mkpath(AppPaths::dataDir());
    QFile history(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"));
    if (history.open(QIODevice::WriteOnly | QIODevice::Truncate))
        history.write(QStringLiteral("1700000000\t%1\tArtist 0\tOpened\tSong\t200\n")
                          .arg(page.tracks.first().file.text())
                          .toUtf8());
    return albums;
}

void serveNothingFound(test::HttpFixture &server)
{
    server.serveJson("/ws/2/release/", R"({"releases": []})");
    server.serveJson("/ws/2/release/" + kPageRelease.toUtf8(),
                     R"({"id": "11111111-2222-3333-4444-555555555555", "title": "Opened"})");
    server.serveJson("/database/search", R"({"results": []})");
    for (const Endpoints::Service service :
         {Endpoints::Service::MusicBrainz, Endpoints::Service::CoverArtArchive, Endpoints::Service::Discogs,
          Endpoints::Service::LastFm})
        Endpoints::setOverride(service, server.baseUrl());
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool isMusicBrainz(const test::HttpFixture::Request &request)
{
    return request.path.startsWith("/ws/2/");
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));

    const QString musicFolder = home.filePath(QStringLiteral("Music"));
    AppSettings::shared()->setMusicLibraryPath(musicFolder);
    // Discogs is asked first for a cover only with a consumer key and secret.
    AppSettings::shared()->setDiscogsKey(QStringLiteral("bench"));
    AppSettings::shared()->setDiscogsSecret(QStringLiteral("bench"));
    Album::setWebCoverLookup(CoverArtService::webLookup());

    test::HttpFixture server;
    QElapsedTimer clock; // started with the server's, to the millisecond
    clock.start();
    serveNothingFound(server);

    const QList<Album> albums = makeLibrary(musicFolder);
    PlayerViewModel vm;
    vm.library()->setAlbums(albums);
    HomeView homeView(&vm, {});
    homeView.resize(2400, 900);
    homeView.show();

    // Just after start: the tiles' look-ups have reached MusicBrainz.
    const auto musicBrainzCount = [&server] {
        const QList<test::HttpFixture::Request> requests = server.requests();
        return std::count_if(requests.cbegin(), requests.cend(), isMusicBrainz);
    };
    if (!waitFor([&] { return musicBrainzCount() > 0; }, 60000)) {
        std::printf("the tiles sent no MusicBrainz request\n");
        return 1;
    }

    AlbumDetailView::Inputs inputs;
    inputs.album = albums.last();
    inputs.allAlbums = albums;
    const qint64 openedMs = clock.elapsed();
    AlbumDetailView page(std::move(inputs));
    page.resize(1000, 800);
    page.show();

    std::optional<qint64> pageRequestMs;
    std::optional<qint64> lastBeforeOpenMs;
    int wentAhead = 0; // background requests sent after the page opened and before its own
    const auto look = [&] {
        wentAhead = 0;
        for (const test::HttpFixture::Request &request : server.requests()) {
            if (!isMusicBrainz(request))
                continue;
            if (request.path.endsWith(kPageRelease.toUtf8())) {
                pageRequestMs = request.receivedMs;
                return true;
            }
            if (request.receivedMs <= openedMs)
                lastBeforeOpenMs = request.receivedMs;
            else
                ++wentAhead;
        }
        return false;
    };
    if (!waitFor(look, 60000)) {
        std::printf("the page sent no MusicBrainz request within 60 s\n");
        return 1;
    }
    const qint64 waitedMs = *pageRequestMs - openedMs;
    const qint64 goalMs = lastBeforeOpenMs ? std::max<qint64>(0, *lastBeforeOpenMs + kSlotMs - openedMs) : 0;

    std::printf("Home: %d tiles without covers looking them up (Discogs, then MusicBrainz)\n", kTiles);
    std::printf("background MusicBrainz requests sent between the page's opening and its own: %d\n",
                wentAhead);
    std::printf(
        "page's first MusicBrainz request: %lld ms after opening (goal: the next free one-second slot, "
        "%lld ms after opening) %s\n",
        waitedMs, goalMs, waitedMs <= goalMs + kWakeSlackMs ? "OK" : "OVER");

    // The tiles' look-ups finish before the program ends.
    waitFor(
        [] {
            return AlbumCoverLoader::shared().loadingCount() == 0 &&
                   AlbumCoverLoader::shared().waitingCount() == 0;
        },
        120000);
    return 0;
}
