// Wikipedia page summaries, in English and in another language.

#include "FuzzTarget.h"

#include "services/WikipediaService.h"

#include <QJsonObject>

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonObject root = QJsonDocument::fromJson(fuzz::bytes(data, size)).object();
    WikipediaService::parseSummary(root, QStringLiteral("en"));
    WikipediaService::parseSummary(root, QStringLiteral("es"));
    return 0;
}
