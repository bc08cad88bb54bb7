// Types a query into the search overlay over a generated library of 100,000 songs in 10,000 albums,
// one key at a time, then deletes it again, and prints the longest time the GUI thread spent on one
// keystroke (the search, the update of the rows and the repaint) against the goal of one frame at
// 60 Hz (16 ms), and the longest processor time the GUI thread used for one (steadier on a busy machine).
// Also prints how long the search index took to build (off the GUI thread in the program).
//
//   search_overlay [albums] [query]

#include "PrivateHome.h"
#include "SyntheticLibrary.h"
#include "ThreadCpuClock.h"

#include "core/LibrarySearch.h"
#include "ui/search/SearchView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kTracksPerAlbum = 10;

const char *const kWords[] = {"night", "train", "blue", "river", "electric", "garden",  "silver", "midnight",
                              "paper", "ocean", "echo", "fire",  "velvet",   "harbour", "winter", "light"};
constexpr int kWordCount = int(std::size(kWords));

QString words(int seed, int count)
{
    QStringList parts;
    for (int n = 0; n < count; ++n)
        parts.append(QString::fromLatin1(kWords[(seed * 7 + n * 13 + seed / kWordCount) % kWordCount]));
    parts.first()[0] = parts.first()[0].toUpper();
    return parts.join(QLatin1Char(' '));
}

// Names of words that recur across the library, so that a query of two words finds many songs; every
// album has a guest on its fourth song.
QList<Album> generateLibrary(int albumCount)
{
    bench::LibraryShape shape;
    shape.albums = albumCount;
    shape.songsPerAlbum = kTracksPerAlbum;
    shape.artist = [](int a) { return QStringLiteral("Artist %1 ").arg(a / 5) + words(a / 5, 1); };
    shape.title = [](int a) { return words(a, 2) + QStringLiteral(" %1").arg(a); };
    shape.songTitle = [](int a, int t, int) { return words(a * kTracksPerAlbum + t, 3); };
    shape.eachAlbum = [](Album &album, int a) {
        album.genres = {QString::fromLatin1(kWords[a % kWordCount]) + QStringLiteral(" rock")};
    };
    shape.eachSong = [](Track &track, const Album &, int a, int t, int) {
        if (t == 3)
            track.artist = QStringLiteral("Guest %1").arg(a % 300);
        track.duration = 180 + t;
    };
    return bench::generateLibrary(shape);
}

// One keystroke's time on the GUI thread: by the wall clock, and the processor time the thread used.
struct Step {
    double wallMs = 0;
    double cpuMs = 0;
};

Step keystroke(SearchView &view, int key, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view.searchField(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(view.searchField(), &release);
    QCoreApplication::processEvents();
    view.repaint();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    const int albumCount = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const QString query = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("midnight train");

    const QList<Album> albums = generateLibrary(albumCount);
    QElapsedTimer build;
    build.start();
    auto index = std::make_shared<const LibrarySearch>(albums);
    const double buildMs = double(build.nsecsElapsed()) / 1e6;

    SearchView view(QString(), {});
    view.setIndex(index);
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();

    double longest = 0;
    double longestCpu = 0;
    double total = 0;
    int keys = 0;
    QString longestAt;
    const auto count = [&](Step step) {
        total += step.wallMs;
        ++keys;
        longestCpu = std::max(longestCpu, step.cpuMs);
        if (step.wallMs > longest) {
            longest = step.wallMs;
            longestAt = view.searchText();
        }
    };
    for (const QChar c : query)
        count(keystroke(view, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space, c));
    // The last keystroke's answer, when the library is searched on the thread pool.
    while (view.isSearching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const SearchResult found = view.results();
    for (int n = 0; n < query.size(); ++n)
        count(keystroke(view, Qt::Key_Backspace, {}));

    std::printf("library: %d albums, %d songs\n", albumCount, albumCount * kTracksPerAlbum);
    std::printf("building the index: %.1f ms (on the thread pool in the program)\n", buildMs);
    std::printf("query \"%s\": %lld artists, %lld albums, %lld tracks\n", qPrintable(query),
                qint64(found.artists.size()), qint64(found.albums.size()), qint64(found.tracks.size()));
    std::printf(
        "keystrokes: %d, mean %.2f ms, longest GUI-thread time %.2f ms at \"%s\" (goal: under %.0f ms) %s\n",
        keys, total / keys, longest, qPrintable(longestAt), kGoalMs, longest < kGoalMs ? "OK" : "OVER");
    std::printf("longest GUI-thread processor time of one keystroke: %.2f ms (the time above less the waits "
                "for a core)\n",
                longestCpu);
    return 0;
}
