// Draws radio queues of 20 tracks from a generated library of 100,000 tracks, as a radio refill does, and
// prints the time of one draw against the goal of 100 ms (a refill must not hold up playback noticeably).
//
//   radio_generate [tracks] [runs]

#include "core/RadioEngine.h"

#include "SyntheticLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kGoalMs = 100.0;

const char *const kGenres[] = {"Rock", "Jazz", "Classical", "Electronic", "Post-Punk", "Hip-Hop",
                               "Folk", "Soul", "Metal",     "Pop",        "Ambient",   "Funk"};

// Albums of 12 tracks by 4-album artists, two or three genres each, spread over seventy years; one track
// in seven is rated.
QList<Album> generateLibrary(int tracks)
{
    bench::LibraryShape shape;
    shape.songs = tracks;
    shape.songsPerAlbum = 12;
    shape.albumsPerArtist = 4;
    shape.eachAlbum = [](Album &album, int a) {
        album.date = QString::number(1950 + a % 70) + QStringLiteral("-03-01");
        album.genres =
            QStringList{QString::fromLatin1(kGenres[a % 12]), QString::fromLatin1(kGenres[(a / 3) % 12])};
        if (a % 2)
            album.genres << QString::fromLatin1(kGenres[(a / 5) % 12]);
        album.composers = QStringList{QStringLiteral("Composer %1").arg(a % 40)};
    };
    shape.eachSong = [](Track &track, const Album &album, int, int, int n) {
        track.composer = album.composers.first();
        track.rating = n % 7 == 0 ? n % 5 + 1 : 0;
    };
    return bench::generateLibrary(shape);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int tracks = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 20;

    const QList<Album> library = generateLibrary(tracks);
    const RadioEngine::SeedContext seed{{"rock", "jazz"}, "Artist 12", "1970", "Composer 3"};
    RadioEngine::SimilarArtists similar;
    for (int i = 0; i < 50; ++i)
        similar.insert(QStringLiteral("artist %1").arg(i * 7), 1.0 - i / 50.0);
    const QSet<QString> queue{library.at(48).tracks.at(0).file, library.at(49).tracks.at(1).file};

    QRandomGenerator random(1);
    double best = 1e300;
    qsizetype taken = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        taken = RadioEngine::generate(seed, library, 20, queue,
                                      run % 2 ? similar : RadioEngine::SimilarArtists(), random)
                    .size();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    std::printf("radio draw over %d tracks: %.2f ms (best of %d), %lld tracks; goal %.0f ms, ratio %.2f\n",
                tracks, best, runs, static_cast<long long>(taken), kGoalMs, best / kGoalMs);
    return best <= kGoalMs ? 0 : 1;
}
