// The play history file, read whole as at start-up.

#include "FuzzTarget.h"

#include "core/AppPaths.h"
#include "core/PlayHistory.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeFile(AppPaths::dataDir() + QStringLiteral("/play_history.tsv"), fuzz::bytes(data, size));
    const QList<PlayHistory::Entry> entries = PlayHistory::loadAll();
    return entries.size() > qsizetype(size) ? 1 : 0;
}
