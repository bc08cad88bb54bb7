#include "core/TrackVersions.h"
#include "core/WorkPool.h"

#include "core/Text.h"

#include <QtConcurrent/QtConcurrentMap>

namespace TrackVersions {

bool TitleIndex::indexes(const QList<Album> &library) const
{
    // Lists that share their data compare equal at once; others are compared album by album.
    return albums == library;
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
    for (qsizetype a = 0; a < albums.size(); ++a) {
        const QList<Track> &tracks = albums[a].tracks;
        for (qsizetype t = 0; t < tracks.size(); ++t)
            index.places[Text::trackTitleKey(tracks[t].title)].append(TrackPlace{a, t});
    }
    return index;
}

VersionIndex indexFromCounts(const QList<VersionIndex> &keyCounts)
{
    VersionIndex index;
    for (const VersionIndex &counts : keyCounts) {
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            index[it.key()] += it.value();
    }
    for (qint64 &count : index)
        --count;
    return index;
}

} // namespace TrackVersions
