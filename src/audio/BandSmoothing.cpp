#include "audio/BandSmoothing.h"

#include <algorithm>

namespace BandSmoothing {

void smooth(QList<float> &smoothBands, const QList<float> &levels)
{
    const qsizetype count = std::min(smoothBands.size(), levels.size());
    for (qsizetype i = 0; i < count; ++i) {
        const float level = levels[i];
        float &current = smoothBands[i];
        current = level > current ? 0.8f * level + 0.2f * current : 0.35f * level + 0.65f * current;
    }
}

void holdPeaks(QList<float> &peakBands, const QList<float> &smoothBands)
{
    const qsizetype count = std::min(smoothBands.size(), peakBands.size());
    for (qsizetype i = 0; i < count; ++i) {
        float &peak = peakBands[i];
        peak = smoothBands[i] > peak ? smoothBands[i] : std::max(peak - 0.012f, 0.0f);
    }
}

} // namespace BandSmoothing
