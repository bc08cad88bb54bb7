// The producer browser's credit scan over 10,000 generated albums whose releases are in the metadata
// cache: half found by their MusicBrainz id, half through the pointer a title search left. Each release
// credits five people (four with a producer or engineer role, one performer) out of a pool of 2,000
// names. Prints the scan's total time, how many progress updates the browser received, and the longest
// time the GUI thread was held while the browser scanned and redrew (goal: under one frame at 60 Hz,
// 16 ms; the stalls are the gaps between the ticks of a 1 ms timer).
//
//   producer_scan [albums]

#include "PrivateHome.h"
#include "StallMeter.h"
#include "SyntheticLibrary.h"
#include "core/AppSettings.h"
#include "services/MetadataCache.h"
#include "services/ProducerScan.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/ProducerListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>

#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kNames = 2000;
const char *const kRoles[] = {
    "producer",           "engineer",         "mastering", "mix", "recording (assistant)",
    "executive producer", "balance engineer", "remixer"};

QString personName(int n)
{
    return QStringLiteral("Person %1").arg(n % kNames);
}

QByteArray releaseJson(int albumIndex)
{
    QJsonArray relations;
    const auto credit = [&relations](const QString &name, const QString &role) {
        relations.append(
            QJsonObject{{QStringLiteral("type"), role},
                        {QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), name}}}});
    };
    for (int c = 0; c < 4; ++c)
        credit(personName(albumIndex * 7 + c * 131),
               QString::fromLatin1(kRoles[(albumIndex + c) % std::size(kRoles)]));
    credit(personName(albumIndex * 3), QStringLiteral("vocals"));
    return QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("Release %1").arg(albumIndex)},
                                     {QStringLiteral("relations"), relations}})
        .toJson(QJsonDocument::Compact);
}

// The library, with each album's release written to the cache.
QList<Album> seededLibrary(int albumCount)
{
    bench::LibraryShape shape;
    shape.albums = albumCount;
    shape.songsPerAlbum = 0;
    shape.title = [](int a) { return QStringLiteral("Record %1").arg(a); };
    shape.eachAlbum = [](Album &album, int a) {
        const QString releaseId = QStringLiteral("release-%1").arg(a);
        MetadataCache::set(QStringLiteral("mb_release_") + releaseId, releaseJson(a));
        if (a % 2 == 0) {
            album.musicbrainzAlbumId = releaseId;
        } else {
            album.musicbrainzAlbumId.clear();
            MetadataCache::setText(QStringLiteral("mb_search_release_") + album.artist.toLower() +
                                       QLatin1Char('_') + album.title.toLower(),
                                   releaseId);
        }
    };
    return bench::generateLibrary(shape);
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    // Pictures are asked of a port where nothing listens: the bench measures the scan, not the web.
    qputenv("QUENLARK_ENDPOINTS", "wikipedia=http://127.0.0.1:9/{lang},lastfm=http://127.0.0.1:9");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    AppSettings::shared();
    const int albumCount = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const QList<Album> albums = seededLibrary(albumCount);

    // The first list drawn in a process loads fonts and the style; a small one takes that cost first.
    {
        ProducerListView warmUp(albums.mid(0, 10), {}, std::nullopt);
        warmUp.show();
        while (warmUp.scan().isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    StallMeter stalls;
    stalls.start();
    QElapsedTimer scanning;
    scanning.start();
    ProducerListView view(albums, {}, std::nullopt);
    int updates = 0;
    QObject::connect(&view.scan(), &ProducerScan::changed, [&updates] { ++updates; });
    view.resize(800, 900);
    view.show();
    while (view.scan().isLoading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double scanMs = double(scanning.nsecsElapsed()) / 1e6;
    view.page()->list()->viewport()->repaint();
    QCoreApplication::processEvents();
    stalls.stop();

    std::printf(
        "library: %d albums (%d by id, %d by title search), %lld producers found, %d albums visited\n",
        albumCount, (albumCount + 1) / 2, albumCount / 2, qint64(view.scan().producerMap().size()),
        view.scan().loadedCount());
    std::printf("scan total: %.1f ms; progress updates the view saw: %d (at most one per %d ms)\n", scanMs,
                updates, ProducerScan::kStepMillis);
    std::printf("longest GUI-thread stall while scanning: %.2f ms (goal: under %.0f ms) %s\n",
                stalls.longestMs(), kGoalMs, stalls.longestMs() < kGoalMs ? "OK" : "OVER");
    std::printf(
        "longest GUI-thread processor time between two turns of the event loop: %.2f ms (the stall less "
        "the waits for a core)\n",
        stalls.longestCpuMs());
    return 0;
}
