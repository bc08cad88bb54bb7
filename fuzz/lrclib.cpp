// LRCLIB answers: one song's lyrics, as the root or as the first hit of a search.

#include "FuzzTarget.h"

#include "services/LyricsService.h"

#include <QJsonArray>
#include <QJsonObject>

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size));
    LyricsService::parseLyricsJSON(document.object());
    for (const QJsonValue &hit : document.array())
        LyricsService::parseLyricsJSON(hit.toObject());
    return 0;
}
