// The browser lists over a generated library of 100,000 songs in 10,000 albums: how long the artist rows
// take to build on the thread pool, the longest time the GUI thread is held while the Artists tab opens,
// and the longest keystroke (filter, count and list repaint) while a six-letter search is typed and then
// erased letter by letter. Goals: the stall and each keystroke under one frame at 60 Hz (16 ms). The
// GUI thread's stalls are the gaps between the ticks of a 1 ms timer.
//
//   browser_filter [albums]

#include "PrivateHome.h"
#include "core/AppSettings.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/BrowserListPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kSongsPerAlbum = 10;
constexpr int kAlbumsPerArtist = 5;
const char *const kSyllables[] = {"ra", "no", "vel", "ka", "mi", "sto", "lu", "zé", "dor", "an", "bri", "ço"};

// A name of three to five syllables from the number, so that names share pieces as real ones do.
QString artistName(int n)
{
    QString name;
    const int count = 3 + n % 3;
    for (int i = 0; i < count; ++i) {
        name += QString::fromUtf8(kSyllables[n % std::size(kSyllables)]);
        n = n / int(std::size(kSyllables)) + i * 7;
        if (i == 1)
            name += QLatin1Char(' ');
    }
    name[0] = name[0].toUpper();
    return name;
}

QList<Album> library(int albumCount)
{
    QList<Album> albums;
    albums.reserve(albumCount);
    for (int a = 0; a < albumCount; ++a) {
        Album album;
        album.artist = artistName(a / kAlbumsPerArtist);
        album.title = QStringLiteral("Record %1").arg(a);
        album.id = album.folder = album.artist + QLatin1Char('/') + album.title;
        for (int s = 0; s < kSongsPerAlbum; ++s) {
            Track song;
            song.file = album.folder + QStringLiteral("/%1.flac").arg(s + 1);
            song.duration = 200;
            album.tracks.append(song);
        }
        albums.append(album);
    }
    return albums;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

const char *verdict(double ms)
{
    return ms < kGoalMs ? "OK" : "OVER";
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    // Pictures are asked of a port where nothing listens: the bench measures the lists, not the web.
    qputenv("QUENLARK_ENDPOINTS", "wikipedia=http://127.0.0.1:9/{lang},lastfm=http://127.0.0.1:9");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    // The program has its settings before any view shows.
    AppSettings::shared();
    const int albumCount = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const QList<Album> albums = library(albumCount);

    QElapsedTimer building;
    building.start();
    QFuture<ArtistListModel::Rows> rows =
        QtConcurrent::run([&albums] { return ArtistListModel::build(albums); });
    const qsizetype artistCount = rows.result().artists.size();
    const double buildMs = msSince(building);

    // The first list drawn in a process loads fonts and the style; a small one takes that cost first.
    {
        ArtistListView warmUp(library(10), {}, {});
        warmUp.show();
        warmUp.page()->list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    // The Artists tab opens: the longest gap in the GUI thread's ticks until the rows are drawn.
    QElapsedTimer sinceTick;
    double longestStall = 0;
    QTimer ticks;
    ticks.setInterval(1);
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, msSince(sinceTick));
        sinceTick.restart();
    });
    sinceTick.start();
    ticks.start();
    ArtistListView view(albums, {}, {});
    view.resize(600, 800);
    view.show();
    while (!view.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.page()->list()->viewport()->repaint();
    QCoreApplication::processEvents();
    longestStall = std::max(longestStall, msSince(sinceTick));
    ticks.stop();

    // Typing and erasing a six-letter search, one keystroke at a time.
    const QString search = QStringLiteral("ra nov");
    QStringList keystrokes;
    for (qsizetype n = 1; n <= search.size(); ++n)
        keystrokes.append(search.left(n));
    for (qsizetype n = search.size() - 1; n >= 0; --n)
        keystrokes.append(search.left(n));
    double longestKey = 0;
    double totalKey = 0;
    for (const QString &text : std::as_const(keystrokes)) {
        QElapsedTimer key;
        key.start();
        view.page()->setSearchText(text);
        view.page()->list()->viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = msSince(key);
        longestKey = std::max(longestKey, ms);
        totalKey += ms;
    }

    std::printf("library: %d albums, %d songs, %lld artists\n", albumCount, albumCount * kSongsPerAlbum,
                qint64(artistCount));
    std::printf("artist rows built on the pool in %.1f ms\n", buildMs);
    std::printf("longest GUI-thread stall while the Artists tab opens: %.2f ms (goal: under %.0f ms) %s\n",
                longestStall, kGoalMs, verdict(longestStall));
    std::printf("longest keystroke (filter and list update) over %lld keystrokes: %.2f ms, mean %.2f ms "
                "(goal: under %.0f ms) %s\n",
                qint64(keystrokes.size()), longestKey, totalKey / keystrokes.size(), kGoalMs,
                verdict(longestKey));
    return 0;
}
