// The DR database's pages: the list of albums a search finds, and an album's page read for its label,
// catalogue number and country.

#include "FuzzTarget.h"

#include "services/LoudnessWarService.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = fuzz::text(data, size);
    LoudnessWarService::parseAlbumList(html);
    for (const QString &field :
         {QStringLiteral("Label"), QStringLiteral("Catalog number"), QStringLiteral("Country")})
        LoudnessWarService::extractField(html, field);
    LoudnessWarService::cleanAlbumTitle(html);
    return 0;
}
