// Time-tagged lyrics (LRC) and their time tags.

#include "FuzzTarget.h"

#include "services/LyricsService.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString lrc = fuzz::text(data, size);
    const QList<SyncedLine> lines = LyricsService::parseSyncedLyrics(lrc);
    // The time-tag reader is given the whole text, not a single tag.
    LyricsService::parseTime(lrc);
    // Returns 1 when more lines are read than the text has characters plus one.
    return lines.size() > lrc.size() + 1 ? 1 : 0;
}
