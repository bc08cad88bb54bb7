#include "core/TrackVersions.h"

#include "core/Text.h"

#include <QtConcurrent/QtConcurrentMap>

namespace TrackVersions {

QString key(const QString &title, const QString &artist)
{
    const QString folded = Text::removeRemasterSuffix(Text::removeTrailingGroups(Text::foldKey(title)));
    return Text::foldKey(artist) + QLatin1Char('|') + folded;
}

VersionIndex indexOf(const QList<Album> &albums)
{
    const QList<VersionIndex> keyCounts = QtConcurrent::blockingMapped(albums, [](const Album &album) {
        VersionIndex counts;
        for (const Track &track : album.tracks)
            ++counts[key(track.title, track.artist)];
        return counts;
    });
    return indexFromCounts(keyCounts);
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
