// The stored smart playlists: every playlist that decodes is run over a small library, and the list
// written back reads as the same playlists.

#include "FuzzTarget.h"

#include "core/LibraryModel.h"
#include "core/SmartPlaylist.h"

QUENLARK_FUZZ_SET_UP

namespace {

const QList<Album> &library()
{
    static const QList<Album> albums = LibraryModel::groupIntoAlbums({LibraryModel::readSongs(
        "file: a/One.flac\nTitle: One\nArtist: A\nAlbum: First\nDate: 1999\nGenre: Rock\nTrack: 1\n"
        "duration: 181.5\nLabel: L\nfile: a/Two.mp3\nTitle: Two\nArtist: A\nAlbum: First\nDate: 1999\n"
        "Track: 2\nComposer: C\nfile: b/Three.ogg\nTitle: Three\nArtist: B\nAlbumArtist: B\nAlbum: Second\n"
        "Date: 2021-04-01\nGenre: Jazz; Soul\nDisc: 1\n")});
    return albums;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QByteArray> unreadable;
    const QList<SmartPlaylist> playlists = SmartPlaylist::decode(fuzz::bytes(data, size), &unreadable);
    const QHash<QString, qint64> playCounts{{QStringLiteral("a/One.flac"), 3}};
    for (const SmartPlaylist &playlist : playlists)
        playlist.evaluate(library(), playCounts);
    if (SmartPlaylist::decode(SmartPlaylist::encode(playlists)) != playlists)
        abort();
    return 0;
}
