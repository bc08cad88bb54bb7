// Parses and groups a generated library listing of 100,000 songs, as a library load does, and prints the
// time per megabyte of reply text against the goal of 5 ms/MB.
//
//   group_library [songs] [runs] [threads]

#include "core/LibraryModel.h"
#include "core/WorkPool.h"

#include "SyntheticLibrary.h"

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

// The library: albums of 6 to 19 songs by four-album artists, every song with the tags a tagged collection
// carries; some albums are cue sheets, a third are MP3s.
QList<Album> generateAlbums(int songs)
{
    QRandomGenerator random(20240601);
    bench::LibraryShape shape;
    shape.songs = songs;
    shape.albumsPerArtist = 4;
    shape.songsIn = [&random](int) { return 6 + int(random.bounded(14)); };
    shape.artist = [](int a) {
        return QStringLiteral("Artist %1%2").arg(a / 4).arg(a / 4 % 7 ? "" : " Ensemble");
    };
    shape.title = [](int a) {
        return QStringLiteral("Album Number %1%2").arg(a).arg(a % 5 == 0 ? " (Remastered 2011)" : "");
    };
    shape.folder = [](const Album &album, int a) {
        return QStringLiteral("Music/%1/%2 - %3").arg(album.artist).arg(1950 + a % 70).arg(album.title);
    };
    shape.songTitle = [](int, int t, int) {
        return QStringLiteral("Song Title %1").arg(t + 1, 2, 10, QLatin1Char('0'));
    };
    shape.songFile = [](const Album &album, int a, int t, int) {
        const QString number = QStringLiteral("%1").arg(t + 1, 2, 10, QLatin1Char('0'));
        if (a % 25 == 0)
            return album.folder + QLatin1Char('/') + album.title + QStringLiteral(".cue/track00") + number;
        return album.folder + QLatin1Char('/') + number + QStringLiteral(" - Song Title ") + number +
               (a % 3 == 0 ? QStringLiteral(".mp3") : QStringLiteral(".flac"));
    };
    shape.eachAlbum = [](Album &album, int a) {
        if (bench::collectionWanted())
            return; // its own years, genres, labels and ids
        album.date = QString::number(1950 + a % 70);
        album.genres = {QString::fromLatin1(kGenres[a % 10])};
        album.label = QString::fromLatin1(kLabels[a % 10]);
        album.musicbrainzAlbumId = QStringLiteral("7f3c1a52-0b6e-4b1a-9d3e-%1").arg(100000000000LL + a);
    };
    shape.eachSong = [&random](Track &song, const Album &album, int, int t, int n) {
        song.disc = QStringLiteral("1");
        song.originalDate = album.date + QStringLiteral("-03-01");
        song.composer = QString::fromUtf8(kComposers[(t + 1) % 8]);
        if (bench::collectionWanted())
            return;
        song.albumArtist = album.artist;
        song.trackNumber = QString::number(t + 1);
        song.date = album.date;
        song.genre = album.genres.value(0);
        song.label = album.label;
        song.musicbrainzAlbumId = album.musicbrainzAlbumId;
        song.musicbrainzTrackId = QStringLiteral("2c9d8e41-5a7b-4c3d-8e2f-%1").arg(100000000000LL + n);
        song.duration = 120 + int(random.bounded(480)) + double(random.bounded(1000)) / 1000;
    };
    return bench::generateLibrary(shape);
}

// The library as MPD's "listallinfo" reply gives it: a directory line before each album's songs, every song
// with its tags. About 500 bytes a song.
QByteArray listing(const QList<Album> &albums)
{
    QByteArray text;
    text.reserve(qsizetype(albums.size()) * 12 * 560);
    QHash<QString, int> artists;
    const auto tag = [&text](const char *name, QStringView value) {
        if (!value.isEmpty())
            text += name + QByteArrayLiteral(": ") + value.toUtf8() + '\n';
    };
    for (const Album &album : albums) {
        text += "directory: " + album.folder.toUtf8() + "\nLast-Modified: 2023-05-04T10:11:12Z\n";
        if (!artists.contains(album.artist))
            artists.insert(album.artist, int(artists.size()));
        const int artist = artists.value(album.artist);
        for (const Track &song : album.tracks) {
            tag("file", song.file.text());
            text += "Last-Modified: 2023-05-04T10:11:12Z\nFormat: 44100:16:2\n";
            text += "Time: " + QByteArray::number(qint64(song.duration)) + '\n';
            text += "duration: " + QByteArray::number(song.duration, 'f', 3) + '\n';
            tag("Artist", song.artist);
            tag("AlbumArtist", song.albumArtist);
            tag("Title", song.title);
            tag("Album", song.album);
            tag("Track", song.trackNumber);
            tag("Disc", song.disc);
            tag("Date", song.date);
            tag("OriginalDate", song.originalDate);
            tag("Genre", song.genre);
            tag("Composer", song.composer);
            tag("Label", song.label);
            tag("MUSICBRAINZ_ALBUMID", song.musicbrainzAlbumId);
            tag("MUSICBRAINZ_TRACKID", song.musicbrainzTrackId.text());
            text += "MUSICBRAINZ_ARTISTID: 0a1b2c3d-4e5f-4a6b-8c7d-" +
                    QByteArray::number(100000000000LL + artist) + '\n';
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

    const QByteArray listing = ::listing(generateAlbums(songs));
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
