// A library listing ("listallinfo" bytes) read into songs, in one part or cut where songs begin as the
// library reader does, grouped into albums, and made into the browsers' rows.

#include "FuzzTarget.h"

#include "core/LibraryModel.h"
#include "core/MPDClient.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    // Two parts, the second starting at a song near the middle (when there is one).
    qsizetype cut = bytes.indexOf("\nfile:", bytes.size() / 2);
    cut = cut < 0 ? bytes.size() : cut + 1;
    QList<QList<LibraryModel::FolderRun>> parts{LibraryModel::readSongs(QByteArrayView(bytes).first(cut)),
                                                LibraryModel::readSongs(QByteArrayView(bytes).sliced(cut))};
    const QList<Album> albums = LibraryModel::groupIntoAlbums(std::move(parts));
    LibraryModel::allLabels(albums);
    LibraryModel::allArtists(albums);
    LibraryModel::allComposers(albums);
    LibraryModel::allTracks(albums);

    QStringList lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    const QList<MPDRecord> records = MPDClient::parsePlaylist(lines);
    LibraryModel::groupIntoAlbums(records);
    for (const MPDRecord &record : records) {
        LibraryModel::folderKey(record.value(QStringLiteral("file")));
        LibraryModel::parseGenres(record.value(QStringLiteral("Genre")));
        LibraryModel::readDuration(record.value(QStringLiteral("duration")));
    }
    return 0;
}
