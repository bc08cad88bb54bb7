// An entry of the waveform cache as read from its file; one that reads is written back unchanged.

#include "FuzzTarget.h"

#include "audio/WaveformGenerator.h"

QUENLARK_FUZZ_SET_UP

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const std::optional<QList<float>> peaks = WaveformGenerator::decodeCacheEntry(bytes);
    if (peaks && WaveformGenerator::encodeCacheEntry(*peaks) != bytes)
        abort();
    return 0;
}
