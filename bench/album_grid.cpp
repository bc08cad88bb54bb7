// Fills the album grid with 10,000 generated albums and scrolls through it from top to bottom, a
// screenful at a time and then row by row, as a user flinging and wheeling would. Prints the longest
// time the GUI thread was busy with one step (the scroll, the repaint of what came into view and the
// cover answers that arrived meanwhile), against the goal of one frame at 60 Hz (16 ms), and the time
// the grid took to take the albums in.
//
// Every album has a cover in its folder (a JPEG of a few dozen shared ones), so covers are looked up,
// decoded and scaled on the loader's workers while the grid scrolls, and their answers are drawn as
// they arrive. The library and the settings live in a private home folder for the run.
//
//   album_grid [albums]

#include "PrivateHome.h"
#include "ui/albums/AlbumCoverLoader.h"
#include "ui/albums/AlbumGridView.h"

#include "core/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kCoverImages = 24;
constexpr int kCoverSide = 600;

QList<Album> generateAlbums(int count)
{
    QList<Album> albums;
    albums.reserve(count);
    for (int n = 0; n < count; ++n) {
        Album album;
        album.id = album.folder = QStringLiteral("Artist %1/%2 - Album Number %3").arg(n / 5).arg(1950 + n % 70).arg(n);
        album.title = QStringLiteral("Album Number %1%2").arg(n).arg(n % 4 ? QString() : QStringLiteral(" (Deluxe Edition, Remastered)"));
        album.artist = QStringLiteral("Artist %1").arg(n / 5);
        albums.append(album);
    }
    return albums;
}

// A folder of music under `root` with a cover in the folder of every album: a link to one of a few
// generated JPEGs, as varied as album art is for the decoder.
void writeLibrary(const QString &root, const QList<Album> &albums)
{
    const QString art = root + QStringLiteral("/.art");
    QDir().mkpath(art);
    QStringList covers;
    for (int n = 0; n < kCoverImages; ++n) {
        QImage image(kCoverSide, kCoverSide, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, kCoverSide, kCoverSide);
        gradient.setColorAt(0, QColor::fromHsv(n * 360 / kCoverImages, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv((n * 360 / kCoverImages + 120) % 360, 200, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(QPen(Qt::white, 6));
        painter.drawEllipse(image.rect().adjusted(80, 80, -80 - n * 4, -80));
        painter.end();
        covers.append(art + QStringLiteral("/cover%1.jpg").arg(n));
        image.save(covers.last(), "JPEG", 85);
    }
    for (int n = 0; n < albums.size(); ++n) {
        const QString folder = root + QLatin1Char('/') + albums[n].folder;
        QDir().mkpath(folder);
        QFile::link(covers[n % kCoverImages], folder + QStringLiteral("/cover.jpg"));
    }
}

// The GUI thread's time for one step, which is one frame: the scroll, a repaint of the whole visible
// grid (as if nothing on screen could be kept), then the events due meanwhile: the scroll bar's own
// repaint and the cover answers with the repaints of their tiles.
double step(AlbumGridView &grid, int value)
{
    QElapsedTimer timer;
    timer.start();
    grid.verticalScrollBar()->setValue(value);
    grid.viewport()->repaint();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QList<Album> albums = generateAlbums(count);
    const QString library = home.filePath(QStringLiteral("Music"));
    writeLibrary(library, albums);
    AppSettings::shared()->setMusicLibraryPath(library);
    int answers = 0;
    QObject::connect(&AlbumCoverLoader::shared(), &AlbumCoverLoader::loaded, [&answers] { ++answers; });

    QElapsedTimer fill;
    fill.start();
    AlbumGridView grid({}, QStringLiteral("Album Number 42"), {}, std::nullopt);
    grid.resize(1280, 860);
    grid.show();
    grid.setAlbums(albums);
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
    const double fillMs = double(fill.nsecsElapsed()) / 1e6;

    QScrollBar *bar = grid.verticalScrollBar();
    double longest = 0;
    double total = 0;
    int steps = 0;
    for (int value = 0; value <= bar->maximum(); value += grid.viewport()->height(), ++steps) {
        const double ms = step(grid, value);
        longest = std::max(longest, ms);
        total += ms;
    }
    for (int value = bar->maximum(); value >= 0; value -= grid.gridSize().height() / 3, ++steps) {
        const double ms = step(grid, value);
        longest = std::max(longest, ms);
        total += ms;
    }

    std::printf("albums: %d, columns: %d, rows: %d, scroll steps: %d\n", count, grid.columnCount(),
                (count + grid.columnCount() - 1) / grid.columnCount(), steps);
    std::printf("filling the grid: %.1f ms\n", fillMs);
    std::printf("scrolling: mean step %.2f ms, longest GUI-thread stall %.2f ms (goal: under %.0f ms) %s\n",
                total / steps, longest, kGoalMs, longest < kGoalMs ? "OK" : "OVER");
    std::printf("cover answers: %d, look-ups still waiting: %d\n", answers,
                AlbumCoverLoader::shared().waitingCount());
    return 0;
}
