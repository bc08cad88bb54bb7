// Parses and groups a generated library listing of 100,000 songs, as a library load does, and prints the
// time per megabyte of reply text against the goal of 5 ms/MB.
//
//   group_library [songs] [runs] [threads]

#include "core/LibraryModel.h"
#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalMsPerMB = 5.0;
constexpr int kSongsPerPage = 10000; // the window in which the library is read from MPD

const char *const kGenres[] = {
    "Rock",       "Jazz",  "Classical", "Electronic; Ambient", "rock / post-punk", "Hip-Hop", "Folk",
    "Soul, Funk", "Metal", "Pop"};
const char *const kLabels[] = {
    "Blue Note", "ECM", "Deutsche Grammophon", "Warp", "Sub Pop", "Columbia", "Nonesuch", "4AD",
    "Impulse!",  ""};
const char *const kComposers[] = {"Johann Sebastian Bach", "Antonín Dvořák", "John Coltrane", "", "", "",
                                  "Björk Guðmundsdóttir",  "Philip Glass"};

// A listing shaped like MPD's "listallinfo" reply: directory lines between the songs, every song with
// the tags a tagged collection carries. About 500 bytes a song; some albums are cue sheets.
QByteArray generateListing(int songs)
{
    QRandomGenerator random(20240601);
    QByteArray text;
    text.reserve(qsizetype(songs) * 560);
    int song = 0;
    for (int albumIndex = 0; song < songs; ++albumIndex) {
        const int artistIndex = albumIndex / 4;
        const QByteArray artist =
            "Artist " + QByteArray::number(artistIndex) + (artistIndex % 7 ? "" : " Ensemble");
        const QByteArray album = "Album Number " + QByteArray::number(albumIndex) +
                                 (albumIndex % 5 == 0 ? " (Remastered 2011)" : "");
        const int year = 1950 + albumIndex % 70;
        const QByteArray folder = "Music/" + artist + "/" + QByteArray::number(year) + " - " + album;
        const bool cue = albumIndex % 25 == 0;
        const char *genre = kGenres[albumIndex % 10];
        const char *label = kLabels[albumIndex % 10];
        const QByteArray extension = albumIndex % 3 == 0 ? ".mp3" : ".flac";
        const int tracks = std::min(6 + int(random.bounded(14)), songs - song);
        text += "directory: " + folder + "\nLast-Modified: 2023-05-04T10:11:12Z\n";
        for (int n = 1; n <= tracks; ++n, ++song) {
            const QByteArray number = QByteArray::number(n).rightJustified(2, '0');
            const QByteArray file = cue ? folder + "/" + album + ".cue/track00" + number
                                        : folder + "/" + number + " - Song Title " + number + extension;
            const int seconds = 120 + int(random.bounded(480));
            text += "file: " + file + "\n";
            text += "Last-Modified: 2023-05-04T10:11:12Z\n";
            text += "Format: 44100:16:2\n";
            text += "Time: " + QByteArray::number(seconds) + "\n";
            text += "duration: " + QByteArray::number(seconds) + "." +
                    QByteArray::number(random.bounded(1000)) + "\n";
            text += "Artist: " + artist + "\n";
            text += "AlbumArtist: " + artist + "\n";
            text += "Title: Song Title " + number + "\n";
            text += "Album: " + album + "\n";
            text += "Track: " + QByteArray::number(n) + "\n";
            text += "Disc: 1\n";
            text += "Date: " + QByteArray::number(year) + "\n";
            text += "OriginalDate: " + QByteArray::number(year) + "-03-01\n";
            text += "Genre: " + QByteArray(genre) + "\n";
            if (*kComposers[n % 8])
                text += "Composer: " + QByteArray(kComposers[n % 8]) + "\n";
            if (*label)
                text += "Label: " + QByteArray(label) + "\n";
            text += "MUSICBRAINZ_ALBUMID: 7f3c1a52-0b6e-4b1a-9d3e-" +
                    QByteArray::number(100000000000LL + albumIndex) + "\n";
            text += "MUSICBRAINZ_TRACKID: 2c9d8e41-5a7b-4c3d-8e2f-" +
                    QByteArray::number(100000000000LL + song) + "\n";
            text += "MUSICBRAINZ_ARTISTID: 0a1b2c3d-4e5f-4a6b-8c7d-" +
                    QByteArray::number(100000000000LL + artistIndex) + "\n";
        }
    }
    text += "OK\n";
    return text;
}

// Splits a listing into pages of about songsPerPage songs, each starting at a "file" line, as the
// library is read from MPD a window of songs at a time.
QList<QByteArray> pages(const QByteArray &listing, int songsPerPage)
{
    QList<QByteArray> result;
    qsizetype start = 0;
    int songs = 0;
    qsizetype at = 0;
    while ((at = listing.indexOf("\nfile: ", at)) >= 0) {
        ++at;
        if (++songs % songsPerPage == 0) {
            result.append(listing.mid(start, at - start));
            start = at;
        }
    }
    result.append(listing.mid(start));
    return result;
}

// Reads the pages' songs, the pages side by side, as a library load does with the pages it reads.
QList<QList<LibraryModel::FolderRun>> parseListing(const QList<QByteArray> &replies)
{
    return QtConcurrent::blockingMapped(
        workPool(), replies, [](const QByteArray &reply) { return LibraryModel::readSongs(reply); });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int songs = args.size() > 1 ? args[1].toInt() : 100000;
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    if (args.size() > 3)
        workPool()->setMaxThreadCount(args[3].toInt());

    const QByteArray listing = generateListing(songs);
    const double megabytes = double(listing.size()) / (1024.0 * 1024.0);
    const QList<QByteArray> replies = pages(listing, kSongsPerPage);
    std::printf("listing: %d songs in %lld pages, %.1f MB of reply text, %d threads\n", songs,
                static_cast<long long>(replies.size()), megabytes, workPool()->maxThreadCount());

    std::vector<double> parseMs, groupMs;
    qsizetype albumCount = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QList<QList<LibraryModel::FolderRun>> songs = parseListing(replies);
        parseMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QList<Album> albums = LibraryModel::groupIntoAlbums(std::move(songs));
        groupMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        albumCount = albums.size();
        std::printf("run %d: parse %.1f ms, group %.1f ms\n", run + 1, parseMs.back(), groupMs.back());
    }
    std::sort(parseMs.begin(), parseMs.end());
    std::sort(groupMs.begin(), groupMs.end());
    std::printf("albums: %lld\n", static_cast<long long>(albumCount));
    // The median says what a load costs; the best run what the code costs on a machine that is not busy.
    const auto report = [&](const char *name, double parse, double group) {
        const double perMB = (parse + group) / megabytes;
        std::printf("%s: parse %.1f ms + group %.1f ms = %.1f ms; %.2f + %.2f = %.2f ms/MB "
                    "(goal %.1f ms/MB, ratio %.2f)\n",
                    name, parse, group, parse + group, parse / megabytes, group / megabytes, perMB,
                    kGoalMsPerMB, perMB / kGoalMsPerMB);
    };
    report("median", parseMs[parseMs.size() / 2], groupMs[groupMs.size() / 2]);
    report("best", parseMs.front(), groupMs.front());
    return 0;
}
