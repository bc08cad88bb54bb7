// MusicBrainz answers (a release, an artist, either as the root or inside a search's list) as the
// service reads them.

#include "FuzzTarget.h"

#include "services/MusicBrainzService.h"

#include <QJsonArray>
#include <QJsonObject>

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    const QJsonObject root = document.object();
    const QString id = QStringLiteral("8f3c4b2a-1d2e-4f5a-9b8c-7d6e5f4a3b2c");
    MusicBrainzService::parseRelease(id, root);
    MusicBrainzService::parseArtist(id, root);
    for (const QString &list : {QStringLiteral("releases"), QStringLiteral("artists")}) {
        for (const QJsonValue &hit : root.value(list).toArray()) {
            MusicBrainzService::parseRelease(id, hit.toObject());
            MusicBrainzService::parseArtist(id, hit.toObject());
        }
    }
    MusicBrainzService::isMusicBrainzId(root.value(QStringLiteral("id")).toString());
    return 0;
}
