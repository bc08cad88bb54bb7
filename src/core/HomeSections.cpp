/*
 * Builds the home page rows in one pass over the history. First it maps folders to album positions
 * and each entry to its folder key. Newest entries give the recent row. Summing play seconds per
 * genre key and counting plays per folder feeds the genre rows. Albums whose folder never appears
 * in the history are sampled at random. The helpers share the byFolder index and the entryFolders
 * list, which build fills before calling them.
 */
#include "core/HomeSections.h"

#include "core/LibraryModel.h"
#include "core/Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The library by folder; the first album of a folder wins.
QHash<QString, qsizetype> albumsByFolder(const QList<Album> &albums)
{
    QHash<QString, qsizetype> byFolder;
    byFolder.reserve(albums.size());
    // Scanning in library order with contains() keeps the first album: with albums 0 and 3 both in
    // folder "x", "x" maps to 0.
    for (qsizetype n = 0; n < albums.size(); ++n)
        if (!byFolder.contains(albums[n].folder))
            byFolder.insert(albums[n].folder, n);
    return byFolder;
}

QList<Album> recentlyPlayed(const QList<Album> &albums, const QHash<QString, qsizetype> &byFolder,
                            const QStringList &entryFolders)
{
    QList<Album> recent;
    QSet<QString> seen;
    // The history is oldest first, so it is walked backwards to put the newest play first.
    for (auto folder = entryFolders.crbegin(); folder != entryFolders.crend(); ++folder) {
        if (recent.size() >= HomeSections::kRecentAlbums)
            break;
        // A folder played again earlier in the history is skipped, so each album shows once.
        if (seen.contains(*folder))
            continue;
        seen.insert(*folder);
        // Folders with no album in the library, such as deleted ones, are marked seen but add
        // nothing, so they never use up one of the 20 places.
        if (const auto album = byFolder.constFind(*folder); album != byFolder.cend())
            recent.append(albums[*album]);
    }
    return recent;
}

// One genre's total listening: key is the trimmed lower-case text, and seconds is the sum of
// durations of every history entry whose album carries it.
struct GenreWeight {
    QString key;
    QString title; // the first spelling met
    double seconds = 0;
};

// The genre rows of the heaviest genres: every album that carries the genre, most played first.
QList<HomeSections::GenreSection> genreRows(const QList<Album> &albums, std::vector<GenreWeight> weights,
                                            const QHash<QString, qint64> &playCounts)
{
    // Heaviest first, with equal weights ordered by key so the rows do not depend on the order
    // genres were first met.
    std::sort(weights.begin(), weights.end(), [](const GenreWeight &a, const GenreWeight &b) {
        return a.seconds != b.seconds ? a.seconds > b.seconds : a.key < b.key;
    });
    if (qsizetype(weights.size()) > HomeSections::kGenreRows)
        weights.resize(HomeSections::kGenreRows);

    // Each album's genre keys are worked out once here rather than once per genre row.
    std::vector<QStringList> albumKeys;
    albumKeys.reserve(albums.size());
    for (const Album &album : albums) {
        QStringList keys;
        for (const QString &genre : album.genres)
            keys.append(HomeSections::genreKey(genre));
        albumKeys.push_back(std::move(keys));
    }

    QList<HomeSections::GenreSection> rows;
    for (const GenreWeight &weight : weights) {
        QList<Album> matching;
        for (qsizetype n = 0; n < albums.size(); ++n) {
            if (albumKeys[n].contains(weight.key))
                matching.append(albums[n]);
        }
        // A genre carried by a single album gets no row, and the next heavier genre does not move
        // up to replace it.
        if (matching.size() < 2)
            continue;
        // A stable sort keeps library order among equal counts; unplayed albums count 0 through
        // value().
        std::stable_sort(matching.begin(), matching.end(), [&](const Album &a, const Album &b) {
            return playCounts.value(a.folder) > playCounts.value(b.folder);
        });
        matching.resize(std::min(matching.size(), HomeSections::kRowAlbums));
        rows.append({weight.title, std::move(matching)});
    }
    return rows;
}

} // namespace

QString HomeSections::genreKey(const QString &genre)
{
    return Text::lower(Text::trimmedSpaces(genre));
}

HomeSections HomeSections::build(const QList<Album> &albums, const QList<PlayHistory::Entry> &entries,
                                 QRandomGenerator &random)
{
    const QHash<QString, qsizetype> byFolder = albumsByFolder(albums);
    QStringList entryFolders;
    entryFolders.reserve(entries.size());
    // Each entry's folder key is computed once and reused by both passes below, by position.
    for (const PlayHistory::Entry &entry : entries)
        entryFolders.append(LibraryModel::folderKey(entry.file));

    HomeSections sections;
    sections.recentAlbums = recentlyPlayed(albums, byFolder, entryFolders);

    QHash<QString, qint64> playCounts;
    std::vector<GenreWeight> weights;
    QHash<QString, size_t> weightOf; // genre key -> position in weights
    for (qsizetype n = 0; n < entries.size(); ++n) {
        const QString &folder = entryFolders[n];
        // Every entry counts, even for folders not in the library; later, a folder with any count
        // is not "unplayed".
        ++playCounts[folder];
        const auto album = byFolder.constFind(folder);
        if (album == byFolder.cend())
            continue;
        for (const QString &genre : albums[*album].genres) {
            const QString title = Text::trimmedSpaces(genre);
            // A genre of white space only is never weighed.
            if (title.isEmpty())
                continue;
            const QString key = Text::lower(title);
            const auto known = weightOf.constFind(key);
            if (known == weightOf.cend()) {
                weightOf.insert(key, weights.size());
                // Example: entries A (200 s, "Jazz"), then B (100 s, " jazz", "Rock"), then A (300
                // s) weigh jazz 600 under the title "Jazz", and Rock 100.
                weights.push_back({key, title, entries[n].duration});
            } else {
                weights[*known].seconds += entries[n].duration;
            }
        }
    }
    sections.genreSections = genreRows(albums, std::move(weights), playCounts);

    // Shuffled by their places, so that only the albums shown are copied.
    std::vector<qsizetype> unplayed;
    for (qsizetype n = 0; n < albums.size(); ++n) {
        if (!playCounts.contains(albums[n].folder))
            unplayed.push_back(n);
    }
    // QRandomGenerator serves as the bit generator, so a seeded one gives a repeatable sample.
    std::shuffle(unplayed.begin(), unplayed.end(), random);
    unplayed.resize(std::min(unplayed.size(), size_t(kUnplayedAlbums)));
    sections.unplayedAlbums.reserve(qsizetype(unplayed.size()));
    for (const qsizetype n : unplayed)
        sections.unplayedAlbums.append(albums[n]);
    return sections;
}
