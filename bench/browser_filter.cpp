// The browser lists over a generated library of 100,000 songs in 10,000 albums: how long the rows take to
// build on the thread pool, the longest time the GUI thread is held while a tab opens, and the longest
// keystroke (filter, count and list repaint) while a six-letter search is typed and then erased letter by
// letter, for the artist, composer and label lists; and the longest GUI-thread stall while the page of a
// composer of 5,000 tracks opens. Goals: every stall and each keystroke under one frame at 60 Hz (16 ms). The
// GUI thread's stalls are the gaps between the ticks of a 1 ms timer.
//
//   browser_filter [albums]

#include "PrivateHome.h"
#include "StallMeter.h"
#include "SyntheticLibrary.h"
#include "core/AppSettings.h"
#include "core/WorkPool.h"
#include "ui/browsers/ArtistListModel.h"
#include "ui/browsers/ArtistListView.h"
#include "ui/browsers/BrowserListPage.h"
#include "ui/browsers/ComposerDetailPanel.h"
#include "ui/browsers/ComposerListModel.h"
#include "ui/browsers/ComposerListView.h"
#include "ui/browsers/LabelListModel.h"
#include "ui/browsers/LabelListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 16.0;
constexpr int kSongsPerAlbum = 10;
constexpr int kAlbumsPerArtist = 5;
// One song in twenty is by the one composer of many tracks; the others share a few thousand names.
constexpr int kBigComposerEvery = 20;
const QString kBigComposer = QStringLiteral("Anna Big Composer");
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
    bench::LibraryShape shape;
    shape.albums = albumCount;
    shape.songsPerAlbum = kSongsPerAlbum;
    shape.artist = [](int a) { return artistName(a / kAlbumsPerArtist); };
    shape.title = [](int a) { return QStringLiteral("Record %1").arg(a); };
    shape.eachAlbum = [](Album &album, int a) {
        // A few thousand labels, some albums without one.
        album.label = a % 9 == 0 ? QString() : artistName(a % 2003 + 11) + QStringLiteral(" Records");
    };
    shape.eachSong = [](Track &song, const Album &, int, int, int n) {
        song.duration = 200;
        song.composer = n % kBigComposerEvery == 0 ? kBigComposer : artistName(n % 3001 + 7);
    };
    return bench::generateLibrary(shape);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

const char *verdict(double ms)
{
    return ms < kGoalMs ? "OK" : "OVER";
}

struct Keystrokes {
    qsizetype count = 0;
    double longestMs = 0;
    double meanMs = 0;
};

// Types a six-letter search into the list's field and erases it, one keystroke at a time; each
// keystroke is timed up to the list repainted.
Keystrokes typeAndErase(BrowserListPage &page)
{
    const QString search = QStringLiteral("ra nov");
    QStringList texts;
    for (qsizetype n = 1; n <= search.size(); ++n)
        texts.append(search.left(n));
    for (qsizetype n = search.size() - 1; n >= 0; --n)
        texts.append(search.left(n));
    Keystrokes result;
    double total = 0;
    for (const QString &text : std::as_const(texts)) {
        QElapsedTimer key;
        key.start();
        page.setSearchText(text);
        page.list()->viewport()->repaint();
        QCoreApplication::processEvents();
        const double ms = msSince(key);
        result.longestMs = std::max(result.longestMs, ms);
        total += ms;
    }
    result.count = texts.size();
    result.meanMs = total / double(texts.size());
    return result;
}

// Shows a browser tab and waits for its rows; answers the longest GUI-thread stall meanwhile.
template <typename View> double stallWhileOpening(View &view)
{
    StallMeter meter;
    meter.start();
    view.resize(600, 800);
    view.show();
    while (!view.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.page()->list()->viewport()->repaint();
    QCoreApplication::processEvents();
    meter.stop();
    return meter.longestMs();
}

void printList(const char *rows, double stallMs, const Keystrokes &keys)
{
    std::printf("longest GUI-thread stall while the %s tab opens: %.2f ms (goal: under %.0f ms) %s\n", rows,
                stallMs, kGoalMs, verdict(stallMs));
    std::printf(
        "%s list: longest keystroke (filter and list update) over %lld keystrokes: %.2f ms, mean %.2f "
        "ms (goal: under %.0f ms) %s\n",
        rows, qint64(keys.count), keys.longestMs, keys.meanMs, kGoalMs, verdict(keys.longestMs));
}

// Opens the page of the composer of many tracks; answers the longest GUI-thread stall until it is drawn.
double stallWhileOpeningBigComposer(ComposerListView &view, qsizetype &tracks)
{
    int row = 0;
    while (view.model().composer(row).name != kBigComposer)
        ++row;
    // The first page drawn loads the faces and symbols of its parts; a small composer's page takes that
    // cost first.
    view.selectRow(row == 0 ? 1 : 0);
    view.detailPanel()->repaint();
    QCoreApplication::processEvents();
    view.page()->showList();
    QCoreApplication::processEvents();

    StallMeter meter;
    meter.start();
    view.selectRow(row);
    ComposerDetailPanel *panel = view.detailPanel();
    panel->repaint();
    QCoreApplication::processEvents();
    meter.stop();
    tracks = panel->tracks().size();
    return meter.longestMs();
}

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    // Pictures are asked of a port where nothing listens: the bench measures the lists, not the web.
    qputenv("QUENLARK_ENDPOINTS",
            "wikipedia=http://127.0.0.1:9/{lang},lastfm=http://127.0.0.1:9,musicbrainz=http://127.0.0.1:9");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuenlarkBench"));
    // The program has its settings before any view shows.
    AppSettings::shared();
    const int albumCount = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const QList<Album> albums = library(albumCount);

    QElapsedTimer building;
    building.start();
    QFuture<ArtistListModel::Rows> rows =
        QtConcurrent::run(workPool(), [&albums] { return ArtistListModel::build(albums); });
    const qsizetype artistCount = rows.result().groups.size();
    const double buildMs = msSince(building);

    // The first list drawn in a process loads fonts and the style; a small one takes that cost first.
    {
        ArtistListView warmUp(library(10), {});
        warmUp.show();
        warmUp.page()->list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    ArtistListView artists(albums, {});
    const double artistStall = stallWhileOpening(artists);
    const Keystrokes artistKeys = typeAndErase(*artists.page());
    artists.hide();

    QElapsedTimer composerBuilding;
    composerBuilding.start();
    QFuture<ComposerListModel::Rows> composerRows =
        QtConcurrent::run(workPool(), [&albums] { return ComposerListModel::build(albums); });
    const qsizetype composerCount = composerRows.result().index.composers.size();
    const double composerBuildMs = msSince(composerBuilding);
    ComposerListView composers(albums);
    const double composerStall = stallWhileOpening(composers);
    const Keystrokes composerKeys = typeAndErase(*composers.page());
    qsizetype bigTracks = 0;
    const double openStall = stallWhileOpeningBigComposer(composers, bigTracks);

    composers.hide();
    LabelListView labels(albums, {});
    const double labelStall = stallWhileOpening(labels);
    const Keystrokes labelKeys = typeAndErase(*labels.page());
    const qsizetype labelCount = LabelListModel::build(albums).groups.size();

    std::printf("library: %d albums, %d songs, %lld artists, %lld composers, %lld labels\n", albumCount,
                albumCount * kSongsPerAlbum, qint64(artistCount), qint64(composerCount), qint64(labelCount));
    std::printf("artist rows built on the pool in %.1f ms; composer rows in %.1f ms\n", buildMs,
                composerBuildMs);
    printList("artist", artistStall, artistKeys);
    printList("composer", composerStall, composerKeys);
    printList("label", labelStall, labelKeys);
    std::printf("longest GUI-thread stall while the page of a composer of %lld tracks opens: %.2f ms "
                "(goal: under %.0f ms) %s\n",
                qint64(bigTracks), openStall, kGoalMs, verdict(openStall));
    return 0;
}
