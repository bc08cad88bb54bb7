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
    const QList<QStringList> keysPerAlbum = QtConcurrent::blockingMapped(albums, [](const Album &album) {
        QStringList keys;
        keys.reserve(album.tracks.size());
        for (const Track &track : album.tracks)
            keys.append(key(track.title, track.artist));
        return keys;
    });
    VersionIndex index;
    for (const QStringList &keys : keysPerAlbum) {
        for (const QString &trackKey : keys)
            ++index[trackKey];
    }
    for (qint64 &count : index)
        --count;
    return index;
}

} // namespace TrackVersions
