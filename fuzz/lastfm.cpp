// Last.fm answers: an artist (artist.getinfo) and similar artists (artist.getsimilar).

#include "FuzzTarget.h"

#include "services/LastFMService.h"

#include <QJsonObject>

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    // Input that is not valid JSON, or not an object, reads as an empty object, so both readers
    // still run.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QString name = QStringLiteral("Cher");
    LastFMService::parseArtist(name, root);
    // The artist reader is tried on the nested "artist" object as well as on the root.
    LastFMService::parseArtist(name, root.value(QStringLiteral("artist")).toObject());
    LastFMService::parseSimilar(bytes);
    return 0;
}
