#include "core/TrackVersions.h"
#include "core/WorkPool.h"

#include "core/Text.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <tuple>

namespace TrackVersions {

namespace {

// Keys are hashed with one seed for the whole run, so that an index's hashes and a search's agree.
constexpr size_t kSeed = 0x2545f491u;

bool byHashThenPlace(const TitleIndex::KeyedPlace &a, const TitleIndex::KeyedPlace &b)
{
    return std::tie(a.hash, a.album, a.track) < std::tie(b.hash, b.album, b.track);
}

} // namespace

bool TitleIndex::indexes(const QList<Album> &library) const
{
    // Lists that share their data compare equal at once; others are compared album by album.
    return albums == library;
}

QList<TrackPlace> TitleIndex::placesOf(const QString &key) const
{
    const KeyedPlace wanted{qHash(key, kSeed), 0, 0};
    const auto hashLess = [](const KeyedPlace &a, const KeyedPlace &b) { return a.hash < b.hash; };
    const auto [first, last] = std::equal_range(places.cbegin(), places.cend(), wanted, hashLess);
    QList<TrackPlace> found;
    for (auto it = first; it != last; ++it) {
        const Track &track = albums.at(it->album).tracks.at(it->track);
        if (Text::trackTitleKey(track.title) == key)
            found.append(TrackPlace{it->album, it->track});
    }
    return found;
}

QString key(const QString &title, const QString &artist)
{
    const QString folded = Text::removeRemasterSuffix(Text::removeTrailingGroups(Text::foldKey(title)));
    return Text::foldKey(artist) + QLatin1Char('|') + folded;
}

VersionIndex indexOf(const QList<Album> &albums)
{
    const QList<VersionIndex> keyCounts =
        QtConcurrent::blockingMapped(workPool(), albums, [](const Album &album) {
            VersionIndex counts;
            for (const Track &track : album.tracks)
                ++counts[key(track.title, track.artist)];
            return counts;
        });
    return indexFromCounts(keyCounts);
}

TitleIndex titleIndexOf(const QList<Album> &albums)
{
    // One thread's work: the index is built inside a thread-pool task, and a task that waits for more tasks
    // of the same pool can wait for ever once every thread of the pool does the same.
    TitleIndex index;
    index.albums = albums;
    qsizetype trackCount = 0;
    for (const Album &album : albums)
        trackCount += album.tracks.size();
    index.places.reserve(trackCount);
    for (qsizetype a = 0; a < albums.size(); ++a) {
        const QList<Track> &tracks = albums[a].tracks;
        for (qsizetype t = 0; t < tracks.size(); ++t)
            index.places.append({qHash(Text::trackTitleKey(tracks[t].title), kSeed), quint32(a), quint32(t)});
    }
    std::sort(index.places.begin(), index.places.end(), byHashThenPlace);
    return index;
}

VersionIndex indexFromCounts(const QList<VersionIndex> &keyCounts)
{
    VersionIndex summed;
    for (const VersionIndex &counts : keyCounts) {
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            summed[it.key()] += it.value();
    }
    return indexFromCounts(summed);
}

VersionIndex indexFromCounts(const VersionIndex &keyCounts)
{
    VersionIndex index;
    for (auto it = keyCounts.cbegin(); it != keyCounts.cend(); ++it) {
        if (it.value() > 1)
            index.insert(it.key(), it.value() - 1);
    }
    return index;
}

} // namespace TrackVersions
