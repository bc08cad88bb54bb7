// A window of the queue ("playlistinfo START:END") made into tracks, as the queue reader does.

#include "FuzzTarget.h"

#include "core/LibraryModel.h"
#include "core/MPDClient.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines;
    for (const QByteArray &line : fuzz::bytes(data, size).split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromUtf8(line));
    }
    const QList<MPDRecord> records = MPDClient::parsePlaylist(lines);
    const QList<Track> tracks = LibraryModel::parseTracks(records);
    for (const MPDRecord &record : records)
        LibraryModel::trackTitle(record);
    return tracks.size() > records.size() ? 1 : 0;
}
