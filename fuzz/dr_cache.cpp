// An entry of the DR cache as read from its file; one that reads is written and read back unchanged.

#include "FuzzTarget.h"

#include "audio/DR14Analyzer.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<DR14Analyzer::Result> result = DR14Analyzer::parseCacheEntry(fuzz::bytes(data, size));
    if (result && DR14Analyzer::parseCacheEntry(DR14Analyzer::formatCacheEntry(*result)) != result)
        abort();
    return 0;
}
