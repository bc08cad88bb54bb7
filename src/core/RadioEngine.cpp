/*
 * Builds radio queues in three steps that generate() chains: scoreCandidates gives every library
 * track that is not excluded points from its album (similarity, genre overlap, decade, seed
 * artist) plus its own rating and composer, orderCandidates shuffles them and then stable-sorts
 * them by four-point band, and takeTracks picks from them greedily under album and artist caps.
 * Seeds come from one album or from the tail of a queue, where Tally picks the most frequent
 * artist, decade and composer. Every addition to a score goes through saturatingAdd, so no score
 * overflows. Candidates hold pointers into the album list given to scoreCandidates, so that list
 * must outlive ordering and taking.
 */
#include "core/RadioEngine.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RadioEngine {

namespace {

constexpr qint64 kMaxScore = std::numeric_limits<qint64>::max();

// Points for each thing a track shares with the seed.
constexpr double kSimilarityPoints = 20;
constexpr qint64 kGenrePointsWithSimilar = 25;
constexpr qint64 kGenrePointsAlone = 50; // without similar artists the genres carry the seed
constexpr qint64 kSameDecadePoints = 3;
constexpr qint64 kNextDecadePoints = 1;
constexpr qint64 kComposerPoints = 8;
constexpr qint64 kPointsPerStar = 3;
constexpr qint64 kSeedArtistPoints = 2;

constexpr qint64 kBandWidth = 4;
constexpr qint64 kTracksPerAlbum = 2;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    // Clamps at kMaxScore instead of overflowing; the test only holds for non-negative b, which
    // every point value added here is.
    return a > kMaxScore - b ? kMaxScore : a + b;
}

// Last.fm's match × 20, cut toward zero; a value that is not a positive finite number adds nothing.
qint64 similarityPoints(double similarity)
{
    if (!std::isfinite(similarity) || similarity <= 0)
        return 0;
    // A match of 0.73 gives 14.6, cut to 14; the range check comes first because converting a
    // double beyond qint64's range to qint64 is undefined.
    const double points = std::trunc(similarity * kSimilarityPoints);
    return points >= double(kMaxScore) ? kMaxScore : qint64(points);
}

// The size of the intersection over the size of the union, × weight, cut toward zero; worked out in
// whole numbers so that 3 of 5 genres make exactly 15 of 25 points.
qint64 genrePoints(const QSet<QString> &albumGenres, const QSet<QString> &seedGenres, qint64 weight)
{
    qint64 common = 0;
    for (const QString &genre : albumGenres)
        common += seedGenres.contains(genre) ? 1 : 0;
    // The union's size by inclusion and exclusion: album {rock, pop, jazz} against seed {rock,
    // pop, folk, blues} gives common 2 and either 3 + 4 − 2 = 5, so 2 × 50 / 5 = 20 points;
    // multiplying before dividing keeps the result exact up to the final cut.
    const qint64 either = qint64(albumGenres.size()) + qint64(seedGenres.size()) - common;
    return either == 0 ? 0 : common * weight / either;
}

qint64 ratingPoints(qint64 rating)
{
    if (rating <= 0)
        return 0;
    // A rating above kMaxScore / 3 would overflow when multiplied, so it scores the maximum
    // instead.
    return rating > kMaxScore / kPointsPerStar ? kMaxScore : rating * kPointsPerStar;
}

qint64 decadePoints(const QString &seedDecade, const QString &albumDecade)
{
    if (seedDecade.isEmpty() || albumDecade.isEmpty())
        return 0;
    if (seedDecade == albumDecade)
        return kSameDecadePoints;
    const std::optional<qint64> seed = Text::toInt64(seedDecade);
    const std::optional<qint64> album = Text::toInt64(albumDecade);
    // Neighbours differ by exactly 10 either way: "1970" against "1980" gives 1 point, against
    // "1990" none; text that does not parse scores nothing.
    return seed && album && (*seed - *album == 10 || *album - *seed == 10) ? kNextDecadePoints : 0;
}

QSet<QString> lowerCased(const QStringList &texts)
{
    QSet<QString> lowered;
    lowered.reserve(texts.size());
    for (const QString &text : texts)
        lowered.insert(Text::lower(text));
    return lowered;
}

// The value met most often; of equally frequent ones, the one met last.
class Tally {
public:
    void count(const QString &value)
    {
        Entry &entry = m_entries[value];
        ++entry.count;
        // m_seen grows with every call, so lastSeen orders the values by their latest sighting,
        // which settles ties in winner().
        entry.lastSeen = ++m_seen;
    }

    QString winner() const
    {
        QString best;
        // Starts from a zero count, so an empty tally yields an empty string; any counted value
        // has a count of at least 1 and beats it.
        Entry bestEntry;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            const Entry &entry = it.value();
            if (entry.count > bestEntry.count ||
                (entry.count == bestEntry.count && entry.lastSeen > bestEntry.lastSeen)) {
                best = it.key();
                bestEntry = entry;
            }
        }
        return best;
    }

private:
    struct Entry {
        qint64 count = 0;
        qint64 lastSeen = 0;
    };
    QHash<QString, Entry> m_entries;
    qint64 m_seen = 0;
};

} // namespace

QString decadeFrom(const QString &date)
{
    if (date.size() < 4)
        return QString();
    const std::optional<qint64> year = Text::toInt64(QStringView(date).left(4));
    // Years of 1900 or below are refused, which also refuses negative years; "1975" then becomes
    // 1975 − 5 = 1970.
    if (!year || *year <= 1900)
        return QString();
    return QString::number(*year - *year % 10);
}

SeedContext contextFromAlbum(const Album &album)
{
    SeedContext seed;
    seed.genres = lowerCased(album.genres);
    seed.artist = album.artist;
    seed.decade = decadeFrom(album.date);
    seed.composer = album.composers.value(0);
    return seed;
}

SeedContext contextFromPlaylist(const QList<Track> &tracks, qsizetype lastN)
{
    SeedContext seed;
    Tally artists;
    Tally decades;
    Tally composers;
    // The index where the last lastN tracks begin: a negative lastN counts as 0 and takes nothing,
    // and a lastN beyond the list's size starts at 0 and takes all.
    const qsizetype first = std::max<qsizetype>(0, tracks.size() - std::max<qsizetype>(0, lastN));
    for (qsizetype i = first; i < tracks.size(); ++i) {
        const Track &track = tracks.at(i);
        // Genres are gathered as a union of every split tag, not tallied like the other fields.
        for (const QString &genre : Text::slashSeparated(Text::lower(track.genre)))
            seed.genres.insert(genre);
        if (!track.artist.isEmpty())
            artists.count(track.artist);
        if (const QString decade = decadeFrom(track.date); !decade.isEmpty())
            decades.count(decade);
        if (!track.composer.isEmpty())
            composers.count(track.composer);
    }
    seed.artist = artists.winner();
    seed.decade = decades.winner();
    seed.composer = composers.winner();
    return seed;
}

QList<Candidate> scoreCandidates(const SeedContext &from, const QList<Album> &allAlbums,
                                 const QSet<QString> &excludeFiles, const SimilarArtists &similarArtists)
{
    const QString seedArtist = Text::lower(from.artist);
    const QString seedComposer = Text::lower(from.composer);
    const qint64 genreWeight = similarArtists.isEmpty() ? kGenrePointsAlone : kGenrePointsWithSimilar;

    // Composers repeat across a library: each is lower-cased once.
    QHash<QString, bool> seedComposerMatches;
    // The cache is keyed by the composer's text as found; with no seed composer nothing matches
    // and nothing is cached.
    const auto isSeedComposer = [&](const QString &composer) {
        if (seedComposer.isEmpty())
            return false;
        auto known = seedComposerMatches.constFind(composer);
        if (known == seedComposerMatches.cend())
            known = seedComposerMatches.insert(composer, Text::lower(composer) == seedComposer);
        return known.value();
    };

    QList<Candidate> candidates;
    for (const Album &album : allAlbums) {
        const QString artistKey = Text::lower(album.artist);
        // Artist and title differing only in case give one key, so the per-album cap counts such
        // albums as one.
        const QString albumKey = artistKey + QStringLiteral("//") + Text::lower(album.title);
        // What every track of the album shares with the seed.
        qint64 albumPoints = similarityPoints(similarArtists.value(artistKey, 0));
        albumPoints =
            saturatingAdd(albumPoints, genrePoints(lowerCased(album.genres), from.genres, genreWeight));
        albumPoints = saturatingAdd(albumPoints, decadePoints(from.decade, decadeFrom(album.date)));
        if (!seedArtist.isEmpty() && seedArtist == artistKey)
            albumPoints = saturatingAdd(albumPoints, kSeedArtistPoints);

        for (const Track &track : album.tracks) {
            // Excluded files are skipped before scoring, so they never become candidates.
            if (excludeFiles.contains(track.file))
                continue;
            qint64 score = saturatingAdd(albumPoints, ratingPoints(track.rating));
            if (isSeedComposer(track.composer))
                score = saturatingAdd(score, kComposerPoints);
            // Tracks with no points are dropped here, which keeps the "score at least 1" rule of
            // the candidate list.
            if (score >= 1)
                candidates.append(Candidate{&track, score, artistKey, albumKey});
        }
    }
    return candidates;
}

void orderCandidates(QList<Candidate> &candidates, QRandomGenerator &random)
{
    // Fisher–Yates, then a stable sort by band: within a band the shuffle stands.
    for (qsizetype i = candidates.size() - 1; i > 0; --i) {
        // bounded(i + 1) yields 0 to i inclusive, the range Fisher–Yates needs for an unbiased
        // shuffle.
        const auto j = qsizetype(random.bounded(quint64(i) + 1));
        candidates.swapItemsAt(i, j);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        // Integer division makes the bands: scores 8 to 11 share band 2, so an 11 and an 8 keep
        // their shuffled order while a 12 goes ahead of both.
        return a.score / kBandWidth > b.score / kBandWidth;
    });
}

QList<Track> takeTracks(const QList<Candidate> &ordered, qsizetype count)
{
    if (count <= 0)
        return {};
    // A count of 15 or 20 allows 2 tracks an artist, a count of 50 allows 5.
    const qint64 artistCap = count < 20 ? 2 : count / 10;
    QHash<QString, qint64> perArtist;
    QHash<QString, qint64> perAlbum;
    QList<Track> taken;
    QSet<QString> takenFiles;

    for (const Candidate &candidate : ordered) {
        if (taken.size() >= count)
            break;
        // The first pass enforces both the artist cap and the two-tracks-an-album cap.
        if (perArtist.value(candidate.artist) >= artistCap ||
            perAlbum.value(candidate.album) >= kTracksPerAlbum)
            continue;
        taken.append(*candidate.track);
        takenFiles.insert(candidate.track->file);
        ++perArtist[candidate.artist];
        ++perAlbum[candidate.album];
    }
    // Still short: fill from the same candidates without the album limit.
    for (const Candidate &candidate : ordered) {
        if (taken.size() >= count)
            break;
        // The second pass drops the album cap but keeps the artist cap, so the result can still
        // end up shorter than count.
        if (takenFiles.contains(candidate.track->file) || perArtist.value(candidate.artist) >= artistCap)
            continue;
        taken.append(*candidate.track);
        takenFiles.insert(candidate.track->file);
        ++perArtist[candidate.artist];
    }
    return taken;
}

QList<Track> generate(const SeedContext &from, const QList<Album> &allAlbums, qsizetype count,
                      const QSet<QString> &excludeFiles, const SimilarArtists &similarArtists,
                      QRandomGenerator &random)
{
    QList<Candidate> candidates = scoreCandidates(from, allAlbums, excludeFiles, similarArtists);
    orderCandidates(candidates, random);
    return takeTracks(candidates, count);
}

} // namespace RadioEngine
