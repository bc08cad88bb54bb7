// Opens the album page of a 40-track album with a large cover (3000 x 3000 JPEG) and four artwork scans in
// a generated library of 10,000 albums, and prints:
//   - the time from the pick to the page's first paint (goal: 100 ms); with an MPD host and port given,
//     the pick reads the album's ratings from that MPD first, and that part is reported apart;
//   - the time until the cover is in the page;
//   - the longest GUI-thread stall while 40 DR results reach the library one by one, as a DR scan delivers
//     them (goal: one frame at 60 Hz, 16 ms), on the album page and again with the page closed and the
//     Tracks tab, then the Artists tab showing (until it has built its rows again, once the results
//     stopped). Stalls are the gaps between the ticks of a 1 ms timer; beside each the GUI
//     thread's processor time in its longest gap, and the events that ran in the longest one;
//   - the longest GUI-thread stall while the cover carousel of an album of 30 artwork scans of
//     6000 x 6000 px (JPEG, made at run time and removed at the end) is paged through with "next", each
//     scan waited for until it shows (goal: 16 ms).
//
//   album_page [albums] [mpd-host mpd-port]

#include "PrivateHome.h"
#include "core/AppSettings.h"
#include "core/WorkPool.h"
#include "player/PlayerViewModel.h"
#include "ui/album/AlbumDetailView.h"
#include "ui/album/AlbumPageState.h"
#include "ui/album/AlbumTrackList.h"
#include "ui/album/CoverCarousel.h"
#include "ui/album/CoverSlotView.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/kit/SymbolButton.h"
#include "ui/window/PlayerView.h"

#include "StallMeter.h"
#include "SyntheticLibrary.h"
#include "TimedApplication.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr double kPaintGoalMs = 100.0;
constexpr double kStallGoalMs = 16.0;
constexpr int kTracks = 40;
constexpr int kScans = 30;
constexpr int kScanSide = 6000;

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A picture with some detail, so that it compresses as a scan does.
bool writePicture(const QString &path, int side, int hue = 0)
{
    QImage image(side, side, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < side; y += 50) {
        for (int x = 0; x < side; x += 50)
            painter.fillRect(x, y, 50, 50, QColor::fromHsv((x + y + hue) % 360, 120 + (x * 7) % 120, 200));
    }
    painter.end();
    return image.save(path, "JPG", 90);
}

Album bigAlbum(const QString &libraryPath)
{
    Album album;
    album.artist = QStringLiteral("Bench Orchestra");
    album.title = QStringLiteral("The Long Recording");
    album.id = album.folder = album.artist + QLatin1Char('/') + album.title;
    album.genres = {QStringLiteral("Classical")};
    const QString folder = libraryPath + QLatin1Char('/') + album.folder;
    QDir().mkpath(folder + QStringLiteral("/Scans"));
    writePicture(folder + QStringLiteral("/cover.jpg"), 3000);
    for (const char *scan : {"back", "booklet-1", "booklet-2", "disc"})
        writePicture(folder + QStringLiteral("/Scans/%1.jpg").arg(QLatin1String(scan)), 1500);
    for (int t = 0; t < kTracks; ++t) {
        Track track;
        track.id = album.id + QStringLiteral("-%1").arg(t);
        track.title = QStringLiteral("Movement %1").arg(t + 1);
        track.artist = album.artist;
        track.album = album.title;
        track.trackNumber = QString::number(t + 1);
        track.duration = 300 + t;
        track.file = album.folder + QStringLiteral("/%1 Movement.flac").arg(t + 1, 2, 10, QLatin1Char('0'));
        album.tracks.append(track);
    }
    return album;
}

// An album whose folder holds kScans scans of kScanSide px a side, written three at a time.
Album scanAlbum(const QString &libraryPath)
{
    Album album;
    album.artist = QStringLiteral("Bench Orchestra");
    album.title = QStringLiteral("The Scan Archive");
    album.id = album.folder = album.artist + QLatin1Char('/') + album.title;
    const QString folder = libraryPath + QLatin1Char('/') + album.folder;
    QDir().mkpath(folder);
    QList<int> scans(kScans);
    std::iota(scans.begin(), scans.end(), 1);
    QThreadPool writers;
    writers.setMaxThreadCount(3);
    QtConcurrent::blockingMap(&writers, scans, [&folder](int scan) {
        writePicture(folder + QStringLiteral("/scan-%1.jpg").arg(scan, 2, 10, QLatin1Char('0')), kScanSide,
                     scan * 11);
    });
    Track track;
    track.id = album.id + QStringLiteral("-1");
    track.title = QStringLiteral("Side A");
    track.artist = album.artist;
    track.album = album.title;
    track.file = album.folder + QStringLiteral("/01 Side A.flac");
    album.tracks.append(track);
    return album;
}

// The library: `big` in the middle of albumCount - 1 generated albums.
QList<Album> generateLibrary(int albumCount, const Album &big)
{
    bench::LibraryShape shape;
    shape.albums = albumCount - 1;
    shape.title = [](int a) { return QStringLiteral("Album %1 (Deluxe Edition)").arg(a); };
    QList<Album> albums = bench::generateLibrary(shape);
    albums.insert(std::min(albums.size(), qsizetype(albumCount / 2 + 1)), big);
    return albums;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    TimedApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int albumCount = argc > 1 ? std::max(2, atoi(argv[1])) : 10000;
    const bool withMpd = argc > 3;
    AppSettings::shared()->setHasCompletedSetup(true);
    if (withMpd) {
        AppSettings::shared()->setMpdHost(QString::fromLocal8Bit(argv[2]));
        AppSettings::shared()->setMpdPort(quint16(atoi(argv[3])));
    } else {
        AppSettings::shared()->setMpdPort(1); // nothing answers: no rating is read, no scan is run
    }
    const QString libraryPath = home.path() + QStringLiteral("/music");
    AppSettings::shared()->setMusicLibraryPath(libraryPath);

    const Album big = bigAlbum(libraryPath);
    std::printf("writing %d scans of %d x %d px...\n", kScans, kScanSide, kScanSide);
    std::fflush(stdout);
    const Album scans = scanAlbum(libraryPath);
    PlayerViewModel vm;
    QList<Album> albums = generateLibrary(albumCount, big);
    albums.append(scans);
    vm.library()->setAlbums(albums);
    PlayerView view(&vm);
    view.resize(1200, 900);
    view.show();
    QCoreApplication::processEvents();

    StallMeter stalls;

    // The pick: a browse list's openAlbum, which reads the ratings and then builds the page. The first paint
    // of a track list anywhere in the application is the page's.
    double paintedMs = -1;
    double coverMs = -1;
    QElapsedTimer sincePick;
    struct FirstPaint : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && onPaint && qobject_cast<AlbumTrackList *>(watched))
                std::exchange(onPaint, nullptr)();
            return false;
        }
    } firstPaint;
    firstPaint.onPaint = [&] { paintedMs = msSince(sincePick); };
    app.installEventFilter(&firstPaint);
    sincePick.start();
    view.navigation()->openAlbum(big);
    while (!view.albumPage())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double builtMs = msSince(sincePick);
    AlbumDetailView *page = view.albumPage();
    const auto coverShown = [&] {
        const QList<std::optional<QImage>> images = page->state()->coverImages();
        if (coverMs < 0 && !images.isEmpty() && images.first())
            coverMs = msSince(sincePick);
    };
    coverShown();
    QObject::connect(page->state(), &AlbumPageState::coverImagesChanged, coverShown);
    while (paintedMs < 0 || coverMs < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const double pickPaintedMs = paintedMs;
    const double pickCoverMs = coverMs;
    QString scanReport;
    // The scans: the page of the scan album, its first scan shown, then "next" through all of them. This
    // runs before the DR deliveries below, whose library copies keep the thread pool busy for a while.
    while (workPool()->activeThreadCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    view.navigation()->openAlbum(scans);
    while (!view.albumPage() || view.albumPage()->album().id != scans.id)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    CoverCarousel *carousel = view.albumPage()->findChild<CoverCarousel *>();
    const auto waitForImage = [&] {
        while (carousel->slotView()->content() != CoverSlotView::Content::Image)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    QElapsedTimer firstScan;
    firstScan.start();
    while (view.albumPage()->state()->coverImages().size() != kScans)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForImage();
    const double firstMs = msSince(firstScan);
    stalls.start();
    QElapsedTimer paging;
    paging.start();
    double slowestStep = 0;
    for (int scan = 1; scan < kScans; ++scan) {
        QElapsedTimer step;
        step.start();
        carousel->nextButton()->click();
        waitForImage();
        slowestStep = std::max(slowestStep, msSince(step));
    }
    QCoreApplication::processEvents();
    stalls.stop();
    const double pagingMs = msSince(paging);
    const double scanStall = stalls.longestMs();
    const bool atEnd = view.albumPage()->state()->coverIndex() == kScans - 1;
    scanReport +=
        QString::asprintf("scans: %d of %d x %d px; the first shown %.0f ms after the page opened\n", kScans,
                          kScanSide, kScanSide, firstMs);
    scanReport += QString::asprintf(
        "longest GUI-thread stall while paging through them: %.2f ms (goal: under %.0f ms) %s%s\n", scanStall,
        kStallGoalMs, scanStall < kStallGoalMs ? "OK" : "OVER",
        atEnd ? "" : " (did not reach the last scan!)");
    scanReport +=
        QString::asprintf("  from \"next\" to the scan shown: %.0f ms on average, %.0f ms at the slowest\n",
                          pagingMs / (kScans - 1), slowestStep);

    // Back to the big album for the DR deliveries, which start once the page has settled: painted, its
    // cover in, the scan album's page deleted and the pool idle. A scan's first result comes a track's
    // decoding after the page opened; the opening's own cost is measured above.
    paintedMs = coverMs = -1;
    firstPaint.onPaint = [&] { paintedMs = msSince(sincePick); };
    view.navigation()->openAlbum(big);
    while (!view.albumPage() || view.albumPage()->album().id != big.id)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    page = view.albumPage();
    coverShown();
    QObject::connect(page->state(), &AlbumPageState::coverImagesChanged, coverShown);
    while (paintedMs < 0 || coverMs < 0 || workPool()->activeThreadCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    // The DR values of the 40 tracks arrive one at a time, every 20 ms, as the player state's album scan
    // delivers them: a copy of the album with one value changed, then setAlbumAt. `round` makes each
    // round's values new.
    const qsizetype bigIndex = vm.library()->albums().indexOf(big);
    struct Deliveries {
        double longest = 0;
        double longestCpu = 0;
        double longestCopy = 0;
        double longestHandling = 0;
        int overGoal = 0;                                 // gaps of the goal or longer
        std::vector<TimedApplication::Step> longestSteps; // what ran in the longest gap
    };
    // `settled` tells when the window has taken up the last result (at once unless given).
    const auto deliver = [&](int round, const std::function<bool()> &settled = {}) {
        Deliveries result;
        int delivered = 0;
        QTimer deliveries;
        deliveries.setInterval(20);
        QObject::connect(&deliveries, &QTimer::timeout, [&] {
            QElapsedTimer step;
            step.start();
            Album measured = vm.library()->albums().at(bigIndex);
            measured.tracks[delivered].dr = 8 + (delivered + round) % 7;
            result.longestCopy = std::max(result.longestCopy, msSince(step));
            step.restart();
            vm.library()->setAlbumAt(bigIndex, measured);
            result.longestHandling = std::max(result.longestHandling, msSince(step));
            ++delivered;
            if (delivered == kTracks)
                deliveries.stop();
        });
        double longestGap = 0;
        stalls.setOnGap([&](double wallMs, double) {
            if (wallMs >= kStallGoalMs)
                ++result.overGoal;
            if (wallMs > longestGap) {
                longestGap = wallMs;
                result.longestSteps = app.steps();
            }
            app.clear();
        });
        app.clear();
        stalls.start();
        deliveries.start();
        while (delivered < kTracks || (settled && !settled()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        stalls.stop();
        stalls.setOnGap({});
        result.longest = stalls.longestMs();
        result.longestCpu = stalls.longestCpuMs();
        return result;
    };
    const auto report = [](const char *where, const Deliveries &result, const char *missing) {
        std::printf(
            "longest GUI-thread stall while %d DR results arrived %s: %.2f ms, processor time %.2f ms "
            "(goal: under %.0f ms) %s%s\n",
            kTracks, where, result.longest, result.longestCpu, kStallGoalMs,
            result.longest < kStallGoalMs ? "OK" : "OVER", missing);
        std::printf("  gaps of %.0f ms or more: %d\n", kStallGoalMs, result.overGoal);
        std::printf(
            "  of one result, at the longest: the album copied with the value %.2f ms; setAlbumAt and its "
            "listeners (player state, window, page) %.2f ms\n",
            result.longestCopy, result.longestHandling);
        std::printf("  the events of the longest stall:\n%s",
                    qPrintable(TimedApplication::report(result.longestSteps, 1.0)));
    };
    const Deliveries onPage = deliver(0);
    const bool drShown = page->trackList()->rows().last()->inputs().track.dr.has_value();

    // The same with the page closed and the Tracks tab showing, which lists every track with its DR, and
    // with the Artists tab showing. The tab has built its rows and laid them out (the track list a batch a
    // turn) before the first result.
    view.navigation()->setSelectedAlbum(std::nullopt);
    const auto showTab = [&](BrowseMode mode) {
        view.navigation()->setBrowseMode(mode);
        while (workPool()->activeThreadCount() > 0 ||
               LibraryStore::libraryCopyPool()->activeThreadCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer layingOut;
        layingOut.start();
        while (layingOut.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    showTab(BrowseMode::Tracks);
    const Deliveries onTracks = deliver(1);
    // The Artists tab builds its rows again once the results have stopped: that rebuild is measured too.
    showTab(BrowseMode::Artists);
    bool artistsRebuilt = false;
    QObject::connect(view.findChild<ArtistListView *>(), &ArtistListView::rowsReady,
                     [&] { artistsRebuilt = true; });
    const Deliveries onArtists = deliver(2, [&] { return artistsRebuilt; });

    std::printf("library: %d albums; album: %d tracks, a 3000 x 3000 cover and 4 scans\n", albumCount,
                kTracks);
    std::printf("pick to page built: %.1f ms%s\n", builtMs,
                withMpd ? " (the ratings read)" : " (no MPD: the ratings read fails)");
    std::printf("first paint of the page: %.1f ms after the pick%s (goal: %.0f ms) %s\n", pickPaintedMs,
                withMpd ? ", ratings included" : "", kPaintGoalMs,
                pickPaintedMs - (withMpd ? builtMs : 0) <= kPaintGoalMs ? "OK" : "OVER");
    if (withMpd)
        std::printf("first paint of the page after its ratings: %.1f ms\n", pickPaintedMs - builtMs);
    std::printf("cover in the page: %.1f ms after the pick\n", pickCoverMs);
    report("on the album page", onPage, drShown ? "" : " (DR values not shown!)");
    report("with the Tracks tab showing", onTracks, "");
    report("with the Artists tab showing", onArtists, "");
    std::printf("%s", qPrintable(scanReport));
    std::fflush(stdout);
    // The player state's background work (an index rebuild per library change) is not waited for, and
    // leaving without destructors skips the private home's removal (its pictures and scans take room): done
    // here.
    QDir(home.path()).removeRecursively();
    std::_Exit(0);
}
