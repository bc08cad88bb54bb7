#include "core/TrackVersions.h"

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
    const QList<VersionIndex> keyCounts = QtConcurrent::blockingMapped(albums, [](const Album &album) {
        VersionIndex counts;
        for (const Track &track : album.tracks)
            ++counts[key(track.title, track.artist)];
        return counts;
    });
    return indexFromCounts(keyCounts);
}

TitleIndex titleIndexOf(const QList<Album> &albums)
{
    const QList<QStringList> keys = QtConcurrent::blockingMapped(albums, [](const Album &album) {
        QStringList titleKeys;
        titleKeys.reserve(album.tracks.size());
        for (const Track &track : album.tracks)
            titleKeys.append(Text::trackTitleKey(track.title));
        return titleKeys;
    });
    TitleIndex index;
    index.albums = albums;
    for (qsizetype a = 0; a < keys.size(); ++a) {
        for (qsizetype t = 0; t < keys[a].size(); ++t)
            index.places[keys[a][t]].append(TrackPlace{a, t});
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
