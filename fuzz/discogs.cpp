// Discogs answers: a release, and a search's results ranked for a preferred country and format.

#include "FuzzTarget.h"

#include "services/DiscogsService.h"

#include <QJsonArray>
#include <QJsonObject>

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject root = QJsonDocument::fromJson(fuzz::bytes(data, size)).object();
    DiscogsService::parseRelease(249504, root);
    const QJsonArray results = root.value(QStringLiteral("results")).toArray();
    DiscogsService::rankResults(results, QStringLiteral("UK"), QStringLiteral("Vinyl"));
    DiscogsService::rankResults(results, std::nullopt, std::nullopt);
    return 0;
}
