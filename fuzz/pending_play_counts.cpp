// The file of plays whose counts MPD may not hold yet, read as at start-up; the plays read are stored and
// read again, and then read the same at every store.

#include "FuzzTarget.h"

#include "core/AppPaths.h"
#include "core/PendingPlayCounts.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeFile(AppPaths::dataDir() + QStringLiteral("/pending_play_counts.tsv"),
                    fuzz::bytes(data, size));
    PendingPlayCounts::save(PendingPlayCounts::load());
    const QList<PendingPlayCounts::Play> stored = PendingPlayCounts::load();
    PendingPlayCounts::save(stored);
    if (PendingPlayCounts::load() != stored)
        abort();
    return 0;
}
