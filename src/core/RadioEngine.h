#pragma once

#include "core/Album.h"
#include "core/Track.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>

// The radio: queues of tracks drawn from the library around a seed. Operations without stored state;
// they touch no MPD, file or network resource and may run on any thread.
//
// A track's score sums what it shares with the seed: its album artist's similarity to the seed artist
// (Last.fm's match, 0 to 1, × 20), the overlap of its album's genres with the seed's (× 50, or × 25 when
// similar artists are known), the same decade (3) or a neighbouring one (1), the seed's composer (8), its
// rating (3 a star) and the seed's own artist (2). Tracks that score nothing are never taken. The rest
// are shuffled, ordered by bands of four points, and taken greedily with at most two tracks an album and
// a few an artist, so the radio wanders rather than replaying one record.
//
// Texts are lower-cased with Unicode default case mapping, independent of the locale.
namespace RadioEngine {

// What a radio queue is drawn around.
struct SeedContext {
    QSet<QString> genres; // lower-cased genre names
    QString artist;       // as found, case kept; empty when none
    QString decade;       // four digits ending in 0 ("1990"), or empty
    QString composer;     // as found; empty when none

    bool operator==(const SeedContext &) const = default;
};

// Lower-cased artist name to its similarity with the seed artist (Last.fm's match value).
using SimilarArtists = QHash<QString, double>;

// A track that fits the seed, while one generation runs; it points into the library it was drawn from.
struct Candidate {
    const Track *track = nullptr;
    qint64 score = 0;
    QString artist; // the album's artist, lower-cased
    QString album;  // the album's artist and title, lower-cased, joined by "//"
};

// The decade of a date: its first four characters read as a year (an optional sign allowed) above 1900,
// with the last digit set to 0 ("1975-03-01" -> "1970"). Empty for anything else ("1900", "69", "19xx").
QString decadeFrom(const QString &date);

// The seed of an album: its genres lower-cased, its artist, the decade of its date, its first composer.
SeedContext contextFromAlbum(const Album &album);

// The seed of the last `lastN` tracks of a queue (all of them when it is shorter): every genre of their
// genre tags (split at "/", trimmed, lower-cased), and the artist, decade and composer met most often
// among them. Of values met equally often, the one met last in the queue wins.
SeedContext contextFromPlaylist(const QList<Track> &tracks, qsizetype lastN);

// Every track of the library whose file is not excluded and that scores at least 1 against the seed,
// in library order. The candidates point into `allAlbums`, which must outlive them.
QList<Candidate> scoreCandidates(const SeedContext &from, const QList<Album> &allAlbums,
                                 const QSet<QString> &excludeFiles, const SimilarArtists &similarArtists);

// Candidates in play order: shuffled, then by score band (score / 4), the highest band first.
void orderCandidates(QList<Candidate> &candidates, QRandomGenerator &random);

// Takes up to `count` tracks from ordered candidates: at most two an album and `count / 10` (at least
// two) an artist; when that leaves the list short, a second pass fills it from the same candidates with
// only the artist limit and no file twice.
QList<Track> takeTracks(const QList<Candidate> &ordered, qsizetype count);

// Up to `count` library tracks that fit the seed, in play order; `random` shuffles them.
QList<Track> generate(const SeedContext &from, const QList<Album> &allAlbums, qsizetype count,
                      const QSet<QString> &excludeFiles, const SimilarArtists &similarArtists,
                      QRandomGenerator &random);

} // namespace RadioEngine
