// Fills the album grid with 10,000 generated albums and scrolls through it from top to bottom, a
// screenful at a time and then row by row, as a user flinging and wheeling would. Prints the longest
// time the GUI thread was busy with one step (the scroll, the repaint of what came into view and the
// cover answers that arrived meanwhile), against the goal of one frame at 60 Hz (16 ms), and the time
// the grid took to take the albums in.
//
//   album_grid [albums]

#include "ui/albums/AlbumCoverLoader.h"
#include "ui/albums/AlbumGridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;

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

// The GUI thread's time for one step: the scroll, the pending events and a full repaint.
double step(AlbumGridView &grid, int value)
{
    QElapsedTimer timer;
    timer.start();
    grid.verticalScrollBar()->setValue(value);
    QCoreApplication::processEvents();
    grid.viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QList<Album> albums = generateAlbums(count);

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
    std::printf("cover look-ups still waiting: %d\n", AlbumCoverLoader::shared().waitingCount());
    return 0;
}
